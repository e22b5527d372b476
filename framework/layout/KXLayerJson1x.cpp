/*
 * Builds a node tree from a layout file of the older generation and plays the action lists stored
 * in it. Reading goes top down: a widget's node is made by its kind, takes its options, enters the
 * name table, and then its children are read and added to it. The action lists are read after the
 * tree, because they find their nodes through the name table and work out positions from the
 * nodes' parents. Playing runs clones of the stored actions, which are found again on their nodes
 * by tag. The preload walkers go over the same JSON without making nodes and gather the files that
 * reading it will need.
 */
#include "framework/layout/KXLayerJson1x.h"

#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"

#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Easing.h"
#include "platform/render/Label.h"
#include "platform/render/SpriteFrame.h"
#include "platform/skeleton/JsonLookup.h"

#include <cstdint>
#include <map>

namespace {

const char* const TAG = "KXUtils";
// The highest "tweenType" that gets an easing curve; numbers outside 1 to 27 play without one.
constexpr int TWEEN_TYPE_COUNT = 27;

// Keeps the lowest eight bits, so a number out of range wraps and is not clamped: 300 gives 44 and
// -1 gives 255.
std::uint8_t low8(int value) {
    return static_cast<std::uint8_t>(value & 0xff);
}

// Each channel falls back to 255 on its own, so options without colour members give white.
pl::Color3B optionsColor(const rapidjson::Value& options, const char* r, const char* g,
                         const char* b) {
    return pl::Color3B(low8(pl::jsonInt(options, r, 255)), low8(pl::jsonInt(options, g, 255)),
                       low8(pl::jsonInt(options, b, 255)));
}

pl::Color3B optionsColor(const rapidjson::Value& options) {
    return optionsColor(options, "colorR", "colorG", "colorB");
}

// The type is tested first because the items of a "children" array may be any JSON value.
const rapidjson::Value* optionsOf(const rapidjson::Value& widget) {
    return widget.IsObject() ? pl::jsonObject(widget, "options") : nullptr;
}

// The kinds whose node is made in readKindOptions, once the direction in the options is known.
bool isList(int type) {
    return type == JsonNodeScrollView || type == JsonNodeListView || type == JsonNodePageView;
}

// A layout's sprite sheets: "textures" and "texturesPng" of one positive length.
bool hasSpriteSheets(const rapidjson::Value& root) {
    const rapidjson::Value* textures = pl::jsonArray(root, "textures");
    const rapidjson::Value* images = pl::jsonArray(root, "texturesPng");
    // Equal lengths let loadSpriteSheets index both arrays with one counter. With two textures and
    // one image the layout counts as having no sheets, and the image paths of its widgets are
    // loaded as files.
    return textures && images && textures->Size() > 0 && textures->Size() == images->Size();
}

// An entry that is not a string gives an empty one, so the pairing by index stays intact. `i` must
// be below the array's size, which rapidjson checks only by assertion.
std::string stringAt(const rapidjson::Value& array, rapidjson::SizeType i) {
    return array[i].IsString() ? array[i].GetString() : std::string();
}

// The property JSON a skeleton widget carries as a string; null when it is not a JSON object.
JsonDocument customProperty(const rapidjson::Value& options) {
    // The text is a JSON document inside a JSON string, so it needs a parse of its own. Values
    // read from it live as long as the returned document.
    std::string text = pl::jsonString(options, "customProperty");
    auto document = std::make_unique<rapidjson::Document>();
    std::string error;
    if (text.empty() || !pl::jsonParse(*document, text, error) || !document->IsObject()) {
        return nullptr;
    }
    return document;
}

// Both files are required. The reader and the preload walker share this test, so they agree on
// which skeleton widgets can be loaded.
bool hasSkeletonFiles(const rapidjson::Value& property) {
    return pl::jsonHasString(property, "JsonFile") && pl::jsonHasString(property, "AtlasFile");
}

} // namespace

// --- Action lists

KXJsonAnimation::~KXJsonAnimation() {
    // `nodes` and `actions` run in parallel: add() pushes to both, so one index serves both and
    // each release matches one retain.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->release();
        actions[i]->release();
    }
}

// The references keep a list playable and stoppable after one of its nodes has left the tree.
// Neither argument may be null.
void KXJsonAnimation::add(pl::Node* node, pl::Action* action) {
    node->retain();
    action->retain();
    nodes.push_back(node);
    actions.push_back(action);
}

