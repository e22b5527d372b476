/*
 * Takes the game from the map through the dialogue and intro of face paint, then paints, erases
 * and measures the result. startFacePaint leaves the select sub-scene ready; paint enters the
 * paint sub-scene, where openCategory and the strokes work, and leavePaint goes back. Strokes are
 * given in canvas coordinates, turned into world points by fingerPath and played frame by frame by
 * slideFinger. Scene changes are awaited by sub-scene type together with the enabled state.
 */
#include "tests/games/dressing/FacePaintRun.h"

#include "core/components/Model.h"
#include "core/components/NpcTalking.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/flow/Loading.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/paint/KXCanvas.h"
#include "framework/widgets/KXButton.h"
#include "games/dressing/P003.h"
#include "platform/render/Image.h"
#include "platform/render/RenderTexture.h"
#include "tests/support/NodeLookup.h"

#include <set>

namespace {

// A negative number accepts any tag, which is how a category icon is found by name alone. The
// result is null when nothing visible matches.
KXSprite* iconIn(pl::Node* root, const std::string& category, int number) {
    return dynamic_cast<KXSprite*>(node_lookup::findFirst(root, [&](pl::Node* node) {
        auto* icon = dynamic_cast<KXSprite*>(node);
        return icon && icon->isVisible() && icon->getUserString() == category &&
               (number < 0 || int(icon->getUserTag()) == number);
    }));
}

bool shownAndEnabled(pl::Node* node) {
    KXBase* base = KXBase::convertToKXBase(node);
    // A node that does not convert to KXBase counts as not enabled.
    return node && node->isVisible() && base && base->isEnabled();
}

} // namespace

P003* FacePaintRun::scene() const {
    return dynamic_cast<P003*>(node_lookup::runningContent());
}

P003* FacePaintRun::startFacePaint() {
    newRunner();
    if (!runner->start()) {
        return nullptr;
    }
    runner->step();
    quietenTheMap();
    Loading::gotoScene(GameNumber(14), nullptr);
    if (!runner->waitForScene(14)) {
        return nullptr;
    }
    runner->wait(1);
    if (!runner->tap("p003") || !runner->waitForScene(3)) {
        return nullptr;
    }
    NpcTalking* dialogue = nullptr;
    if (!runner->waitUntil("the opening dialogue", [this, &dialogue] {
            dialogue = node_lookup::findFirstOf<NpcTalking>(scene());
            return dialogue && shownAndEnabled(dialogue->skipButton);
        })) {
        return nullptr;
    }
    tapNode(dialogue->skipButton);
    // All three signs are required together: touch is on, the last awaited line has been heard,
    // and the home button can be used.
    if (!runner->waitUntil("the intro's end", [this] {
            return scene()->isEnabled() && game().heardSound("P003:013") &&
                   shownAndEnabled(scene()->homeButton);
        })) {
        return nullptr;
    }
    runner->wait(1.0);
    return scene();
}

bool FacePaintRun::waitForTouchIn(int sceneType) {
    return runner->waitUntil("sub-scene " + std::to_string(sceneType), [this, sceneType] {
        // The type alone is not enough, because a tap made while the scene is disabled would come
        // too early.
        return int(scene()->visibleSceneType()) == sceneType && scene()->isEnabled();
    });
}

bool FacePaintRun::paint(const std::string& modelKey) {
    tapNode(scene()->getModel(modelKey));
    if (!waitForTouchIn(eSceneTypePaint)) {
        return false;
    }
    // The menu slides in and the eraser comes up.
    runner->wait(2.5);
    return true;
}

bool FacePaintRun::openCategory(const std::string& category) {
    KXSprite* icon = iconIn(scene()->getPaintMenu()->categoryColumn, category, -1);
    if (!icon) {
        ADD_FAILURE() << "no category icon " << category;
        return false;
    }
    tapNode(icon);
    // The items swap in and the column shows its end before it scrolls back.
    runner->wait(3);
    return true;
}

