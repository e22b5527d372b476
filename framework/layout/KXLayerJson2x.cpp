/*
 * Builds a node tree from a parsed JSON layout, plays its timeline animations and lists the
 * resources a layout needs before it is built. Loading runs from initFromJsonFile to initFromJson,
 * then recurses through readJsonNode, which applies a node's options before adding its children.
 * The timeline is kept as a template: a play clones it, runs the clone on the layout or on a
 * chosen target, and remembers foreign targets so that stopAllAnimation can reach them. The
 * preload walkers follow the same JSON keys without creating nodes, so a key changed in a reader
 * usually needs the same change there.
 */
#include "framework/layout/KXLayerJson2x.h"

#include "framework/layout/KXActionTimeline.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/layout/KXLayerJsonValues.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"

#include "platform/base/Log.h"
#include "platform/render/Label.h"
#include "platform/render/Layer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Scale9Sprite.h"
#include "platform/render/Sprite.h"
#include "platform/render/TiledMap.h"
#include "platform/skeleton/JsonLookup.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

const char* const TAG = "KXUtils";
// Leaves nine free z values between neighbouring children, so code can slot a node between two of
// them without renumbering.
constexpr int CHILD_Z_STEP = 10;

bool isList(int type) {
    return type == JsonNodeScrollView || type == JsonNodeListView || type == JsonNodePageView;
}

// Kinds whose reader makes the node itself.
bool readerCreatesNode(int type) {
    // These kinds need a file path or a scroll direction at creation, which only their reader
    // takes from the JSON. createAndReadJsonNode therefore passes them a null node.
    return type == JsonNodeSpine || isList(type) || type == JsonNodeParticle ||
           type == JsonNodeTMXTiledMap;
}

// Scroll views store their direction under another key than list and page views. Anything but the
// exact text "Vertical" counts as horizontal.
bool isVerticalList(const rapidjson::Value& json, int type) {
    const char* key = type == JsonNodeScrollView ? "ScrollDirectionType" : "DirectionType";
    return pl::jsonString(json, key) == "Vertical";
}

pl::Color4B opaque(const pl::Color3B& color) {
    return pl::Color4B(color.r, color.g, color.b, 255);
}

pl::Rect scale9Insets(const rapidjson::Value& json) {
    return pl::Rect(pl::jsonFloat(json, "Scale9OriginX"), pl::jsonFloat(json, "Scale9OriginY"),
                    pl::jsonFloat(json, "Scale9Width"), pl::jsonFloat(json, "Scale9Height"));
}

// Centres the background in an area of the given size. It goes under the protected node, apart
// from the layer's ordinary children, and the shared tag lets it be found again.
void addBackground(KXLayer* layer, pl::Node* background, const pl::Size& size) {
    // Colour backgrounds are layers, which by default ignore their anchor when positioned. Without
    // this call the centre position would be taken as their lower left corner.
    background->setIgnoreAnchorPointForPosition(false);
    background->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    background->setPosition(pl::Vec2(size.width / 2, size.height / 2));
    layer->getProtectedNode()->addChild(background, 0, KXLayerJson::BACKGROUND_TAG);
}

pl::Node* colorBackground(const rapidjson::Value& json, const pl::Size& size) {
    // Only the low eight bits are kept, so a value out of range wraps instead of clamping: 256
    // becomes 0 and 300 becomes 44.
    auto alpha = static_cast<std::uint8_t>(pl::jsonInt(json, "BackColorAlpha", 255) & 0xff);
    // Index 1 is a single colour and 2 a gradient. Any other index, or none, gives null, and the
    // caller then adds no colour background.
    switch (pl::jsonInt(json, "ComboBoxIndex", 0)) {
    case 1: {
        pl::Color3B color = parseJsonColor(json, "SingleColor");
        return pl::LayerColor::create(pl::Color4B(color.r, color.g, color.b, alpha), size.width,
                                      size.height);
    }
    case 2: {
        pl::Color3B first = parseJsonColor(json, "FirstColor");
        pl::Color3B end = parseJsonColor(json, "EndColor");
        // The direction vector is read with the scale parser because it is the same kind of x and
        // y pair. Both ends share one alpha.
        pl::LayerGradient* gradient = pl::LayerGradient::create(
            pl::Color4B(first.r, first.g, first.b, alpha), pl::Color4B(end.r, end.g, end.b, alpha),
            parseJsonScale(json, "ColorVector"));
        if (gradient) {
            gradient->setContentSize(size);
        }
        return gradient;
    }
    default:
        return nullptr;
    }
}

// Returns null when no path is written. A plain sprite keeps the size of its picture, while a
// nine-slice one is stretched to the layer's size.
pl::Node* imageBackground(const rapidjson::Value& json, const pl::Size& size) {
    std::string path = parseJsonFilePath(json, "FileData");
    if (path.empty()) {
        return nullptr;
    }
    if (!KXLayerJson::Json_getBool(json, "Scale9Enable", false)) {
        return pl::Sprite::create(path);
    }
    pl::Scale9Sprite* sprite = pl::Scale9Sprite::create(path);
    if (sprite) {
        sprite->setContentSize(size);
        sprite->setCapInsets(scale9Insets(json));
    }
    return sprite;
}

// The newer format keeps the skew only when the two axes differ by a quarter degree or more.
float keptSkewY(float x, float y) {
    // Differences strictly inside a quarter degree are dropped and both axes get x. With x = 10, y
    // = 10.125 gives 10, while y = 10.25 makes d exactly -0.25 and stays 10.25.
    float d = x - y;
    return d > -0.25f && d < 0.25f ? x : y;
}

} // namespace