void KXJsonAnimation::play(bool stopOthers) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        pl::Node* node = nodes[i];
        // With `stopOthers` everything running on the node ends. Otherwise only actions with this
        // entry's tag end, so playing a list again restarts it and does not run a second copy
        // beside the first.
        if (stopOthers) {
            node->stopAllActions();
        } else {
            node->stopAllActionsByTag(actions[i]->getTag());
        }
        // The stored action stays a template and a clone runs in its place, which lets the list be
        // played any number of times. The tag is put on the clone because stop() and isPlaying()
        // look for it there.
        pl::Action* copy = actions[i]->clone();
        if (copy) {
            copy->setTag(actions[i]->getTag());
            node->runAction(copy);
        }
    }
}

void KXJsonAnimation::stop() {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->stopAllActionsByTag(actions[i]->getTag());
    }
}

// True while at least one node still runs an action with its entry's tag; shorter tracks may have
// ended by then. A list without entries is never playing.
bool KXJsonAnimation::isPlaying() const {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->getActionByTag(actions[i]->getTag())) {
            return true;
        }
    }
    return false;
}

// --- Creation

KXLayerJson1x* KXLayerJson1x::create(const char* file) {
    auto* layout = new KXLayerJson1x();
    return static_cast<KXLayerJson1x*>(finishCreate(layout, layout->initFromJsonFile(file)));
}

KXLayerJson1x::~KXLayerJson1x() = default;

bool KXLayerJson1x::initFromJsonFile(const char* file) {
    JsonDocument root = readJsonFromFile(file);
    // The document is freed on return, so the reading code copies text out of it and keeps no
    // pointers into it.
    return root && initFromJson(*root, file);
}

int KXLayerJson1x::getJsonNodeType(const rapidjson::Value& json) {
    // The class names do not line up with the enum's names: "ImageView" is read as a sprite, not
    // as JsonNodeImageView, and "Panel" as a layer. Names must match exactly; others give
    // JsonNodeUnknown, and the widget is then skipped with its subtree.
    static const std::map<std::string, int> kinds = {
        {"Panel", JsonNodeLayer},           {"ImageView", JsonNodeSprite},
        {"Button", JsonNodeButton},         {"Label", JsonNodeLabel},
        {"OVSpineView", JsonNodeSpine},     {"LabelBMFont", JsonNodeBMFont},
        {"ScrollView", JsonNodeScrollView}, {"ListView", JsonNodeListView},
        {"PageView", JsonNodePageView},
    };
    if (!json.IsObject()) {
        return JsonNodeUnknown;
    }
    auto found = kinds.find(pl::jsonString(json, "classname"));
    return found == kinds.end() ? JsonNodeUnknown : found->second;
}

// Files are named one level down: for "normalData": {"path": "a.png"} the key "normalData" gives
// "a.png". Callers take an empty result as no file given.
std::string KXLayerJson1x::getJsonOptionsPath(const rapidjson::Value& options, const char* key) {
    const rapidjson::Value* member = options.IsObject() ? pl::jsonObject(options, key) : nullptr;
    return member ? pl::jsonString(*member, "path") : std::string();
}

pl::Node* KXLayerJson1x::createJsonNodeByType(const char* name, int type, const char* file1,
                                              const char* file2, bool horizontal) {
    // Turning cascading on here covers every node the reader creates, so a panel's opacity and
    // colour also reach the widgets inside it.
    return cascading(KXLayerJson::createJsonNodeByType(name, type, file1, file2, horizontal));
}

bool KXLayerJson1x::initFromJson(const rapidjson::Value& root, const char* file) {
    if (!KXLayer::init() || !KXLayerJson::initFromJson(root, file)) {
        return false;
    }
    // A layout can be read again with another file: the old lists drop their references to the old
    // nodes, and `useSpriteFrames` must be reset here because loadSpriteSheets only ever sets it
    // to true.
    animations.clear();
    useSpriteFrames = false;
    const rapidjson::Value* tree = root.IsObject() ? pl::jsonObject(root, "widgetTree") : nullptr;
    const rapidjson::Value* options = tree ? optionsOf(*tree) : nullptr;
    if (!options) {
        pl::logPrint(pl::LOG_ERROR, TAG, "layout %s has no widget tree with options",
                     file ? file : "");
        return false;
    }
    // The kind comes from the options, not from the widget around them. An unknown kind passes
    // this check but gets null from readKindOptions, so in the end only a "Panel" root is read.
    if (!acceptsRootKind(getJsonNodeType(*options))) {
        return false;
    }
    // The sheets must be in the frame cache before the tree is read, since sprites then look up
    // their images by frame name.
    loadSpriteSheets(root, file);
    if (!readJsonNode(*tree, this)) {
        return false;
    }
    // Optional: a layout without this member still loads, with no lists to play.
    if (const rapidjson::Value* animation = pl::jsonObject(root, "animation")) {
        readAllJsonAnimation(*animation);
    }
    return true;
}