std::vector<KXSprite*> FacePaintRun::shownItems() const {
    ScrollDoubleLayer* menu = scene()->getPaintMenu();
    std::vector<KXSprite*> icons;
    std::set<int> numbers;
    // An item's frame comes before its icon; both carry the category and the number.
    node_lookup::eachNode(menu->itemsBackground, [&](pl::Node* node) {
        auto* frame = dynamic_cast<KXSprite*>(node);
        // The number is inserted last, so a node that fails an earlier test does not claim it. For
        // item 4 the frame is kept, and the icon that follows with the same tag is dropped.
        if (frame && frame->getUserString() == menu->currentCategory && frame->getUserTag() >= 1 &&
            menu->isIconVisible(frame) && numbers.insert(int(frame->getUserTag())).second) {
            icons.push_back(frame);
        }
    });
    return icons;
}

std::vector<pl::Vec2> FacePaintRun::fingerPath(float fromX, float toX, float y,
                                               const pl::Vec2& tip) const {
    KXCanvas* canvas = scene()->getCanvas();
    std::vector<pl::Vec2> points;
    // Eight equal steps give nine points, both ends included: from 100 to 500 they are 100, 150,
    // 200 and on to 500.
    for (int i = 0; i <= 8; ++i) {
        const float x = fromX + (toX - fromX) * float(i) / 8;
        // Subtracting the offset puts the brush, not the finger, on the row. For a target of (100,
        // 200) and a tip of (-63, 140) the finger goes to (163, 60).
        points.push_back(canvas->convertToWorldSpace(pl::Vec2(x, y) - tip));
    }
    return points;
}

void FacePaintRun::slideFinger(const std::vector<pl::Vec2>& points) {
    // The list must not be empty. A frame runs after each event, so the moves reach the game one
    // at a time instead of piling up in a single frame.
    runner->touchDown(points.front());
    runner->step();
    for (std::size_t i = 1; i < points.size(); ++i) {
        runner->touchMove(points[i]);
        runner->step();
    }
    runner->touchUp(points.back());
    runner->step();
}

void FacePaintRun::strokeAcrossFace(float fromX, float toX, float y) {
    // fingerPath dereferences the canvas, so this stops the stroke when there is none.
    ASSERT_NE(scene()->getCanvas(), nullptr);
    // The pen draws this far from the finger, in the canvas's space.
    slideFinger(fingerPath(fromX, toX, y, pl::Vec2(-63, 140)));
    runner->wait(0.5);
}

void FacePaintRun::eraseAcrossFace(float fromX, float toX, float y) {
    KXSprite* eraser = scene()->getEraser();
    const pl::Size size = eraser->getContentSize();
    // The finger goes down on the eraser itself to pick it up, and the next move takes it straight
    // to the first point on the canvas. That makes ten points in all.
    std::vector<pl::Vec2> points = {eraser->convertToWorldSpace({size.width / 2, size.height / 2})};
    for (const pl::Vec2& point : fingerPath(fromX, toX, y, pl::Vec2(0, 0))) {
        points.push_back(point);
    }
    slideFinger(points);
    runner->wait(0.5);
}

bool FacePaintRun::leavePaint(bool keep) {
    // The cast gives both branches of the conditional a common type.
    tapNode(keep ? static_cast<pl::Node*>(scene()->nextButton) : scene()->backButton);
    return waitForTouchIn(eSceneTypeSelect);
}

double FacePaintRun::inkShare(pl::RenderTexture* render) {
    // The image belongs to this function and is released below. Without an image the share is
    // reported as 0.
    pl::Image* image = render->newImage(false);
    if (!image) {
        return 0;
    }
    int inked = 0;
    for (int y = 0; y < image->getHeight(); ++y) {
        for (int x = 0; x < image->getWidth(); ++x) {
            // Any alpha above zero counts as a full pixel, however faint: 25 such pixels out of
            // 100 give 0.25.
            inked += image->getPixel(x, y).a > 0 ? 1 : 0;
        }
    }
    const double share = double(inked) / double(image->getWidth() * image->getHeight());
    image->release();
    return share;
}
