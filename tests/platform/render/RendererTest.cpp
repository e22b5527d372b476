/*
 * Queues quads and custom callbacks in the renderer and checks the order they run in, how they are
 * batched and what reaches the screen. Nodes add commands while the tree is visited, and render()
 * later sorts them by global z and executes them. A group takes one place in that order and sorts
 * its own commands inside it, between a begin and an end callback. Scissor and viewport are GL
 * state shared by the commands, so one that changes them must put them back.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <string>
#include <vector>

namespace {

const pl::Color4B BLACK(0, 0, 0, 255);
const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B GREEN(0, 255, 0, 255);
const pl::Color4B BLUE(0, 0, 255, 255);

// Brackets its children with a group: the scissor box (in pixels) is on while they draw.
class ClipNode : public pl::Node {
public:
    // The node starts with one reference, which autorelease() gives up later; adding it to a
    // parent is what keeps it alive.
    static ClipNode* create(const pl::Rect& box) {
        auto* node = new ClipNode();
        node->init();
        node->box = box;
        node->autorelease();
        return node;
    }
    // Visiting only queues work. The two callbacks run during render(), around the commands that
    // the children add between beginGroup() and endGroup(), so the children must be visited
    // between those calls and each begin needs its end.
    void visit(pl::Renderer* renderer, const pl::Mat4& parent, std::uint32_t flags) override {
        // The callbacks run later than this visit, so they capture a copy of the box and do not
        // depend on the node still existing or keeping the same box.
        pl::Rect clip = box;
        renderer->beginGroup(
            globalZOrder,
            [renderer, clip] {
                renderer->setScissorEnabled(true);
                renderer->setScissorBox(clip.origin.x, clip.origin.y, clip.size.width,
                                        clip.size.height);
            },
            [renderer] { renderer->setScissorEnabled(false); });
        pl::Node::visit(renderer, parent, flags);
        renderer->endGroup();
    }

private:
    pl::Rect box;
};

} // namespace

class RendererTest : public RenderFixture {
protected:
    // Places the sprite by its centre, and in the scene itself when no parent is given.
    pl::Sprite* addSprite(pl::Texture2D* texture, const pl::Vec2& at, pl::Node* parent = nullptr) {
        pl::Sprite* sprite = pl::Sprite::createWithTexture(texture);
        sprite->setPosition(at);
        (parent ? parent : scene())->addChild(sprite);
        return sprite;
    }
};

TEST_F(RendererTest, HigherGlobalZDrawsOnTopWhateverTheTreeOrder) {
    // Red covers x 25..34, y 15..24 and blue x 29..38, y 19..28, so (32, 22) lies in both and
    // shows which was drawn last.
    pl::Sprite* red = addSprite(solidTexture(10, 10, RED), {30, 20});
    pl::Sprite* blue = addSprite(solidTexture(10, 10, BLUE), {34, 24});
    drawFrame();
    EXPECT_EQ(BLUE, screenPixel(32, 22)) << "same z: the later node draws on top";
    // Red now has z 1 against blue's 0 and is drawn later although it comes first in the tree.
    red->setGlobalZOrder(1);
    drawFrame();
    EXPECT_EQ(RED, screenPixel(32, 22));
    blue->setGlobalZOrder(2);
    drawFrame();
    EXPECT_EQ(BLUE, screenPixel(32, 22));
}

TEST_F(RendererTest, CustomCommandsRunInGlobalZOrderStableWithinOneZ) {
    std::vector<std::string> order;
    // Makes a callback that appends its name when it runs, so the vector shows the order of
    // execution and not of queueing. It refers to the local vector, which therefore has to outlive
    // render().
    auto record = [&order](const char* name) { return [&order, name] { order.push_back(name); }; };
    renderer()->addCustomCommand(3, record("3a"));
    renderer()->addCustomCommand(-1, record("-1"));
    renderer()->addCustomCommand(3, record("3b"));
    renderer()->addCustomCommand(0, record("0"));
    // The whole group stands at z 1, between 0 and 3. The 9 and -5 inside it are compared with
    // each other only; the 9 does not push that command behind 3a.
    renderer()->beginGroup(1, record("group begin"), record("group end"));
    renderer()->addCustomCommand(9, record("in group 9"));
    renderer()->addCustomCommand(-5, record("in group -5"));
    renderer()->endGroup();
    renderer()->render();
    EXPECT_EQ((std::vector<std::string>{"-1", "0", "group begin", "in group -5", "in group 9",
                                        "group end", "3a", "3b"}),
              order);
    EXPECT_TRUE(renderer()->isQueueEmpty());
}

TEST_F(RendererTest, RenderNowKeepsAnOpenGroupOpen) {
    expectLog("a render group ended that was never begun");
    std::vector<std::string> order;
    auto record = [&order](const char* name) { return [&order, name] { order.push_back(name); }; };
    renderer()->beginGroup(0, record("begin"), record("end"));
    renderer()->addCustomCommand(0, record("a"));
    // Rendering in the middle of a group runs what it holds so far, with both callbacks, and
    // leaves it open. The next render() runs begin again before b, so state set by begin, such as
    // a scissor, also covers the second half.
    renderer()->render();
    renderer()->addCustomCommand(0, record("b"));
    renderer()->endGroup();
    renderer()->addCustomCommand(0, record("after"));
    renderer()->render();
    EXPECT_EQ((std::vector<std::string>{"begin", "a", "end", "begin", "b", "end", "after"}), order);
    pl::LogCapture::clear();
    // No group is open any more: the unmatched end must be logged and otherwise tolerated.
    renderer()->endGroup();
    EXPECT_FALSE(pl::LogCapture::entries().empty());
}

TEST_F(RendererTest, AGlErrorIsLoggedWithTheCommandThatRaisedIt) {
    // GL_TEXTURE_2D is not a valid argument of glEnable in OpenGL ES 2, so this raises
    // GL_INVALID_ENUM, which is 0x0500.
    renderer()->addCustomCommand(0, [] { glEnable(GL_TEXTURE_2D); });
    // Does nothing, so a second error entry could come only from the first command's error not
    // having been consumed.
    renderer()->addCustomCommand(1, [] {});
    renderer()->render();
    std::vector<pl::LogEntry> errors;
    for (const pl::LogEntry& line : pl::LogCapture::entries()) {
        if (line.priority == pl::LOG_ERROR) {
            errors.push_back(line);
        }
    }
#ifdef PL_GL_CHECKS
    ASSERT_EQ(errors.size(), 1u) << "the next command starts clean";
    EXPECT_TRUE(pl::LogCapture::contains("GL error 0x0500 after a custom command"));
#else
    EXPECT_TRUE(errors.empty()) << "release builds do not ask GL";
    // Reading the error also resets it, which keeps it from showing up in a later test on the same
    // GL context.
    glGetError();
#endif
}

TEST_F(RendererTest, CustomCommandDrawsBetweenQuadsByItsZ) {
    // Red covers x 22..41, y 14..33, the green box x 28..35, y 20..27 and blue x 30..33, y 22..25.
    // The three probes below each fall in a region where a different one is on top.
    addSprite(solidTexture(20, 20, RED), {32, 24});
    addSprite(solidTexture(4, 4, BLUE), {32, 24})->setGlobalZOrder(2);
    pl::Renderer* r = renderer();
    // At z 1: fills an 8 x 8 box around the centre with green.
    struct Filler : pl::Node {
        void draw(pl::Renderer* renderer, const pl::Mat4&, std::uint32_t) override {
            renderer->addCustomCommand(1, [renderer] {
                // glClear ignores shaders and geometry but obeys the scissor, which makes it fill
                // just the box. The scissor must be off again before the blue quad at z 2 is
                // drawn.
                renderer->setScissorEnabled(true);
                renderer->setScissorBox(28, 20, 8, 8);
                glClearColor(0, 1, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                renderer->setScissorEnabled(false);
            });
        }
    };
    auto* filler = new Filler();
    filler->init();
    scene()->addChild(filler);
    // Drops the reference from new; the scene holds its own and keeps the node alive for the
    // frame.
    filler->release();
    drawFrame();
    EXPECT_EQ(RED, screenPixel(24, 24));
    EXPECT_EQ(GREEN, screenPixel(29, 21));
    EXPECT_EQ(BLUE, screenPixel(32, 24));
    EXPECT_FALSE(r->isScissorEnabled());
}

TEST_F(RendererTest, NeighbouringQuadsOfOneTextureDrawInOneCall) {
    pl::Texture2D* shared = solidTexture(2, 2, RED);
    for (int i = 0; i < 3; ++i) {
        addSprite(shared, {float(5 + 4 * i), 5});
    }
    drawFrame();
    EXPECT_EQ(1u, renderer()->getDrawnBatches());
    EXPECT_EQ(12u, renderer()->getDrawnVertices());
    addSprite(solidTexture(2, 2, BLUE), {30, 5});
    // This quad shares the first texture, but the blue one lies between them in drawing order, so
    // it cannot join the first batch. That makes three batches, and five quads of four vertices
    // give 20; the counters start again with each frame.
    addSprite(shared, {40, 5});
    drawFrame();
    EXPECT_EQ(3u, renderer()->getDrawnBatches());
    EXPECT_EQ(20u, renderer()->getDrawnVertices());
    EXPECT_EQ(RED, screenPixel(40, 5));
}

TEST_F(RendererTest, ScissorGroupClipsItsNodesInWholePixels) {
    // Each of the four values is cut on its own. Rounding 20.9 would start the box at 21, and
    // cutting the right edge, 20.9 + 10.99 = 31.89, would end it too far right.
    ClipNode* clip = ClipNode::create(pl::Rect(20.9f, 10.5f, 10.99f, 6.2f));
    scene()->addChild(clip);
    addSprite(solidTexture(40, 30, RED), {32, 24}, clip);
    addSprite(solidTexture(4, 4, BLUE), {4, 4});
    drawFrame();
    // The box is (20, 10, 10, 6): fractions cut off.
    EXPECT_EQ(RED, screenPixel(20, 10));
    EXPECT_EQ(RED, screenPixel(29, 15));
    // The sprite covers x 12..51, y 9..38, so the four black probes would be red without the clip.
    EXPECT_EQ(BLACK, screenPixel(19, 12));
    EXPECT_EQ(BLACK, screenPixel(30, 12));
    EXPECT_EQ(BLACK, screenPixel(25, 16));
    EXPECT_EQ(BLACK, screenPixel(25, 9));
    EXPECT_EQ(BLUE, screenPixel(4, 4)) << "nodes after the group are not clipped";
}

TEST_F(RendererTest, ScissorAndViewportQueriesReadGL) {
    pl::Renderer* r = renderer();
    r->setScissorEnabled(true);
    r->setScissorBox(1.7f, 2.9f, 10.5f, 5.2f);
    EXPECT_TRUE(r->isScissorEnabled());
    EXPECT_EQ(pl::Rect(1, 2, 10, 5), r->getScissorBox());
    r->setScissorEnabled(false);
    EXPECT_FALSE(r->isScissorEnabled());
    r->setViewport(2, 3, 20, 10);
    EXPECT_EQ(pl::Rect(2, 3, 20, 10), r->getViewport());
    r->restoreScreenViewport();
    EXPECT_EQ(pl::Rect(0, 0, FRAME_WIDTH, FRAME_HEIGHT), r->getViewport());
    // Leaves a wrong viewport behind to show that drawing a frame restores the full one by itself.
    r->setViewport(2, 3, 20, 10);
    drawFrame();
    EXPECT_EQ(pl::Rect(0, 0, FRAME_WIDTH, FRAME_HEIGHT), r->getViewport());
}

TEST_F(RendererTest, RenderNowDrawsWhatIsQueuedOutsideAFrame) {
    drawFrame();
    pl::Sprite* sprite = pl::Sprite::createWithTexture(solidTexture(4, 4, GREEN));
    sprite->setPosition(10, 10);
    // Maps one unit to one pixel with the origin at the lower left. The projection is needed while
    // the sprite is visited; popping it before render() does not move the quad.
    renderer()->pushProjection(
        pl::Mat4::orthographic(0, FRAME_WIDTH, 0, FRAME_HEIGHT, -1024, 1024));
    renderer()->visitAsRoot(sprite);
    renderer()->popProjection();
    EXPECT_FALSE(renderer()->isQueueEmpty());
    // Reading the screen does not run the queue, so the pixel still shows the earlier frame.
    EXPECT_EQ(BLACK, screenPixel(10, 10));
    renderer()->render();
    EXPECT_TRUE(renderer()->isQueueEmpty());
    EXPECT_EQ(GREEN, screenPixel(10, 10));
}