void KXLayerJson1x::loadSpriteSheets(const rapidjson::Value& root, const char* file) {
    if (!hasSpriteSheets(root)) {
        return;
    }
    useSpriteFrames = true;
    // Sheet names are relative to the layout file's folder, while widget paths are used as
    // written. The parts are joined without a separator, so the folder has to end in one.
    std::string folder = KXUtils::getFilePath(file);
    const rapidjson::Value& textures = *pl::jsonArray(root, "textures");
    const rapidjson::Value& images = *pl::jsonArray(root, "texturesPng");
    for (rapidjson::SizeType i = 0; i < textures.Size(); ++i) {
        pl::SpriteFrameCache::getInstance().addSpriteFramesWithFile(folder + stringAt(textures, i),
                                                                    folder + stringAt(images, i));
    }
}

// --- The widget tree

pl::Node* KXLayerJson1x::readJsonNode(const rapidjson::Value& widget, pl::Node* node) {
    // `node` is null on entry for skeletons and lists, whose node is made while their options are
    // read; the returned node is therefore the one to use. Null means the widget is dropped
    // together with its children, which have not been read at that point.
    const rapidjson::Value* options = optionsOf(widget);
    int type = JsonNodeUnknown;
    node = options ? readJsonNodeOptions(*options, node, &type) : nullptr;
    if (!node) {
        return nullptr;
    }
    addChildren(widget, node);
    // Waits for the children, because the alignment moves the items already in the list. Direction
    // 1 is vertical; scroll views and page views are left as they are.
    if (type == JsonNodeListView && pl::jsonInt(*options, "direction", 2) == 1) {
        alignVerticalList(node);
    }
    return node;
}

void KXLayerJson1x::addChildren(const rapidjson::Value& widget, pl::Node* node) {
    const rapidjson::Value* children = pl::jsonArray(widget, "children");
    if (!children) {
        return;
    }
    // The file measures a child's position from its parent's anchor point. For a parent of 200 by
    // 100 with anchor (0.5, 0.5) the origin is (100, 50), and a child at (10, -20) ends at (110,
    // 30). The parent's size and anchor must be set before this, which readJsonNodeOptions has
    // done.
    pl::Vec2 origin = node->getAnchorPointInPoints();
    for (const rapidjson::Value& item : children->GetArray()) {
        pl::Node* child = createAndReadJsonNode(item);
        // A widget that cannot be read costs only its own subtree; its siblings are still added.
        if (!child) {
            continue;
        }
        node->addChild(child, child->getLocalZOrder());
        child->setPosition(child->getPosition() + origin);
        // readCommonOptions saved the position before the shift, so it has to be saved once more.
        if (KXBase* base = KXBase::convertToKXBase(child)) {
            base->saveCurrentPosition();
        }
        initListItems(child);
    }
}

pl::Node* KXLayerJson1x::createAndReadJsonNode(const rapidjson::Value& widget) {
    int type = getJsonNodeType(widget);
    const rapidjson::Value* options = optionsOf(widget);
    if (type == JsonNodeUnknown || !options) {
        return nullptr;
    }
    // The widget's kind decides creation and options: options of another kind are refused.
    if (getJsonNodeType(*options) != type) {
        pl::logPrint(pl::LOG_WARN, TAG, "layout %s: widget %s has options of another kind",
                     getJsonFileName().c_str(), pl::jsonString(*options, "name").c_str());
        return nullptr;
    }
    std::string name = pl::jsonString(*options, "name");
    pl::Node* node = nullptr;
    // Skeletons need their file names and lists their direction to be created, and both are in the
    // options, so readKindOptions makes those nodes.
    if (type != JsonNodeSpine && !isList(type)) {
        node = createJsonNodeByType(name.c_str(), type, nullptr, nullptr, false);
        if (!node) {
            return nullptr;
        }
    }
    pl::Node* result = readJsonNode(widget, node);
    if (result) {
        readJsonNodeCompleted(name.c_str(), result);
    }
    return result;
}