KXLayerJson2x* KXLayerJson2x::create(const char* file) {
    auto* layout = new KXLayerJson2x();
    return static_cast<KXLayerJson2x*>(finishCreate(layout, layout->initFromJsonFile(file)));
}

// Gives back the two kinds of reference the layout holds by hand: the foreign nodes that copies
// were run on, and the timeline retained in initFromJson.
KXLayerJson2x::~KXLayerJson2x() {
    releaseCopyTargets();
    pl::releaseAndClear(actionTimeline);
}

// Maps the "ctype" text to a node kind. Several texts share a kind, for example panels, layers and
// single nodes all become JsonNodeLayer. A value that is no object, or an unlisted text, gives
// JsonNodeUnknown, which createAndReadJsonNode turns into a skipped node.
int KXLayerJson2x::getJsonNodeType(const rapidjson::Value& json) {
    // Built once, on the first call, and only read afterwards. C++ guarantees that this
    // initialisation happens once even if several threads arrive together.
    static const std::map<std::string, int> kinds = {
        {"PanelObjectData", JsonNodeLayer},
        {"LayerObjectData", JsonNodeLayer},
        {"SingleNodeObjectData", JsonNodeLayer},
        {"SpriteObjectData", JsonNodeSprite},
        {"OVSpriteObjectData", JsonNodeSprite},
        {"ButtonObjectData", JsonNodeButton},
        {"TextObjectData", JsonNodeLabel},
        {"OVSpineObjectData", JsonNodeSpine},
        {"TextBMFontObjectData", JsonNodeBMFont},
        {"ScrollViewObjectData", JsonNodeScrollView},
        {"ListViewObjectData", JsonNodeListView},
        {"PageViewObjectData", JsonNodePageView},
        {"ImageViewObjectData", JsonNodeImageView},
        {"ParticleObjectData", JsonNodeParticle},
        {"ProjectNodeObjectData", JsonNodeLayerJson},
        {"GameMapObjectData", JsonNodeTMXTiledMap},
    };
    if (!json.IsObject()) {
        return JsonNodeUnknown;
    }
    auto found = kinds.find(pl::jsonString(json, "ctype"));
    return found == kinds.end() ? JsonNodeUnknown : found->second;
}

// Also the entry for nested layouts, through readJsonNodeOptionsLayerJson. The guard lives until
// the whole tree is read, so a nested file is read while the guards of its outer files are still
// held. A refused entry returns false before the file is opened.
bool KXLayerJson2x::initFromJsonFile(const char* file) {
    KXLayerJsonReadGuard guard(file ? file : "");
    if (!guard.entered()) {
        return false;
    }
    JsonDocument root = readJsonFromFile(file);
    if (!root) {
        return false;
    }
    return initFromJson(*root, file);
}

// Reads the tree into this layout first and creates the timeline second. The order matters:
// gotoFrame gets a layout whose nodes and action tags already exist. False means that the base
// set-up, the expected structure, the root kind or the tree reading failed.
bool KXLayerJson2x::initFromJson(const rapidjson::Value& root, const char* file) {
    if (!KXLayer::init() || !KXLayerJson::initFromJson(root, file)) {
        return false;
    }
    // A layout that is initialised again must drop the timeline of its earlier content, or that
    // reference would be lost when the pointer is overwritten.
    pl::releaseAndClear(actionTimeline);
    // The node tree sits at Content, Content, ObjectData. The inner Content is kept as well,
    // because the timeline is created from it.
    const rapidjson::Value* outer = root.IsObject() ? pl::jsonObject(root, "Content") : nullptr;
    const rapidjson::Value* content = outer ? pl::jsonObject(*outer, "Content") : nullptr;
    const rapidjson::Value* object = content ? pl::jsonObject(*content, "ObjectData") : nullptr;
    if (!object) {
        pl::logPrint(pl::LOG_ERROR, TAG, "layout %s has no Content.Content.ObjectData",
                     file ? file : "");
        return false;
    }
    // The layout itself is passed as the node, so the root object's size, background, position and
    // other options land on this object and not on an extra child.
    if (!acceptsRootKind(getJsonNodeType(*object)) || !readJsonNode(*object, this)) {
        return false;
    }
    // A layout without a timeline is still a success. The play methods then return null and the
    // duration is 0.
    actionTimeline = KXActionTimeline::createActionTimeline(*content);
    if (actionTimeline) {
        // Retained because it outlives this call as the template for later plays. It is cloned and
        // never run itself, so several plays can overlap without sharing a playback position.
        actionTimeline->retain();
        actionTimeline->setTag(TIMELINE_ACTION_TAG);
        // Puts the nodes into the timeline's state at once, so the layout shows it even if nothing
        // is ever played.
        actionTimeline->gotoFrame(this);
    }
    return true;
}

