/*
 * Plays animations on a skeleton as a scene node and turns its slots into render commands. Each
 * update advances the animation state, applies it to the skeleton and then computes the world
 * transforms, which drawing and the bounding box read. Drawing walks the slots in order and
 * gathers neighbours into one batch for as long as texture, blending and colour mode stay the
 * same; a change, or the end of the walk, sends the batch to the renderer. Clipping attachments
 * met on the way cut the slots that follow, and the vertex buffers are members reused from slot to
 * slot.
 */
#include "platform/skeleton/SkeletonAnimation.h"

#include "platform/base/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/AttachmentTextureRegistry.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonJson.h"
#include "platform/skeleton/TwoColorTriangles.h"

#include <algorithm>

namespace pl {

namespace {

const char* const TAG = "pl.skeleton";

// Values not listed, the linear filter between linear levels among them, get the smoothest
// minifying filter.
GLenum glFilter(AtlasFilter filter) {
    switch (filter) {
    case AtlasFilter::Nearest:
        return GL_NEAREST;
    case AtlasFilter::Linear:
        return GL_LINEAR;
    case AtlasFilter::MipMapNearestNearest:
        return GL_NEAREST_MIPMAP_NEAREST;
    case AtlasFilter::MipMapLinearNearest:
        return GL_LINEAR_MIPMAP_NEAREST;
    case AtlasFilter::MipMapNearestLinear:
        return GL_NEAREST_MIPMAP_LINEAR;
    default:
        return GL_LINEAR_MIPMAP_LINEAR;
    }
}

// Magnifying samples one level: a mipmap filter's sampling within a level.
GLenum glMagFilter(AtlasFilter filter) {
    // OpenGL accepts only these two values for magnifying. MipMapLinearNearest, for example,
    // becomes GL_LINEAR, because its first half names the sampling within the level.
    bool nearest = filter == AtlasFilter::Nearest || filter == AtlasFilter::MipMapNearestNearest ||
                   filter == AtlasFilter::MipMapNearestLinear;
    return nearest ? GL_NEAREST : GL_LINEAR;
}

GLenum glWrap(AtlasWrap wrap) {
    return wrap == AtlasWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

// The region's page texture, sampled as the page says.
Texture2D* pageTexture(const AtlasRegion* region) {
    // Null when there is no region or page, or when the page's texture is not a Texture2D; the
    // drawing methods then leave the slot out.
    const AtlasPage* page = region ? region->page : nullptr;
    auto* texture = page ? dynamic_cast<Texture2D*>(page->texture) : nullptr;
    if (texture) {
        texture->setSampling({glFilter(page->minFilter), glMagFilter(page->magFilter),
                              glWrap(page->uWrap), glWrap(page->vWrap)});
    }
    return texture;
}

// Clamping keeps the conversion in range, and the added half rounds to the nearest byte: 0.5 gives
// 127.5 + 0.5, so 128.
std::uint8_t toByte(float value) {
    return std::uint8_t(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f);
}

BlendFunc blendFor(BlendMode mode, bool premultiplied) {
    switch (mode) {
    case BlendMode::Additive:
        // A premultiplied colour already contains its alpha, so multiplying by the source alpha
        // again would darken it. The cast is needed because the choice is made at run time, and
        // braces do not allow an int to narrow to GLenum then.
        return {GLenum(premultiplied ? GL_ONE : GL_SRC_ALPHA), GL_ONE};
    case BlendMode::Multiply:
        return {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
    case BlendMode::Screen:
        return {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
    default:
        return premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

V3F_C4B_T2F vertex(const float* position, const float* uv, const Color4B& color) {
    return {Vec3(position[0], position[1], 0), color, {uv[0], uv[1]}};
}

} // namespace

// The node keeps only a pointer to the data, so the caller must keep the data alive as long as the
// node.
SkeletonAnimation* SkeletonAnimation::createWithData(const SkeletonData* skeletonData) {
    return pl::create<SkeletonAnimation>(&SkeletonAnimation::initWithData, skeletonData);
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonFile,
                                                         const std::string& atlasFile,
                                                         float scale) {
    using FromFiles = bool (SkeletonAnimation::*)(const std::string&, const std::string&, float);
    // initWithJsonFile is overloaded, and the cast picks the version that takes the atlas by file
    // name.
    return pl::create<SkeletonAnimation>(FromFiles(&SkeletonAnimation::initWithJsonFile), jsonFile,
                                         atlasFile, scale);
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonFile,
                                                         const Atlas& atlas, float scale) {
    using OnAtlas = bool (SkeletonAnimation::*)(const std::string&, const Atlas&, float);
    return pl::create<SkeletonAnimation>(OnAtlas(&SkeletonAnimation::initWithJsonFile), jsonFile,
                                         atlas, scale);
}

SkeletonAnimation::~SkeletonAnimation() = default;

std::shared_ptr<AtlasTextureLoader> SkeletonAnimation::pageTextureLoader() {
    return std::make_shared<PageTextureLoader>(
        [](const std::string& path) -> Ref* {
            Texture2D* texture = TextureCache::getInstance().addImage(path);
            // The extra reference keeps the page's texture alive even if the cache lets go of it.
            // A failed load is passed on as null.
            if (texture) {
                texture->retain();
            }
            return texture;
        },
        [](Ref* texture) {
            auto* texture2D = dynamic_cast<Texture2D*>(texture);
            // The size is zero when the page has no Texture2D.
            return texture2D ? texture2D->getContentSize() : Size();
        });
}

bool SkeletonAnimation::initWithData(const SkeletonData* skeletonData) {
    if (!skeletonData || !Node::init()) {
        logPrint(LOG_WARN, TAG, "skeleton node: no skeleton data");
        return false;
    }
    // setUp dereferences this pointer, so it must be set first.
    data = skeletonData;
    setUp();
    return true;
}

bool SkeletonAnimation::initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                         float scale) {
    std::string error;
    // The atlas is kept in the node because the reading below works on it by reference.
    ownedAtlas = Atlas::createFromFile(atlasFile, pageTextureLoader(), &error);
    if (!ownedAtlas) {
        logPrint(LOG_WARN, TAG, "skeleton node: atlas %s: %s", atlasFile.c_str(), error.c_str());
        return false;
    }
    return initWithJsonFile(jsonFile, *ownedAtlas, scale);
}

bool SkeletonAnimation::initWithJsonFile(const std::string& jsonFile, const Atlas& atlas,
                                         float scale) {
    // The loader and the data become members, since initWithData stores only a pointer to the
    // data.
    ownedLoader = std::make_unique<AtlasAttachmentLoader>(atlas);
    SkeletonJson reader(*ownedLoader);
    // The scale has to be set before the file is read, as the reader does the whole conversion in
    // one call.
    reader.setScale(scale);
    ownedData = reader.readSkeletonDataFile(jsonFile);
    if (!ownedData) {
        logPrint(LOG_WARN, TAG, "skeleton node: %s: %s", jsonFile.c_str(),
                 reader.getError().c_str());
        return false;
    }
    return initWithData(ownedData.get());
}

void SkeletonAnimation::setUp() {
    skeleton = std::make_unique<Skeleton>(*data);
    // The state shares this object with the node, so mixes set later through setMix reach the
    // running state.
    stateData = std::make_shared<AnimationStateData>(*data);
    state = std::make_unique<AnimationState>(stateData);
    state->setListener([this](const AnimationStateEvent& event) { onAnimationStateEvent(event); });
    // Gives the bones world transforms at once, so the node can be drawn or measured before its
    // first update.
    skeleton->updateWorldTransform();
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    return state->setAnimation(track, name, loop);
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop,
                                            float delay) {
    return state->addAnimation(track, name, loop, delay);
}

bool SkeletonAnimation::setMix(const std::string& from, const std::string& to, float duration) {
    return stateData->setMix(from, to, duration);
}

void SkeletonAnimation::setTrackEntryListener(TrackEntry* entry, AnimationStateListener listener) {
    // A null entry is ignored, so the result of setAnimation or addAnimation can be passed on
    // without a check.
    if (!entry) {
        return;
    }
    // The listener is copied into the wrapper and called through onTrackEntryEvent, so the caller
    // need not keep it.
    entry->setListener(
        [this, listener](const AnimationStateEvent& event) { onTrackEntryEvent(event, listener); });
}

void SkeletonAnimation::onAnimationStateEvent(const AnimationStateEvent& event) {
    // Works on a copy, because a callback may replace the node's listeners, which would otherwise
    // destroy the function while it is running.
    Listeners current = listeners;
    int track = event.trackIndex;
    // These four events carry only a track to their listeners; the others leave the pointer null
    // and are handled apart because they pass more.
    const TrackListener* plain = event.type == AnimationEventType::Start       ? &current.start
                                 : event.type == AnimationEventType::Interrupt ? &current.interrupt
                                 : event.type == AnimationEventType::End       ? &current.end
                                 : event.type == AnimationEventType::Dispose   ? &current.dispose
                                                                               : nullptr;
    // Calling an empty std::function throws, so both the pointer and the function it points to are
    // tested.
    if (plain && *plain) {
        (*plain)(track);
    } else if (event.type == AnimationEventType::Complete && current.complete) {
        current.complete(track, event.loopCount);
    } else if (event.type == AnimationEventType::Event && current.event && event.event) {
        current.event(track, *event.event);
    }
    // Comes after the specific listener and receives every type of event, whether or not a
    // specific one was set.
    if (current.all) {
        current.all(event);
    }
}

void SkeletonAnimation::onTrackEntryEvent(const AnimationStateEvent& event,
                                          const AnimationStateListener& listener) {
    if (listener) {
        listener(event);
    }
}

void SkeletonAnimation::update(float dt) {
    // The time scale acts on animations and skeleton time alike: at 0.5 a step of 0.02 seconds
    // counts as 0.01, and at 0 both stand still.
    float delta = dt * timeScale;
    state->update(delta);
    // Applying changes the pose, so the world transforms must be computed after it or the drawing
    // would lag one update behind.
    state->apply(*skeleton);
    skeleton->update(delta);
    skeleton->updateWorldTransform();
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    // Updates are scheduled only between entering and leaving, so animations stand still while the
    // node is out of the running scene.
    scheduleUpdate();
}

void SkeletonAnimation::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

Rect SkeletonAnimation::getBoundingBox() const {
    Rect box = skeleton->getBounds();
    // A negative scale swaps the edges, so the smaller one is picked below. With edges 10 and 30
    // and a scale of -1 they become -10 and -30: the box starts at -30 and is 20 wide.
    float x0 = box.getMinX() * scaleX, x1 = box.getMaxX() * scaleX;
    float y0 = box.getMinY() * scaleY, y1 = box.getMaxY() * scaleY;
    return Rect(position.x + std::min(x0, x1), position.y + std::min(y0, y1), std::abs(x1 - x0),
                std::abs(y1 - y0));
}

void SkeletonAnimation::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    for (const Slot* slot : skeleton->getDrawOrder()) {
        drawSlot(*slot, renderer, transform);
        // Called for slots that draw nothing as well, so the clipper sees the whole order.
        clipper.slotDone(*slot);
    }
    // Ends a clip that is still open after the last slot, so that it does not reach into the next
    // draw.
    clipper.end();
    // Batches are otherwise sent only when something changes, so the last one would be lost
    // without this.
    flush(renderer, transform);
}

void SkeletonAnimation::drawSlot(const Slot& slot, Renderer* renderer, const Mat4& transform) {
    const Attachment* attachment = slot.getAttachment();
    // A slot on an inactive bone is left out even when it has an attachment, as
    // updateWorldTransform passes over such bones.
    if (!attachment || !slot.getBone().isActive()) {
        return;
    }
    switch (attachment->getType()) {
    case AttachmentType::Clipping:
        // Draws nothing itself; it only changes how the slots after it go through drawRegion and
        // drawMesh.
        clipper.begin(slot, static_cast<const ClippingAttachment&>(*attachment));
        break;
    case AttachmentType::Region:
        drawRegion(slot, static_cast<const RegionAttachment&>(*attachment), renderer, transform);
        break;
    case AttachmentType::Mesh:
    case AttachmentType::LinkedMesh:
        drawMesh(slot, static_cast<const MeshAttachment&>(*attachment), renderer, transform);
        break;
    default:
        break;
    }
}

void SkeletonAnimation::drawRegion(const Slot& slot, const RegionAttachment& region,
                                   Renderer* renderer, const Mat4& transform) {
    Texture2D* texture = pageTexture(region.getRegion());
    if (!texture || slot.color.a <= 0) {
        return;
    }
    worldVertices.resize(8);
    region.computeWorldVertices(slot.getBone(), worldVertices.data());
    const auto& uvs = region.getUVs();
    // The quad path below can neither cut a shape nor carry a dark colour, so these cases go as
    // two triangles. The coordinates are copied because drawTriangles takes a vector.
    if (clipper.isClipping() || drawsInTwoColors(slot)) {
        regionUVs.assign(uvs.begin(), uvs.end());
        drawTriangles(texture, slot, region.color, worldVertices, regionUVs,
                      RegionAttachment::QUAD_TRIANGLES, 6, renderer, transform);
        return;
    }
    Color4B color = vertexColor(slot, region.color, texture->hasPremultipliedAlpha());
    const float* corners = worldVertices.data();
    // Corners come bottom-left, top-left, top-right, bottom-right.
    startBatch(texture, slot, renderer, transform);
    // The quad wants top-left, bottom-left, top-right, bottom-right, so the second corner, at
    // offset 2, goes first. It must be added after startBatch, which may send and clear the quads
    // gathered so far.
    batch.quads.push_back({vertex(corners + 2, &uvs[2], color), vertex(corners, &uvs[0], color),
                           vertex(corners + 4, &uvs[4], color),
                           vertex(corners + 6, &uvs[6], color)});
}

void SkeletonAnimation::drawMesh(const Slot& slot, const MeshAttachment& mesh, Renderer* renderer,
                                 const Mat4& transform) {
    Texture2D* texture = pageTexture(mesh.getRegion());
    // Both lengths count floats, two per vertex; a mesh with fewer coordinates than positions is
    // not drawn.
    if (!texture || slot.color.a <= 0 || mesh.uvs.size() < size_t(mesh.worldVerticesLength)) {
        return;
    }
    mesh.computeWorldVertices(slot, worldVertices);
    drawTriangles(texture, slot, mesh.color, worldVertices, mesh.uvs, mesh.triangles.data(),
                  mesh.triangles.size(), renderer, transform);
}

// In one colour each triangle goes as a quad whose last two corners coincide.
void SkeletonAnimation::drawTriangles(Texture2D* texture, const Slot& slot,
                                      const Color4F& attachmentColor,
                                      const std::vector<float>& vertices,
                                      const std::vector<float>& uvs,
                                      const unsigned short* triangles, size_t indexCount,
                                      Renderer* renderer, const Mat4& transform) {
    // Pointers let the clipper's results take the place of the input without copying. They refer
    // to the clipper's own buffers, so they must be used up before it clips again.
    const std::vector<float>* positions = &vertices;
    const std::vector<float>* coordinates = &uvs;
    if (clipper.isClipping()) {
        clipper.clipTriangles(vertices, &uvs, triangles, indexCount);
        positions = &clipper.getClippedVertices();
        coordinates = &clipper.getClippedUVs();
        // Clipping makes new vertices, so the old indices no longer fit and are replaced along
        // with them.
        triangles = clipper.getClippedTriangles().data();
        indexCount = clipper.getClippedTriangles().size();
    }
    bool premultiplied = texture->hasPremultipliedAlpha();
    Color4B color = vertexColor(slot, attachmentColor, premultiplied);
    // Counts vertices that have both a position and coordinates: 8 floats of each give 4.
    size_t count = std::min(positions->size(), coordinates->size()) / 2;
    startBatch(texture, slot, renderer, transform);
    if (batch.twoColor) {
        // One batch holds at most what 16-bit indices reach.
        if (batch.triangles.vertexCount() + count > 65535) {
            // With 65530 vertices gathered, 6 more would make 65536 and go over the limit.
            // Flushing clears the batch's texture, so the batch has to be started again before
            // vertices are added.
            flush(renderer, transform);
            startBatch(texture, slot, renderer, transform);
        }
        Color4B dark = darkColor(slot, color, premultiplied);
        // The indices count from this shape's first vertex and are shifted to its place in the
        // batch: after 4 earlier vertices, index 2 becomes 6.
        auto first = (unsigned short)(batch.triangles.vertexCount());
        for (size_t i = 0; i < count; ++i) {
            batch.triangles.add({(*positions)[i * 2], (*positions)[i * 2 + 1], color, dark,
                                 (*coordinates)[i * 2], (*coordinates)[i * 2 + 1]});
        }
        for (size_t i = 0; i + 2 < indexCount; i += 3) {
            // Triangles that name a vertex beyond the count are left out, as they would point at
            // another shape's vertices or past the end.
            if (std::max({triangles[i], triangles[i + 1], triangles[i + 2]}) < count) {
                batch.triangles.addTriangle((unsigned short)(first + triangles[i]),
                                            (unsigned short)(first + triangles[i + 1]),
                                            (unsigned short)(first + triangles[i + 2]));
            }
        }
        return;
    }
    // Adding 2 on the left, where subtracting from the unsigned count could wrap around, keeps an
    // empty list from entering the loop; one or two leftover indices are ignored.
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        // Doubled to reach the floats: vertex 3 has its x at 6 and its y at 7. The check below
        // halves them again to compare with the vertex count.
        size_t a = triangles[i] * 2u, b = triangles[i + 1] * 2u, c = triangles[i + 2] * 2u;
        if (std::max({a, b, c}) / 2 >= count) {
            continue;
        }
        // Used for both last corners, so the quad's second triangle has no area and only the
        // wanted one shows.
        V3F_C4B_T2F last = vertex(&(*positions)[c], &(*coordinates)[c], color);
        batch.quads.push_back({vertex(&(*positions)[a], &(*coordinates)[a], color),
                               vertex(&(*positions)[b], &(*coordinates)[b], color), last, last});
    }
}

// A program of the node's own draws every slot, in one colour.
bool SkeletonAnimation::drawsInTwoColors(const Slot& slot) const {
    return slot.getData().hasDarkColor && !programState;
}

void SkeletonAnimation::startBatch(Texture2D* texture, const Slot& slot, Renderer* renderer,
                                   const Mat4& transform) {
    BlendFunc blend = blendFor(slot.getData().blendMode, texture->hasPremultipliedAlpha());
    bool twoColor = drawsInTwoColors(slot);
    // The colour mode is compared too, so a batch holds either quads or two-colour triangles, and
    // slots keep their order across the two. Of three slots with textures A, A and B, the first
    // two share a batch and the third sends it.
    if (texture != batch.texture || blend != batch.blend || twoColor != batch.twoColor) {
        flush(renderer, transform);
        batch.texture = texture;
        batch.blend = blend;
        batch.twoColor = twoColor;
    }
}

void SkeletonAnimation::flush(Renderer* renderer, const Mat4& transform) {
    // The quads go out with the node's own program state, if set, while the two-colour triangles
    // are queued without it.
    if (!batch.quads.empty()) {
        renderer->addQuads(getGlobalZOrder(), batch.texture, programState, batch.blend,
                           batch.quads.data(), batch.quads.size(), transform);
    }
    batch.triangles.queue(*renderer, getGlobalZOrder(), batch.texture, batch.blend, transform);
    batch.quads.clear();
    // Callers have a texture that is not null, so the next startBatch is sure to see a difference
    // and set the batch up anew.
    batch.texture = nullptr;
}

// The slot's dark colour, premultiplied by the light colour's alpha as the texture is; its
// alpha tells the two-colour program which the texture is.
Color4B SkeletonAnimation::darkColor(const Slot& slot, const Color4B& light, bool premultiplied) {
    // The light alpha arrives as a byte and is brought back to 0 to 1. A full dark red with a
    // light alpha of 128 becomes 128 when premultiplied and stays 255 when not.
    float factor = premultiplied ? light.a / 255.f : 1;
    return Color4B(toByte(slot.darkColor.r * factor), toByte(slot.darkColor.g * factor),
                   toByte(slot.darkColor.b * factor), premultiplied ? 255 : 0);
}

Color4B SkeletonAnimation::vertexColor(const Slot& slot, const Color4F& attachmentColor,
                                       bool premultiplied) const {
    const Color4F& skeletonColor = skeleton->color;
    const Color3B& node = getDisplayedColor();
    // The node's opacity is a byte while the other three are fractions, hence the division.
    float alpha =
        skeletonColor.a * slot.color.a * attachmentColor.a * getDisplayedOpacity() / 255.f;
    // Only the colour channels take this factor; the alpha is written as it is. With all colours
    // white and an opacity of 128, red is 128 when premultiplied and 255 when not, and alpha is
    // 128 both times.
    float factor = premultiplied ? alpha : 1;
    return Color4B(
        toByte(skeletonColor.r * slot.color.r * attachmentColor.r * node.r / 255.f * factor),
        toByte(skeletonColor.g * slot.color.g * attachmentColor.g * node.g / 255.f * factor),
        toByte(skeletonColor.b * slot.color.b * attachmentColor.b * node.b / 255.f * factor),
        toByte(alpha));
}

} // namespace pl