// Kind options come first because they may create the node that the common options are then set
// on. The table entry is made before the children are read, which puts a parent ahead of its
// descendants in the table.
pl::Node* KXLayerJson1x::readJsonNodeOptions(const rapidjson::Value& options, pl::Node* node,
                                             int* type) {
    *type = getJsonNodeType(options);
    node = readKindOptions(options, node, *type);
    if (!node) {
        return nullptr;
    }
    readCommonOptions(options, node, *type);
    // The root is the layout itself and stays out of its own table: the table holds a reference on
    // each node, so an entry for itself would keep the layout from ever being freed.
    if (node != this) {
        std::string name = pl::jsonString(options, "name");
        addSubNode(name.c_str(), node);
        node->setName(name);
    }
    return node;
}

// Returns the node passed in, a new one for skeletons and lists, or null for a kind it does not
// read. For the other kinds `node` must not be null; createAndReadJsonNode ensures that by
// refusing options whose kind differs from the widget's.
pl::Node* KXLayerJson1x::readKindOptions(const rapidjson::Value& options, pl::Node* node,
                                         int type) {
    std::string name = pl::jsonString(options, "name");
    pl::Size size(pl::jsonFloat(options, "width"), pl::jsonFloat(options, "height"));
    switch (type) {
    case JsonNodeLayer:
        node->setContentSize(size);
        if (auto* layer = dynamic_cast<KXLayer*>(node);
            layer && Json_getBool(options, "clipAble", false)) {
            layer->setClipArea(pl::Rect(0, 0, size.width, size.height), false);
        }
        return node;
    case JsonNodeSprite:
    case JsonNodeButton:
        readImageOptions(options, node, type);
        return node;
    case JsonNodeLabel:
        readLabelOptions(options, node);
        return node;
    case JsonNodeSpine:
        return readSpineOptions(options, name.c_str());
    case JsonNodeBMFont:
        readBMFontOptions(options, node);
        return node;
    case JsonNodeScrollView:
    case JsonNodeListView:
    case JsonNodePageView: {
        // Only direction 1 makes a vertical list; any other number, and a missing member read as
        // 2, makes a horizontal one.
        pl::Node* node = createJsonNodeByType(name.c_str(), type, nullptr, nullptr,
                                              pl::jsonInt(options, "direction", 2) != 1);
        auto* list = dynamic_cast<KXScrollLayer*>(node);
        if (list) {
            list->setContentSize(size);
            // Lists keep their clip flag under "editorClipAble", panels under "clipAble".
            if (Json_getBool(options, "editorClipAble", false)) {
                list->setClipArea(pl::Rect(), false);
            }
            list->setPageMode(type == JsonNodePageView);
        }
        return node;
    }
    default:
        return nullptr;
    }
}

void KXLayerJson1x::readImageOptions(const rapidjson::Value& options, pl::Node* node, int type) {
    auto* sprite = dynamic_cast<KXSprite*>(node);
    if (!sprite) {
        return;
    }
    const char* imageKey = type == JsonNodeButton ? "normalData" : "fileNameData";
    std::string path = getJsonOptionsPath(options, imageKey);
    if (!path.empty()) {
        // With sprite sheets the path is the name of a frame in the cache, otherwise an image
        // file. An empty path leaves the sprite as it was created.
        if (useSpriteFrames) {
            sprite->initWithSpriteFrameName(path.c_str());
        } else {
            sprite->initWithFile(path.c_str(), true);
        }
    }
    if (type == JsonNodeButton) {
        readButtonOptions(options, node);
    }
    sprite->setColor(optionsColor(options));
    sprite->setOpacity(low8(pl::jsonInt(options, "opacity", 255)));
    sprite->setFlippedX(Json_getBool(options, "flipX", false));
    sprite->setFlippedY(Json_getBool(options, "flipY", false));
    // "ignoreSize" counts as true when absent, so the image decides the size unless the file says
    // false. The file's size is set last, so that none of the image calls above can override it.
    if (!Json_getBool(options, "ignoreSize", true)) {
        sprite->setContentSize(
            pl::Size(pl::jsonFloat(options, "width"), pl::jsonFloat(options, "height")));
    }
}