// Handles the kinds that this format builds differently and leaves the rest to the base class.
// Particles and tiled maps need a path in file1; a null or empty one yields no node.
pl::Node* KXLayerJson2x::createJsonNodeByType(const char* name, int type, const char* file1,
                                              const char* file2, bool horizontal) {
    switch (type) {
    case JsonNodeImageView:
        return cascading(KXSpriteImageView::create());
    case JsonNodeParticle:
        return cascading(file1 && *file1 ? pl::ParticleSystem::create(file1) : nullptr);
    case JsonNodeLayerJson: {
        auto* nested = new KXLayerJson2x();
        // The qualified call sets up only the plain layer part. The content comes later, when
        // readJsonNodeOptionsLayerJson knows the file.
        if (!nested->KXLayer::init()) {
            // The object has no other owner yet, so on failure the creation reference is released
            // here.
            nested->release();
            return nullptr;
        }
        nested->autorelease();
        return cascading(nested);
    }
    case JsonNodeTMXTiledMap:
        return cascading(file1 && *file1 ? pl::TiledMap::create(file1) : nullptr);
    default:
        return cascading(KXLayerJson::createJsonNodeByType(name, type, file1, file2, horizontal));
    }
}

// --- Reading the tree

pl::Node* KXLayerJson2x::readJsonNode(const rapidjson::Value& json, pl::Node* node) {
    int type = JsonNodeUnknown;
    // The reader may hand back another node than it was given: one it made itself, a plain
    // placeholder, or null. Work on from here must use the returned one.
    node = readJsonNodeOptions(json, node, &type);
    if (!node) {
        return nullptr;
    }
    // Children come after the node's own options, so a null result above drops the whole branch.
    addChildren(json, node);
    // Runs after addChildren because the alignment concerns the list's items. Scroll views and
    // page views are left out even when vertical.
    if (type == JsonNodeListView && isVerticalList(json, type)) {
        alignVerticalList(node);
    }
    return node;
}

// Reads and attaches the children in file order, with rising z values. A missing "Children" array
// simply means a leaf.
void KXLayerJson2x::addChildren(const rapidjson::Value& json, pl::Node* node) {
    const rapidjson::Value* children = pl::jsonArray(json, "Children");
    if (!children) {
        return;
    }
    int z = 0;
    for (const rapidjson::Value& item : children->GetArray()) {
        int childType = JsonNodeUnknown;
        pl::Node* child = createAndReadJsonNode(item, &childType);
        if (!child) {
            // A skipped child uses up no z value. Of three items whose second is of unknown kind,
            // the first gets 10 and the third 20.
            continue;
        }
        z += CHILD_Z_STEP;
        node->addChild(child, z);
        // The properties are saved once the child has been fully read and attached, so the saved
        // state is the one the file describes.
        if (KXBase* base = KXBase::convertToKXBase(child)) {
            base->saveCurrentProperties();
        }
        initListItems(child);
    }
}

pl::Node* KXLayerJson2x::createAndReadJsonNode(const rapidjson::Value& json, int* type) {
    *type = getJsonNodeType(json);
    // Unknown kinds are left out together with their children, and the rest of the layout still
    // loads.
    if (*type == JsonNodeUnknown) {
        return nullptr;
    }
    std::string name = pl::jsonString(json, "Name");
    pl::Node* node = nullptr;
    // For kinds made by their reader the node stays null here and is filled in by readJsonNode.
    if (!readerCreatesNode(*type)) {
        node = createJsonNodeByType(name.c_str(), *type, nullptr, nullptr, false);
        if (!node) {
            return nullptr;
        }
    }
    pl::Node* result = readJsonNode(json, node);
    if (result) {
        // Told only after the node's options and all its descendants are read, so whoever handles
        // completion sees the finished branch.
        readJsonNodeCompleted(name.c_str(), result);
    }
    return result;
}

pl::Node* KXLayerJson2x::readJsonNodeOptions(const rapidjson::Value& json, pl::Node* node,
                                             int* type) {
    *type = getJsonNodeType(json);
    if (*type == JsonNodeUnknown) {
        // An unknown kind passes the node through untouched instead of dropping it. Children met
        // in the tree never get this far, as createAndReadJsonNode has already turned them away.
        return node;
    }
    // Kind options run before the general ones because those build on them: setClickable, for one,
    // takes its touch area from the content size set here.
    node = readKindOptions(json, node, *type);
    if (!node) {
        return nullptr;
    }
    std::string name = pl::jsonString(json, "Name");
    node->setName(name);
    readJsonNodeOptionsGeneral(json, node, *type);
    // The root is the layout itself and does not belong in its own table of named nodes.
    if (node != this) {
        addSubNode(name.c_str(), node);
    }
    return node;
}

// The readers for spines, lists, particles and tiled maps receive the name instead of a node,
// since they create the node. Null tells the caller to drop the branch.
pl::Node* KXLayerJson2x::readKindOptions(const rapidjson::Value& json, pl::Node* node, int type) {
    std::string name = pl::jsonString(json, "Name");
    switch (type) {
    case JsonNodeLayer:
        return readJsonNodeOptionsLayer(json, node);
    case JsonNodeSprite:
        return readJsonNodeOptionsSprite(json, node);
    case JsonNodeButton:
        return readJsonNodeOptionsButton(json, node);
    case JsonNodeLabel:
        return readJsonNodeOptionsLabel(json, node);
    case JsonNodeSpine:
        return readJsonNodeOptionsSpine(json, name.c_str());
    case JsonNodeBMFont:
        return readJsonNodeOptionsBMFont(json, node);
    case JsonNodeScrollView:
    case JsonNodeListView:
    case JsonNodePageView:
        return readJsonNodeOptionsScrollLayer(json, name.c_str(), type);
    case JsonNodeImageView:
        return readJsonNodeOptionsImageView(json, node);
    case JsonNodeParticle:
        return readJsonNodeOptionsParticle(json, name.c_str());
    case JsonNodeLayerJson:
        return readJsonNodeOptionsLayerJson(json, node);
    case JsonNodeTMXTiledMap:
        return readJsonNodeOptionsTMXTiledMap(json, name.c_str());
    default:
        return nullptr;
    }
}

// --- Option readers

pl::Node* KXLayerJson2x::readJsonNodeOptionsGeneral(const rapidjson::Value& json, pl::Node* node,
                                                    int type) {
    node->setTag(pl::jsonInt(json, "Tag", -1));
    pl::Vec2 anchor = parseJsonAnchorPoint(json, "AnchorPoint");
    node->setAnchorPoint(anchor);
    // Layers ignore their anchor when positioned until told otherwise. A written anchor other than
    // 0, 0 only shifts the layer once that is switched off.
    if (type == JsonNodeLayer && (anchor.x != 0 || anchor.y != 0)) {
        node->setIgnoreAnchorPointForPosition(false);
    }
    node->setPosition(parseJsonPosition(json, "Position"));
    pl::Vec2 scale = parseJsonScale(json, "Scale");
    node->setScale(scale.x, scale.y);
    node->setRotation(Json_getFloatRound2(json, "Rotation", 0));
    // Skews only when written, so that a node with a rotation alone keeps it.
    if (pl::jsonMember(json, "RotationSkewX") || pl::jsonMember(json, "RotationSkewY")) {
        float x = Json_getFloatRound2(json, "RotationSkewX", 0);
        // Written after setRotation, so when the file has both, the skew values are the ones that
        // remain.
        node->setRotationSkewX(x);
        node->setRotationSkewY(keptSkewY(x, Json_getFloatRound2(json, "RotationSkewY", 0)));
    }
    // For labels "CColor" has already been used as the text colour. Setting it as the node colour
    // too would tint the text a second time.
    if (type != JsonNodeLabel) {
        node->setColor(parseJsonColor(json, "CColor"));
    }
    node->setVisible(Json_getBool(json, "VisibleForFrame", true));
    // Masked to eight bits like the background alpha, so 255 is opaque and 256 wraps to 0.
    node->setOpacity(static_cast<std::uint8_t>(pl::jsonInt(json, "Alpha", 255) & 0xff));
    int actionTag = pl::jsonInt(json, "ActionTag", 0);
    KXBase* base = KXBase::convertToKXBase(node);
    if (!base) {
        // A node without a KXBase has no field for the action tag, so the number itself is stored
        // in the user data pointer. Tag 17 becomes the pointer value 17: it must be read back as
        // an integer and never dereferenced.
        node->setUserData(reinterpret_cast<void*>(static_cast<std::intptr_t>(actionTag)));
        return node;
    }
    base->setUserString(pl::jsonString(json, "UserData"));
    base->setAnimationActionTag(actionTag);
    setClickable(json, node);
    return node;
}

// Makes a node clickable when "CallBackName" is present; its value is not looked at here. The node
// must have a KXBase, which the caller has checked, and its content size must be final, because
// the touch rectangle is computed from it once.
void KXLayerJson2x::setClickable(const rapidjson::Value& json, pl::Node* node) {
    if (!pl::jsonMember(json, "CallBackName")) {
        return;
    }
    KXBase* base = KXBase::convertToKXBase(node);
    base->setTouchSwallowsTouches(true);
    base->setClickAble(true);
    base->noClickMoveEffect();
    const pl::Size& size = node->getContentSize();
    base->setCustomizeTouchRect(pl::Rect(0, 0, size.width, size.height), true);
}

// Applies size, clipping and backgrounds. The scroll layer reader uses it as well, so a change
// here also affects scroll, list and page views.
pl::Node* KXLayerJson2x::readJsonNodeOptionsLayer(const rapidjson::Value& json, pl::Node* node) {
    bool hasSize = false;
    pl::Size size = parseJsonSize(json, "Size", &hasSize);
    // Without a written size the node keeps the one it has.
    if (hasSize) {
        node->setContentSize(size);
    }
    auto* layer = dynamic_cast<KXLayer*>(node);
    if (!layer) {
        return node;
    }
    if (Json_getBool(json, "ClipAble", false)) {
        layer->setClipArea(pl::Rect(0, 0, size.width, size.height), false);
    }
    // Colour and image are independent, and a layer may have both. The image is added second,
    // under the same tag.
    if (pl::Node* background = colorBackground(json, size)) {
        addBackground(layer, background, size);
    }
    if (pl::Node* background = imageBackground(json, size)) {
        addBackground(layer, background, size);
    }
    return node;
}

// First step for sprites, image views and buttons. It may return null or a different node, so
// callers compare the result with what they passed in.
pl::Node* KXLayerJson2x::readJsonNodeOptionsSprite(const rapidjson::Value& json, pl::Node* node) {
    // Exists for the editor only: null removes the node and everything below it from the layout.
    if (Json_getBool(json, "EditorOnly", false)) {
        return nullptr;
    }
    // The node matters for its place only. A plain node takes the name, position and children but
    // shows no picture.
    if (Json_getBool(json, "LayoutOnly", false)) {
        return pl::Node::create();
    }
    auto* sprite = dynamic_cast<KXSprite*>(node);
    if (!sprite) {
        return node;
    }
    std::string path = parseJsonFilePath(json, "FileData");
    // Without a path the sprite keeps its present picture, while the flips and the blend function
    // below still apply.
    if (!path.empty()) {
        sprite->initWithFile(path.c_str(), true);
    }
    sprite->setFlippedX(Json_getBool(json, "FlipX", false));
    sprite->setFlippedY(Json_getBool(json, "FlipY", false));
    sprite->setBlendFunc(parseJsonBlendFunc(json, "BlendFunc"));
    return node;
}