void KXLayerJson1x::readButtonOptions(const rapidjson::Value& options, pl::Node* node) {
    auto* button = dynamic_cast<KXButton*>(node);
    if (!button) {
        return;
    }
    std::string normal = getJsonOptionsPath(options, "normalData");
    if (!normal.empty()) {
        button->setNormalFileName(normal.c_str());
    }
    // The member decides here, not its path: "pressedData" without a path still passes an empty
    // name on and still calls noClickMoveEffect. The normal and disabled images are set only when
    // their path is not empty.
    if (pl::jsonObject(options, "pressedData")) {
        button->setSelectedFileName(getJsonOptionsPath(options, "pressedData").c_str());
        button->noClickMoveEffect();
    }
    std::string disabled = getJsonOptionsPath(options, "disabledData");
    if (!disabled.empty()) {
        button->setDisabledFileName(disabled.c_str());
    }
    // A title needs both its text and a font file; unlike a label, a button does not fall back to
    // the system font. Its colour has members of its own, apart from the tint in "colorR" and the
    // rest.
    if (pl::jsonHasString(options, "text") && pl::jsonHasString(options, "fontName")) {
        button->setTitle(pl::jsonString(options, "text").c_str(),
                         pl::jsonString(options, "fontName").c_str(),
                         pl::jsonFloat(options, "fontSize", 20),
                         optionsColor(options, "textColorR", "textColorG", "textColorB"));
    }
}

void KXLayerJson1x::readLabelOptions(const rapidjson::Value& options, pl::Node* node) {
    auto* label = dynamic_cast<pl::Label*>(node);
    if (!label) {
        return;
    }
    float areaWidth = pl::jsonFloat(options, "areaWidth");
    float areaHeight = pl::jsonFloat(options, "areaHeight");
    // A fixed text area needs both sides: 200 by 0 leaves the label's dimensions untouched.
    // Fractions are cut off, so 120.7 becomes 120.
    if (areaWidth != 0 && areaHeight != 0) {
        label->setDimensions(static_cast<float>(static_cast<int>(areaWidth)),
                             static_cast<float>(static_cast<int>(areaHeight)));
    }
    pl::Color3B color = optionsColor(options);
    // The colour goes in fully opaque, as the opacity is set separately on the node.
    label->setTextColor(pl::Color4B(color.r, color.g, color.b, 255));
    label->setOpacity(low8(pl::jsonInt(options, "opacity", 255)));
    auto fontSize = static_cast<float>(static_cast<int>(pl::jsonFloat(options, "fontSize", 20)));
    static const pl::TextHAlignment h[] = {pl::TextHAlignment::LEFT, pl::TextHAlignment::CENTER,
                                           pl::TextHAlignment::RIGHT};
    static const pl::TextVAlignment v[] = {pl::TextVAlignment::TOP, pl::TextVAlignment::CENTER,
                                           pl::TextVAlignment::BOTTOM};
    int hAlignment = pl::jsonInt(options, "hAlignment", 1);
    int vAlignment = pl::jsonInt(options, "vAlignment", 1);
    // Any value outside 0 to 2 would index past the tables, so it becomes 1, the centre.
    label->setAlignment(h[hAlignment >= 0 && hAlignment <= 2 ? hAlignment : 1],
                        v[vAlignment >= 0 && vAlignment <= 2 ? vAlignment : 1]);
    if (pl::jsonHasString(options, "text")) {
        label->setString(pl::jsonString(options, "text"));
    }
    // Without a font file the size goes to the system font: a TrueType set-up needs a file.
    std::string font = pl::jsonString(options, "fontName");
    if (font.empty()) {
        label->setSystemFontSize(fontSize);
        return;
    }
    // Starting from the label's present configuration keeps its settings other than file and size.
    pl::TTFConfig config = label->getTTFConfig();
    config.fontFilePath = font;
    config.fontSize = fontSize;
    label->setTTFConfig(config);
}

pl::Node* KXLayerJson1x::readSpineOptions(const rapidjson::Value& options, const char* name) {
    JsonDocument property = customProperty(options);
    // Without a readable property object that names both files there is no node, and the widget is
    // skipped along with its children.
    if (!property || !hasSkeletonFiles(*property)) {
        return nullptr;
    }
    std::string jsonFile = pl::jsonString(*property, "JsonFile");
    std::string atlasFile = pl::jsonString(*property, "AtlasFile");
    pl::Node* node =
        createJsonNodeByType(name, JsonNodeSpine, jsonFile.c_str(), atlasFile.c_str(), false);
    auto* skeleton = dynamic_cast<KXSkeletonAnimation*>(node);
    if (!skeleton) {
        return nullptr;
    }
    if (pl::jsonHasString(*property, "Skin")) {
        skeleton->setSkin(pl::jsonString(*property, "Skin"));
    }
    if (pl::jsonHasString(*property, "Animation")) {
        skeleton->playAnimation(pl::jsonString(*property, "Animation").c_str(),
                                Json_getBool(*property, "AniLoop", false), 0);
    }
    return node;
}