pl::Node* KXLayerJson2x::readJsonNodeOptionsImageView(const rapidjson::Value& json,
                                                      pl::Node* node) {
    pl::Node* result = readJsonNodeOptionsSprite(json, node);
    auto* view = dynamic_cast<KXSpriteImageView*>(result);
    // A null or placeholder from the sprite step is handed on as it is, since it has no image
    // settings to apply.
    if (result != node || !view) {
        return result;
    }
    bool hasSize = false;
    pl::Size size = parseJsonSize(json, "Size", &hasSize);
    // Set after the sprite step has loaded the picture, so the written size is the later of the
    // two and wins.
    if (hasSize) {
        view->setContentSize(size);
    }
    if (Json_getBool(json, "Scale9Enable", false)) {
        view->setCapInsets(scale9Insets(json));
        view->setScale9Enabled(true);
    }
    return result;
}

// Builds on the image view reader, then adds the pictures per state, the title and the enabled
// flag. Each state picture is optional and is left alone when its path is empty.
pl::Node* KXLayerJson2x::readJsonNodeOptionsButton(const rapidjson::Value& json, pl::Node* node) {
    pl::Node* result = readJsonNodeOptionsImageView(json, node);
    auto* button = dynamic_cast<KXButton*>(result);
    if (result != node || !button) {
        return result;
    }
    std::string normal = parseJsonFilePath(json, "NormalFileData");
    std::string pressed = parseJsonFilePath(json, "PressedFileData");
    std::string disabled = parseJsonFilePath(json, "DisabledFileData");
    if (!normal.empty()) {
        button->initWithFile(normal.c_str(), true);
        button->setNormalFileName(normal.c_str());
    }
    if (!disabled.empty()) {
        button->setDisabledFileName(disabled.c_str());
    }
    if (!pressed.empty()) {
        button->setSelectedFileName(pressed.c_str());
        // A different pressed picture already shows the click, so the move effect is turned off.
        // With the same picture for both states, or no normal one, the effect stays as it was.
        if (!normal.empty() && normal != pressed) {
            button->noClickMoveEffect();
        }
    }
    std::string text = pl::jsonString(json, "ButtonText");
    pl::Color3B color = parseJsonColor(json, "TextColor");
    auto size = static_cast<float>(pl::jsonInt(json, "FontSize", 14));
    std::string font = parseJsonFilePath(json, "FontResource");
    // A font file sets text, font, size and colour in one call. Otherwise the button keeps its
    // present font and the three other values are set one by one.
    if (!font.empty()) {
        button->setTitle(text.c_str(), font.c_str(), size, color);
    } else {
        button->setTitle(text.c_str());
        button->setTitleFontSize(size);
        button->setTitleColor(color);
    }
    button->setEnabled(Json_getBool(json, "DisplayState", true), true);
    return result;
}

pl::Node* KXLayerJson2x::readJsonNodeOptionsLabel(const rapidjson::Value& json, pl::Node* node) {
    auto* label = dynamic_cast<pl::Label*>(node);
    if (!label) {
        return node;
    }
    bool hasSize = false;
    pl::Size size = parseJsonSize(json, "Size", &hasSize);
    // The box is fixed only if the file asks for a custom size and also gives one. Otherwise the
    // label's dimensions are not touched.
    if (Json_getBool(json, "IsCustomSize", false) && hasSize) {
        label->setDimensions(size.width, size.height);
    }
    std::string h = pl::jsonString(json, "HorizontalAlignmentType");
    std::string v = pl::jsonString(json, "VerticalAlignmentType");
    // An absent text means left, "HT_Center" means centre, and any other text means right. The
    // vertical case below works the same way with top, centre and bottom.
    label->setHorizontalAlignment(h.empty()          ? pl::TextHAlignment::LEFT
                                  : h == "HT_Center" ? pl::TextHAlignment::CENTER
                                                     : pl::TextHAlignment::RIGHT);
    label->setVerticalAlignment(v.empty()          ? pl::TextVAlignment::TOP
                                : v == "VT_Center" ? pl::TextVAlignment::CENTER
                                                   : pl::TextVAlignment::BOTTOM);
    int fontSize = pl::jsonInt(json, "FontSize", 14);
    std::string font = parseJsonFilePath(json, "FontResource");
    if (!font.empty()) {
        // Starts from the label's current configuration, so settings other than path and size
        // carry over.
        pl::TTFConfig config = label->getTTFConfig();
        config.fontFilePath = font;
        config.fontSize = static_cast<float>(fontSize);
        label->setTTFConfig(config);
        // The outline is read only together with a font file; a label with a system font skips it.
        if (Json_getBool(json, "OutlineEnabled", false)) {
            label->enableOutline(opaque(parseJsonColor(json, "OutlineColor")),
                                 pl::jsonInt(json, "OutlineSize", 1));
        }
    } else {
        label->setSystemFontSize(static_cast<float>(fontSize));
    }
    if (Json_getBool(json, "ShadowEnabled", false)) {
        pl::Size offset(static_cast<float>(pl::jsonInt(json, "ShadowOffsetX", 2)),
                        static_cast<float>(pl::jsonInt(json, "ShadowOffsetY", -2)));
        // The default offset of 2 and -2 puts the shadow to the lower right, with y pointing up.
        // The last argument is the blur, which is off.
        label->enableShadow(opaque(parseJsonColor(json, "ShadowColor")), offset, 0);
    }
    label->setTextColor(opaque(parseJsonColor(json, "CColor")));
    // Set only when the file has the text, so a label without it keeps its present string.
    if (pl::jsonHasString(json, "LabelText")) {
        label->setString(pl::jsonString(json, "LabelText"));
    }
    return node;
}