void KXLayerJson1x::readBMFontOptions(const rapidjson::Value& options, pl::Node* node) {
    auto* label = dynamic_cast<pl::Label*>(node);
    if (!label) {
        return;
    }
    label->setColor(optionsColor(options));
    label->setOpacity(low8(pl::jsonInt(options, "opacity", 255)));
    // The font file is under "fileNameData", the member that holds the image in a sprite's
    // options.
    std::string font = getJsonOptionsPath(options, "fileNameData");
    if (!font.empty()) {
        label->setBMFontFilePath(font, pl::Vec2::ZERO);
    }
    if (pl::jsonHasString(options, "text")) {
        label->setString(pl::jsonString(options, "text"));
    }
    if (!Json_getBool(options, "ignoreSize", true)) {
        label->setContentSize(
            pl::Size(pl::jsonFloat(options, "width"), pl::jsonFloat(options, "height")));
    }
}

void KXLayerJson1x::readCommonOptions(const rapidjson::Value& options, pl::Node* node, int type) {
    node->setLocalZOrder(pl::jsonInt(options, "ZOrder", 0));
    // Still relative to the parent's anchor point; addChildren adds the parent's offset later. The
    // root is not shifted and takes x and y as they are.
    node->setPosition(pl::Vec2(pl::jsonFloat(options, "x"), pl::jsonFloat(options, "y")));
    node->setScaleX(pl::jsonFloat(options, "scaleX", 1));
    node->setScaleY(pl::jsonFloat(options, "scaleY", 1));
    node->setAnchorPoint(pl::Vec2(pl::jsonFloat(options, "anchorPointX", 0.5f),
                                  pl::jsonFloat(options, "anchorPointY", 0.5f)));
    node->setRotation(pl::jsonFloat(options, "rotation"));
    node->setTag(pl::jsonInt(options, "tag", 0));
    node->setVisible(Json_getBool(options, "visible", true));
    auto* skeleton = dynamic_cast<KXSkeletonAnimation*>(node);
    // A skeleton does not take the file's width and height as its content size; they become its
    // touch area, and only when "ignoreSize" is false.
    if (type == JsonNodeSpine && skeleton && !Json_getBool(options, "ignoreSize", true)) {
        skeleton->setTouchAbleSize(
            pl::Size(pl::jsonFloat(options, "width"), pl::jsonFloat(options, "height")));
    }
    // Runs last so that the saved state includes all the options set above.
    if (KXBase* base = KXBase::convertToKXBase(node)) {
        base->saveCurrentProperties();
    }
}

// --- Action lists

void KXLayerJson1x::readAllJsonAnimation(const rapidjson::Value& animation) {
    const rapidjson::Value* lists = pl::jsonArray(animation, "actionlist");
    if (!lists) {
        return;
    }
    for (const rapidjson::Value& list : lists->GetArray()) {
        if (list.IsObject()) {
            readJsonAnimation(list);
        }
    }
}

void KXLayerJson1x::readJsonAnimation(const rapidjson::Value& list) {
    const rapidjson::Value* nodes = pl::jsonArray(list, "actionnodelist");
    if (!pl::jsonHasString(list, "name") || !nodes || nodes->Empty()) {
        return;
    }
    auto animation = std::make_unique<KXJsonAnimation>();
    bool loop = Json_getBool(list, "loop", false);
    // Seconds per frame number: at the default of 0.1, frame 30 stands at 3 seconds.
    float unittime = pl::jsonFloat(list, "unittime", 0.1f);
    float maxDuration = 0;
    // An entry whose name is not in the table, or that has no usable frames, is left out while the
    // rest of the list is kept. Even a list left without actions is stored, with a duration of 0.
    for (const rapidjson::Value& actionNode : nodes->GetArray()) {
        pl::Node* node = actionNode.IsObject()
                             ? getSubNode(pl::jsonString(actionNode, "name").c_str())
                             : nullptr;
        pl::Action* action =
            node ? readJsonNodeAnimation(node, actionNode, loop, unittime, &maxDuration) : nullptr;
        if (action) {
            animation->add(node, action);
        }
    }
    animation->duration = maxDuration;
    animation->loop = loop;
    // A later list of the same name replaces the earlier one.
    animations[pl::jsonString(list, "name")] = std::move(animation);
}