pl::Node* KXLayerJson2x::readJsonNodeOptionsSpine(const rapidjson::Value& json, const char* name) {
    if (Json_getBool(json, "EditorOnly", false)) {
        return nullptr;
    }
    if (Json_getBool(json, "LayoutOnly", false)) {
        return pl::Node::create();
    }
    std::string jsonFile = parseJsonFilePath(json, "JsonFile");
    // The atlas is expected beside the skeleton under the same name: hero.json gives hero.atlas.
    // The preload walker derives it in the same way, and the two must stay in step.
    std::string atlasFile = KXUtils::replace(jsonFile.c_str(), ".json", ".atlas");
    pl::Node* node =
        createJsonNodeByType(name, JsonNodeSpine, jsonFile.c_str(), atlasFile.c_str(), false);
    auto* skeleton = dynamic_cast<KXSkeletonAnimation*>(node);
    // Covers a failed creation too, as the cast of null is null and null is then returned.
    if (!skeleton) {
        return node;
    }
    std::string skin = pl::jsonString(json, "Skin");
    // The skin is chosen before the animation starts, so the first frame already shows it.
    if (!skin.empty()) {
        skeleton->setSkin(skin);
    }
    std::string animation = pl::jsonString(json, "Animation");
    // Playing and looping are the defaults when the keys are absent, but without an animation name
    // nothing starts.
    if (Json_getBool(json, "AutoPlay", true) && !animation.empty()) {
        skeleton->playAnimation(animation.c_str(), Json_getBool(json, "Loop", true), 0);
    }
    return node;
}

pl::Node* KXLayerJson2x::readJsonNodeOptionsBMFont(const rapidjson::Value& json, pl::Node* node) {
    auto* label = dynamic_cast<pl::Label*>(node);
    if (!label) {
        return node;
    }
    // The font goes in before the text, so the string is laid out with the right glyphs.
    label->setBMFontFilePath(parseJsonFilePath(json, "LabelBMFontFile_CNB"), pl::Vec2::ZERO);
    if (pl::jsonHasString(json, "LabelText")) {
        label->setString(pl::jsonString(json, "LabelText"));
    }
    return node;
}

pl::Node* KXLayerJson2x::readJsonNodeOptionsScrollLayer(const rapidjson::Value& json,
                                                        const char* name, int type) {
    // The last argument asks for a horizontal list, hence the negation. It is decided here because
    // the direction is a creation argument.
    pl::Node* node =
        createJsonNodeByType(name, type, nullptr, nullptr, !isVerticalList(json, type));
    auto* list = dynamic_cast<KXScrollLayer*>(node);
    if (!list) {
        return node;
    }
    readJsonNodeOptionsLayer(json, list);
    // Must follow the layer reader, which is what puts the backgrounds under the protected node.
    // Without a protected node there is no background to lock.
    if (list->hasProtectedNode()) {
        list->lockLayerJsonBackground();
    }
    list->setPageMode(type == JsonNodePageView);
    return list;
}

pl::Node* KXLayerJson2x::readJsonNodeOptionsParticle(const rapidjson::Value& json,
                                                     const char* name) {
    // An empty path gives a null node, so the particle system and its children are left out of the
    // layout.
    std::string file = parseJsonFilePath(json, "FileData");
    pl::Node* node = createJsonNodeByType(name, JsonNodeParticle, file.c_str(), nullptr, false);
    if (auto* system = dynamic_cast<pl::ParticleSystem*>(node)) {
        system->setBlendFunc(parseJsonBlendFunc(json, "BlendFunc"));
    }
    return node;
}

pl::Node* KXLayerJson2x::readJsonNodeOptionsLayerJson(const rapidjson::Value& json,
                                                      pl::Node* node) {
    std::string file = parseJsonFilePath(json, "FileData");
    auto* nested = dynamic_cast<KXLayerJson2x*>(node);
    if (nested && !file.empty()) {
        // The nested root's own options are applied to this same node first.
        // readJsonNodeOptionsGeneral then writes the outer file's name, tag, position and scale
        // over them.
        nested->initFromJsonFile(file.c_str());
    }
    return node;
}

pl::Node* KXLayerJson2x::readJsonNodeOptionsTMXTiledMap(const rapidjson::Value& json,
                                                        const char* name) {
    std::string file = parseJsonFilePath(json, "FileData");
    return createJsonNodeByType(name, JsonNodeTMXTiledMap, file.c_str(), nullptr, false);
}

// --- Playing

KXActionTimeline* KXLayerJson2x::startCopy(bool stopOthers) {
    // Callers must have checked that the timeline exists. With `stopOthers` the running copies go
    // first, then the node actions that the timeline reaches.
    if (stopOthers) {
        stopAllAnimation();
        actionTimeline->stopAllNodeAction(this);
    }
    KXActionTimeline* copy = actionTimeline->clone();
    // The tag is set on the clone as well, since stopAllAnimation and rememberCopyTarget find
    // running copies by it.
    copy->setTag(TIMELINE_ACTION_TAG);
    return copy;
}

// Starts the copy on the target, or on this layout when there is none. Callers choose the frames
// afterwards, so `beforePlay` sees a copy that is attached to its node but has not yet been told
// what to play.
void KXLayerJson2x::runCopy(KXActionTimeline* copy, pl::Node* target,
                            const BeforePlay& beforePlay) {
    if (target) {
        copy->setAnimationTarget(target);
        target->runAction(copy);
        // The layout's own actions are stopped directly by stopAllAnimation, and a retained
        // reference to itself would keep it from being destroyed.
        if (target != this) {
            rememberCopyTarget(target);
        }
    } else {
        runAction(copy);
    }
    if (beforePlay) {
        beforePlay(copy);
    }
}

// Plays from frame 0 to the end of the whole timeline. The returned copy belongs to the node that
// runs it; null means the layout has no timeline.
KXActionTimeline* KXLayerJson2x::playAllAnimation(bool stopOthers, bool loop, pl::Node* target,
                                                  const BeforePlay& beforePlay) {
    if (!actionTimeline) {
        return nullptr;
    }
    KXActionTimeline* copy = startCopy(stopOthers);
    runCopy(copy, target, beforePlay);
    copy->gotoFrameAndPlay(0, copy->getDuration(), loop);
    return copy;
}

KXActionTimeline* KXLayerJson2x::playAnimation(const char* name, bool stopOthers, bool loop,
                                               pl::Node* target, const BeforePlay& beforePlay) {
    // No name means the whole timeline, from the first frame to the last.
    if (!name || !*name) {
        return playAllAnimation(stopOthers, loop, target, BeforePlay());
    }
    if (!actionTimeline) {
        return nullptr;
    }
    KXActionTimeline* copy = startCopy(stopOthers);
    runCopy(copy, target, beforePlay);
    copy->play(name, loop);
    return copy;
}

// Plays a copy reduced to the named animation. It differs from playAnimationFramesOnly just in the
// flag passed to removeOtherAnimationTimeline.
KXActionTimeline* KXLayerJson2x::playAnimationOnly(const char* name, bool stopOthers, bool loop,
                                                   pl::Node* target, const BeforePlay& beforePlay) {
    return playAnimationFramesOnly(name, stopOthers, loop, target, beforePlay, false);
}

KXActionTimeline* KXLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthers,
                                                         bool loop, pl::Node* target,
                                                         const BeforePlay& beforePlay) {
    return playAnimationFramesOnly(name, stopOthers, loop, target, beforePlay, true);
}

KXActionTimeline* KXLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthers,
                                                         bool loop, pl::Node* target,
                                                         const BeforePlay& beforePlay,
                                                         bool framesOnly) {
    if (!actionTimeline || !name) {
        return nullptr;
    }
    KXActionTimeline* copy = startCopy(stopOthers);
    // Only the clone is trimmed. The template keeps all its animations for later plays.
    copy->removeOtherAnimationTimeline(name, framesOnly);
    runCopy(copy, target, beforePlay);
    copy->play(name, loop);
    return copy;
}

// Plays on a target with position frames taken relative to it. A target is required, and a missing
// name plays the whole timeline.
KXActionTimeline* KXLayerJson2x::playAnimationRelative(pl::Node* target, const char* name,
                                                       bool stopOthers, bool loop,
                                                       const BeforePlay& beforePlay) {
    if (!actionTimeline || !target) {
        return nullptr;
    }
    // Does not go through startCopy: this stops every action on the target, whatever its tag, and
    // leaves copies running elsewhere alone.
    if (stopOthers) {
        target->stopAllActions();
    }
    KXActionTimeline* copy = actionTimeline->clone();
    copy->setTag(TIMELINE_ACTION_TAG);
    bool named = name && *name;
    if (named) {
        copy->removeOtherAnimationTimeline(name, true);
    }
    // Has to be set before the copy runs, so that no position frame is applied as an absolute one.
    copy->setPositionFrameRelative(target);
    runCopy(copy, target, beforePlay);
    if (named) {
        copy->play(name, loop);
    } else {
        copy->gotoFrameAndPlay(0, copy->getDuration(), loop);
    }
    return copy;
}

// Keeps one reference per foreign target for as long as a copy may run there. Finished targets are
// swept out on the way: with A finished and B running, a play on C releases A and leaves B and C.
// Call it after runAction, so that the new target already carries its copy and is not swept
// itself.
void KXLayerJson2x::rememberCopyTarget(pl::Node* target) {
    auto idle = [](pl::Node* node) {
        if (node->getActionByTag(TIMELINE_ACTION_TAG)) {
            return false;
        }
        // The release sits inside the predicate, which is sound because remove_if calls it exactly
        // once per element.
        node->release();
        return true;
    };
    copyTargets.erase(std::remove_if(copyTargets.begin(), copyTargets.end(), idle),
                      copyTargets.end());
    // A target played on twice is listed once, which keeps retains and releases balanced.
    if (std::find(copyTargets.begin(), copyTargets.end(), target) == copyTargets.end()) {
        target->retain();
        copyTargets.push_back(target);
    }
}

void KXLayerJson2x::releaseCopyTargets() {
    std::vector<pl::Node*> targets;
    // The list is emptied before the first release. A release can destroy a node, and code that
    // runs as a result then finds an empty list and cannot release a target twice.
    targets.swap(copyTargets);
    for (pl::Node* target : targets) {
        target->release();
    }
}