// Turns absolute frame numbers into consecutive steps, each lasting from the previous frame to its
// own. Frames 0, 10 and 25 at 0.1 seconds give steps of 0, 1 and 1.5 seconds, and a track of 2.5.
// Frames are taken in file order and are not sorted.
pl::Action* KXLayerJson1x::readJsonNodeAnimation(pl::Node* node, const rapidjson::Value& actionNode,
                                                 bool loop, float unittime, float* maxDuration) {
    const rapidjson::Value* frames = pl::jsonArray(actionNode, "actionframelist");
    if (!frames || frames->Empty()) {
        return nullptr;
    }
    std::vector<pl::FiniteTimeAction*> steps;
    // Counting starts at 0, so a first frame 0 puts the node in place at once, while a first frame
    // 5 moves it there from where it stands over five units of time.
    int previous = 0;
    for (const rapidjson::Value& frame : frames->GetArray()) {
        if (!frame.IsObject()) {
            continue;
        }
        int id = pl::jsonInt(frame, "frameid", 0);
        pl::Action* step =
            readJsonNodeAnimationFrame(node, frame, static_cast<float>(id - previous) * unittime);
        if (auto* finite = dynamic_cast<pl::FiniteTimeAction*>(step)) {
            steps.push_back(finite);
        }
        previous = id;
    }
    if (steps.empty()) {
        return nullptr;
    }
    pl::Sequence* sequence = pl::Sequence::create(steps);
    pl::Action* action =
        loop ? static_cast<pl::Action*>(pl::RepeatForever::create(sequence)) : sequence;
    *maxDuration = std::max(*maxDuration, static_cast<float>(previous) * unittime);
    // The tag belongs on the outermost action, because that is the one the node runs and finds by
    // tag.
    action->setTag(pl::jsonInt(actionNode, "ActionTag", 0));
    return action;
}

pl::Action* KXLayerJson1x::readJsonNodeAnimationFrame(pl::Node* node, const rapidjson::Value& frame,
                                                      float seconds) {
    pl::Size size;
    pl::Vec2 anchor;
    // Adds the same anchor offset that addChildren gives the node, since MoveTo takes a position
    // in the parent's space. The offset is fixed when the file is read, so a parent resized later
    // does not change the track.
    if (const pl::Node* parent = node->getParent()) {
        size = parent->getContentSize();
        anchor = parent->getAnchorPoint();
    }
    pl::Vec2 position(pl::jsonFloat(frame, "positionx") + size.width * anchor.x,
                      pl::jsonFloat(frame, "positiony") + size.height * anchor.y);
    // The four changes run side by side towards absolute targets. A member missing from the frame
    // means its default, such as rotation 0, scale 1 or opacity 255, and not the previous frame's
    // value.
    pl::ActionInterval* spawn =
        pl::Spawn::create(pl::MoveTo::create(seconds, position),
                          pl::RotateTo::create(seconds, pl::jsonFloat(frame, "rotation")),
                          pl::ScaleTo::create(seconds, pl::jsonFloat(frame, "scalex", 1),
                                              pl::jsonFloat(frame, "scaley", 1)),
                          pl::FadeTo::create(seconds, low8(pl::jsonInt(frame, "opacity", 255))));
    int tween = pl::jsonInt(frame, "tweenType", 0);
    if (tween < 1 || tween > TWEEN_TYPE_COUNT) {
        return spawn;
    }
    return pl::ActionEase::create(spawn, pl::EaseCurve::forTweenType(tween));
}

// --- Playing

KXJsonAnimation* KXLayerJson1x::findAnimation(const char* name) const {
    // Null is tested first because a std::string key cannot be made from it. The list found stays
    // owned by the table and is gone once the layout is read again.
    auto found = name ? animations.find(name) : animations.end();
    return found == animations.end() ? nullptr : found->second.get();
}

// The unnamed parameters have no effect here: looping is fixed by the file, the actions run on the
// nodes they were read for, and the callback is not called. There is no timeline object to return,
// so the result is null.
KXActionTimeline* KXLayerJson1x::playAllAnimation(bool stopOthers, bool, pl::Node*,
                                                  const BeforePlay&) {
    for (const auto& entry : animations) {
        entry.second->play(stopOthers);
    }
    return nullptr;
}

// A null result says nothing about success: it is the same whether or not the name was found.
KXActionTimeline* KXLayerJson1x::playAnimation(const char* name, bool stopOthers, bool, pl::Node*,
                                               const BeforePlay&) {
    if (KXJsonAnimation* animation = findAnimation(name)) {
        animation->play(stopOthers);
    }
    return nullptr;
}

void KXLayerJson1x::stopAnimation(const char* name) {
    if (KXJsonAnimation* animation = findAnimation(name)) {
        animation->stop();
    }
}

// Stops by tag, so actions that other code runs on these nodes under other tags go on.
void KXLayerJson1x::stopAllAnimation() {
    for (const auto& entry : animations) {
        entry.second->stop();
    }
}

bool KXLayerJson1x::isAnimationLoop(const char* name) {
    KXJsonAnimation* animation = findAnimation(name);
    return animation && animation->loop;
}

bool KXLayerJson1x::isAnimationPlaying(const char* name) {
    KXJsonAnimation* animation = findAnimation(name);
    return animation && animation->isPlaying();
}

// The length of the longest track, for a looping list that of one pass; 0 when the name is
// unknown.
float KXLayerJson1x::getAnimationDuration(const char* name) {
    KXJsonAnimation* animation = findAnimation(name);
    return animation ? animation->duration : 0;
}

// --- Preload walkers

void KXLayerJson1x::parseJsonPreloadRoot(PreloadJsonResourceInfo* info,
                                         const rapidjson::Value& root) {
    bool sheets = hasSpriteSheets(root);
    if (sheets) {
        // Must build the same paths as loadSpriteSheets, or the images preloaded would not be the
        // ones asked for later.
        std::string folder = KXUtils::getFilePath(info->preloadInfo->jsonFile.c_str());
        const rapidjson::Value& images = *pl::jsonArray(root, "texturesPng");
        for (rapidjson::SizeType i = 0; i < images.Size(); ++i) {
            info->addImage(folder + stringAt(images, i));
        }
    }
    if (const rapidjson::Value* tree = pl::jsonObject(root, "widgetTree")) {
        parseJsonPreloadNode(*tree, info, sheets);
    }
}

void KXLayerJson1x::parseJsonPreloadNode(const rapidjson::Value& widget,
                                         PreloadJsonResourceInfo* info, bool spriteFrames) {
    int type = getJsonNodeType(widget);
    const rapidjson::Value* options = optionsOf(widget);
    // With sprite sheets the widget paths are frame names, not files, and the sheet images have
    // already been added by parseJsonPreloadRoot.
    if (options && !spriteFrames) {
        if (type == JsonNodeSprite) {
            info->addImage(getJsonOptionsPath(*options, "fileNameData"));
        } else if (type == JsonNodeBMFont) {
            // A bitmap font's texture is taken to lie beside it under the same name, so "a.fnt"
            // adds "a.png".
            info->addImage(KXUtils::replace(getJsonOptionsPath(*options, "fileNameData").c_str(),
                                            ".fnt", ".png"));
        } else if (type == JsonNodeButton) {
            for (const char* key : {"normalData", "pressedData", "disabledData"}) {
                info->addImage(getJsonOptionsPath(*options, key));
            }
        }
    }
    // Skeletons load from their own files even in a layout with sprite sheets, so this does not
    // depend on `spriteFrames`.
    if (options && type == JsonNodeSpine) {
        JsonDocument property = customProperty(*options);
        if (property && hasSkeletonFiles(*property)) {
            std::string atlas = pl::jsonString(*property, "AtlasFile");
            KXLayerJsonPreload::parseAtlasFile(atlas.c_str(), info);
            // Keyed by the skeleton file: widgets that share one make a single entry, and the
            // atlas read last stays.
            info->skeletons[pl::jsonString(*property, "JsonFile")] = atlas;
        }
    }
    // Children are walked even when the widget has no usable options, so the walk can gather files
    // under a widget that the reader itself would skip.
    if (const rapidjson::Value* children = pl::jsonArray(widget, "children")) {
        for (const rapidjson::Value& child : children->GetArray()) {
            parseJsonPreloadNode(child, info, spriteFrames);
        }
    }
}