// Stops copies on this layout and on the remembered targets. The references go last, since they
// are what keeps the targets alive during the loop.
void KXLayerJson2x::stopAllAnimation() {
    stopAllActionsByTag(TIMELINE_ACTION_TAG);
    for (pl::Node* target : copyTargets) {
        target->stopAllActionsByTag(TIMELINE_ACTION_TAG);
    }
    releaseCopyTargets();
}

void KXLayerJson2x::cleanup() {
    // The destructor alone would not be enough: if a target in turn held this layout, the two
    // would keep each other alive and the destructor would never run.
    releaseCopyTargets();
    KXLayerJson::cleanup();
}

float KXLayerJson2x::getAnimationDuration(const char* name) {
    return actionTimeline ? actionTimeline->getAnimationDuration(name) : 0;
}

// --- Preload walkers

void KXLayerJson2x::parseJsonPreloadRoot(PreloadJsonResourceInfo* info,
                                         const rapidjson::Value& root) {
    // Same path through the file as in initFromJson, but a missing part ends the walk quietly
    // instead of logging an error.
    const rapidjson::Value* outer = root.IsObject() ? pl::jsonObject(root, "Content") : nullptr;
    const rapidjson::Value* content = outer ? pl::jsonObject(*outer, "Content") : nullptr;
    if (!content) {
        return;
    }
    if (const rapidjson::Value* object = pl::jsonObject(*content, "ObjectData")) {
        parseJsonPreloadNode(info, *object);
    }
    const rapidjson::Value* animation = pl::jsonObject(*content, "Animation");
    const rapidjson::Value* timelines =
        animation ? pl::jsonArray(*animation, "Timelines") : nullptr;
    // Pictures that appear only in animation frames are not in the node tree, so the timelines are
    // searched as well.
    if (timelines) {
        parseJsonPreloadNodeAnimations(info, *timelines);
    }
}

void KXLayerJson2x::parseJsonPreloadNodeFilePath(PreloadJsonResourceInfo* info,
                                                 const rapidjson::Value& json, const char* key) {
    std::string path = parseJsonFilePath(json, key);
    // A node without a picture has an empty path, which must not enter the list as an image to
    // load.
    if (!path.empty()) {
        info->addImage(path);
    }
}

void KXLayerJson2x::parseJsonPreloadNode(PreloadJsonResourceInfo* info,
                                         const rapidjson::Value& json) {
    int type = getJsonNodeType(json);
    bool placeholder =
        Json_getBool(json, "EditorOnly", false) || Json_getBool(json, "LayoutOnly", false);
    // The sprite and spine readers load nothing for these placeholders, so there is nothing of
    // their own to preload.
    if ((type == JsonNodeSprite || type == JsonNodeSpine) && placeholder) {
        return;
    }
    switch (type) {
    case JsonNodeLayer:
    case JsonNodeSprite:
    case JsonNodeImageView:
        // For layers this key holds the background picture, so the three kinds can share one case.
        parseJsonPreloadNodeFilePath(info, json, "FileData");
        break;
    case JsonNodeButton:
        parseJsonPreloadNodeFilePath(info, json, "NormalFileData");
        parseJsonPreloadNodeFilePath(info, json, "PressedFileData");
        parseJsonPreloadNodeFilePath(info, json, "DisabledFileData");
        break;
    case JsonNodeSpine: {
        std::string skeleton = parseJsonFilePath(json, "JsonFile");
        if (!skeleton.empty()) {
            std::string atlas = KXUtils::replace(skeleton.c_str(), ".json", ".atlas");
            // A skeleton's pictures are named in its atlas, so that file is parsed for them. The
            // pair is also recorded, with the skeleton path as the key.
            KXLayerJsonPreload::parseAtlasFile(atlas.c_str(), info);
            info->skeletons[skeleton] = atlas;
        }
        break;
    }
    case JsonNodeBMFont: {
        std::string font = parseJsonFilePath(json, "LabelBMFontFile_CNB");
        if (!font.empty()) {
            // Assumes a single picture beside the font file under the same name: title.fnt gives
            // title.png.
            info->addImage(KXUtils::replace(font.c_str(), ".fnt", ".png"));
        }
        break;
    }
    case JsonNodeLayerJson: {
        std::string file = parseJsonFilePath(json, "FileData");
        if (!file.empty()) {
            // A nested layout is only noted here and not opened, so this walk stays within one
            // file.
            info->layoutFiles.insert(file);
        }
        break;
    }
    default:
        // Other kinds add nothing themselves, but their children are still walked below.
        break;
    }
    if (const rapidjson::Value* children = pl::jsonArray(json, "Children")) {
        for (const rapidjson::Value& child : children->GetArray()) {
            parseJsonPreloadNode(info, child);
        }
    }
}

void KXLayerJson2x::parseJsonPreloadNodeAnimations(PreloadJsonResourceInfo* info,
                                                   const rapidjson::Value& timelines) {
    for (const rapidjson::Value& timeline : timelines.GetArray()) {
        // Only timelines that animate "FileData" swap pictures. Those for other properties name no
        // files and are skipped.
        if (!timeline.IsObject() || pl::jsonString(timeline, "Property") != "FileData") {
            continue;
        }
        const rapidjson::Value* frames = pl::jsonArray(timeline, "Frames");
        if (!frames) {
            continue;
        }
        for (const rapidjson::Value& frame : frames->GetArray()) {
            // The type check comes first because reading a member of a value that is no object is
            // an error in RapidJSON.
            if (frame.IsObject()) {
                parseJsonPreloadNodeFilePath(info, frame, "TextureFile");
            }
        }
    }
}
