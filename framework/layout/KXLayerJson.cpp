/*
 * Holds what layout readers share: a table that finds nodes by name, a factory that makes a node
 * for each kind, and helpers for reading JSON. subKeys and subNodes are parallel, so an index
 * means the same entry in both, and each non-null node in the table is retained by it. The typed
 * getters go from name to index to node to cast, and give null when a step fails. Removing or
 * replacing a node also drops the entries of its descendants. A per-thread list of open files
 * keeps a layout from nesting itself.
 */
#include "framework/layout/KXLayerJson.h"

#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/skeleton/KXSkeletonDataCache.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/Label.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TiledMap.h"
#include "platform/skeleton/JsonLookup.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const TAG = "KXUtils";

template <typename T> T* castNode(pl::Node* node) {
    return dynamic_cast<T*>(node);
}

// Strict: a node is not its own descendant, so eraseEntriesUnder leaves the entry of the node it
// is given in place.
bool isDescendantOf(const pl::Node* node, const pl::Node* ancestor) {
    for (const pl::Node* up = node ? node->getParent() : nullptr; up; up = up->getParent()) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

// A stack with the innermost file last, pushed and popped by KXLayerJsonReadGuard.
thread_local std::vector<std::string> filesBeingRead;

} // namespace

KXLayerJson::~KXLayerJson() {
    for (pl::Node* node : subNodes) {
        // Entries may be null, as addSubNode accepts a name without a node.
        if (node) {
            node->release();
        }
    }
}

// --- Name table

int KXLayerJson::getSubNodeIndexByKey(const char* name) const {
    if (!name) {
        return -1;
    }
    // The first match wins, so of several entries with one name only the earliest can be reached
    // by it.
    for (std::size_t i = 0; i < subKeys.size(); ++i) {
        if (subKeys[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* KXLayerJson::getSubKeyByNode(const pl::Node* node) const {
    auto found = std::find(subNodes.begin(), subNodes.end(), node);
    // Null has to be refused explicitly, because the search would match an entry that holds null.
    if (!node || found == subNodes.end()) {
        return nullptr;
    }
    // The text belongs to the table; the pointer must not be kept across a change of the entries.
    return subKeys[static_cast<std::size_t>(found - subNodes.begin())].c_str();
}

const char* KXLayerJson::getSubKeyByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) {
        return nullptr;
    }
    return subKeys[static_cast<std::size_t>(index)].c_str();
}

pl::Node* KXLayerJson::getSubNodeByIndex(int index) const {
    // Also catches the -1 of a failed name search, which is how the getters by name end in null.
    if (index < 0 || index >= getSubNodeCount()) {
        return nullptr;
    }
    return subNodes[static_cast<std::size_t>(index)];
}

pl::Node* KXLayerJson::getSubNode(const char* name) const {
    return getSubNodeByIndex(getSubNodeIndexByKey(name));
}

KXBase* KXLayerJson::getSubBase(const char* name) const {
    return KXBase::convertToKXBase(getSubNode(name));
}

KXSprite* KXLayerJson::getSubSprite(const char* name) const {
    return castNode<KXSprite>(getSubNode(name));
}

KXSpriteImageView* KXLayerJson::getSubImageView(const char* name) const {
    return castNode<KXSpriteImageView>(getSubNode(name));
}

KXButton* KXLayerJson::getSubButton(const char* name) const {
    return castNode<KXButton>(getSubNode(name));
}

KXScrollLayer* KXLayerJson::getSubScrollLayer(const char* name) const {
    return castNode<KXScrollLayer>(getSubNode(name));
}

KXLayer* KXLayerJson::getSubLayer(const char* name) const {
    return castNode<KXLayer>(getSubNode(name));
}

pl::Label* KXLayerJson::getSubLabel(const char* name) const {
    return castNode<pl::Label>(getSubNode(name));
}

KXSkeletonAnimation* KXLayerJson::getSubSkeleton(const char* name) const {
    return castNode<KXSkeletonAnimation>(getSubNode(name));
}

pl::ParticleSystem* KXLayerJson::getSubParticle(const char* name) const {
    return castNode<pl::ParticleSystem>(getSubNode(name));
}

KXLayerJson* KXLayerJson::getSubLayerJson(const char* name) const {
    return castNode<KXLayerJson>(getSubNode(name));
}

pl::TiledMap* KXLayerJson::getSubTMXTiledMap(const char* name) const {
    return castNode<pl::TiledMap>(getSubNode(name));
}

void KXLayerJson::addSubNode(const char* name, pl::Node* node) {
    if (node) {
        node->retain();
    }
    // A null node still gets its entry, so setSubNode can fill in the name later.
    subKeys.emplace_back(name ? name : "");
    subNodes.push_back(node);
}

void KXLayerJson::setSubNode(const char* name, pl::Node* node) {
    int index = getSubNodeIndexByKey(name);
    if (index < 0) {
        addSubNode(name, node);
        return;
    }
    pl::retainAssign(subNodes[static_cast<std::size_t>(index)], node);
}

void KXLayerJson::eraseEntry(std::size_t index) {
    pl::Node* node = subNodes[index];
    subKeys.erase(subKeys.begin() + static_cast<std::ptrdiff_t>(index));
    subNodes.erase(subNodes.begin() + static_cast<std::ptrdiff_t>(index));
    // Released only after both erasures, since this may destroy the node and the table should no
    // longer refer to it by then.
    if (node) {
        node->release();
    }
}

void KXLayerJson::eraseEntriesUnder(pl::Node* node) {
    // Runs backwards, so erasing an entry does not shift those still to be visited: three entries
    // are taken as 2, 1, 0.
    for (std::size_t i = subNodes.size(); i-- > 0;) {
        if (isDescendantOf(subNodes[i], node)) {
            eraseEntry(i);
        }
    }
}

void KXLayerJson::removeSubNode(const char* name, bool cleanup) {
    int index = getSubNodeIndexByKey(name);
    pl::Node* node = getSubNodeByIndex(index);
    if (!node) {
        return;
    }
    // Holds the node through the steps below, where both the table and the parent let go of it.
    node->retain();
    eraseEntry(static_cast<std::size_t>(index));
    eraseEntriesUnder(node);
    node->removeFromParentAndCleanup(cleanup);
    node->release();
}

void KXLayerJson::replaceSubNode(const char* name, pl::Node* node, bool copyProperties) {
    int index = getSubNodeIndexByKey(name);
    pl::Node* old = getSubNodeByIndex(index);
    if (index < 0 || old == node) {
        return;
    }
    // With nothing on one side there is no place or property to hand over, so only the table entry
    // changes and the tree is not touched.
    if (!old || !node) {
        setSubNode(name, node);
        return;
    }
    // Both are held to the end: moving node takes it from its former parent, and old loses its
    // parent as well as its entry.
    old->retain();
    node->retain();
    node->setName(old->getName());
    if (copyProperties) {
        node->setPosition(old->getPosition());
        node->setScale(old->getScaleX(), old->getScaleY());
        node->setRotation(old->getRotation());
        node->setOpacity(old->getOpacity());
        node->setColor(old->getColor());
    }
    eraseEntriesUnder(old);
    if (pl::Node* parent = old->getParent()) {
        if (node->getParent()) {
            // Taken out without the cleanup that old gets below, because this node goes on living
            // under the new parent.
            node->removeFromParentAndCleanup(false);
        }
        parent->addChild(node, old->getLocalZOrder(), old->getTag());
        old->removeFromParentAndCleanup(true);
    }
    // The index is looked up again because eraseEntriesUnder may have shifted it: with old at 4
    // and a child of it at 2, the entry is now at 3.
    pl::retainAssign(subNodes[static_cast<std::size_t>(getSubNodeIndexByKey(name))], node);
    node->release();
    old->release();
}

KXBase* KXLayerJson::setSubNodeOnClick(const char* name, const KXBase::TouchCallback& onClick,
                                       int effectMode, int touchPriority, bool swallowTouches) {
    KXBase* base = getSubBase(name);
    if (!base) {
        return nullptr;
    }
    base->setOnClick(onClick);
    // Modes other than 0 and 1 keep the click effect the node already has.
    if (effectMode == 0) {
        base->noClickMoveEffect();
    } else if (effectMode == 1) {
        base->defaultClickMoveEffect();
    }
    base->setTouchSwallowsTouches(swallowTouches);
    base->setTouchPriority(touchPriority);
    return base;
}

// --- JSON functions

std::string KXLayerJson::readJsonFileData(const char* file) {
    if (!file || !*file) {
        return std::string();
    }
    return pl::FileUtils::getInstance().getStringFromFile(file);
}

JsonDocument KXLayerJson::readJsonFromFile(const char* file) {
    std::string text = readJsonFileData(file);
    // A null file name ends here too, since readJsonFileData returns an empty text for it, so the
    // log line below has a name to print.
    if (text.empty()) {
        return nullptr;
    }
    auto document = std::make_unique<rapidjson::Document>();
    std::string error;
    if (!pl::jsonParse(*document, text, error)) {
        pl::logPrint(pl::LOG_ERROR, TAG, "layout %s is not JSON: %s", file, error.c_str());
        return nullptr;
    }
    return document;
}

const rapidjson::Value* KXLayerJson::Json_getItemAt(const rapidjson::Value* json, int index) {
    if (!json) {
        return nullptr;
    }
    // An index below 0 counts as 0, so -3 gives the first item, while one past the end gives null.
    // Object members are counted in document order.
    rapidjson::SizeType at = index <= 0 ? 0 : static_cast<rapidjson::SizeType>(index);
    if (json->IsArray()) {
        return at < json->Size() ? &(*json)[at] : nullptr;
    }
    if (json->IsObject()) {
        return at < json->MemberCount() ? &(json->MemberBegin() + at)->value : nullptr;
    }
    return nullptr;
}

bool KXLayerJson::Json_getBool(const rapidjson::Value& json, const char* key, bool defaultValue) {
    const rapidjson::Value* member = json.IsObject() ? pl::jsonMember(json, key) : nullptr;
    if (!member) {
        return defaultValue;
    }
    // Only a JSON true counts: the number 1 gives false, even when defaultValue is true.
    return member->IsTrue();
}

bool KXLayerJson::isJson1x(const rapidjson::Value& root) {
    // The member's presence is the whole test; its content is not looked at.
    return root.IsObject() && pl::jsonMember(root, "widgetTree") != nullptr;
}

// --- Factory and reading

pl::Node* KXLayerJson::createJsonNodeByType(const char*, int type, const char* file1,
                                            const char* file2, bool horizontal) {
    switch (type) {
    case JsonNodeLayer:
        return KXLayer::create();
    case JsonNodeSprite:
        return KXSprite::create();
    case JsonNodeButton:
        return KXButton::create();
    case JsonNodeLabel:
    case JsonNodeBMFont:
        return pl::Label::create();
    case JsonNodeSpine: {
        if (!file1 || !*file1) {
            return nullptr;
        }
        if (KXSkeletonData* data = KXSkeletonDataCache::getInstance()->getSkeletonData(file1)) {
            KXSkeletonAnimation* node = KXSkeletonAnimation::createWithData(data);
            if (node) {
                // createWithData is given no file names, so they are recorded on the node here.
                node->setSkeletonDataFile(file1);
                node->setAtlasFile(file2 ? file2 : "");
            }
            return node;
        }
        return KXSkeletonAnimation::createWithFile(file1, file2 ? file2 : "", 1.0f);
    }
    case JsonNodeScrollView:
    case JsonNodeListView:
    case JsonNodePageView:
        // The three kinds share the scroll layers, and only the direction decides which one is
        // made.
        if (horizontal) {
            return KXHScrollLayer::create();
        }
        return KXVScrollLayer::create();
    default:
        return nullptr;
    }
}

// Null passes through, so the result of a factory call can be handed in unchecked.
pl::Node* KXLayerJson::cascading(pl::Node* node) {
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

bool KXLayerJson::acceptsRootKind(int type) const {
    if (type == JsonNodeUnknown || type == JsonNodeLayer) {
        return true;
    }
    pl::logPrint(pl::LOG_ERROR, TAG, "layout %s: a node of kind %d cannot be the root",
                 jsonFileName.c_str(), type);
    return false;
}

// Only empties the layout and notes the file name, so reading into one already filled starts from
// nothing. The JSON value is not used here.
bool KXLayerJson::initFromJson(const rapidjson::Value&, const char* file) {
    jsonFileName = file ? file : "";
    removeAllChildrenWithCleanup(true);
    for (pl::Node* node : subNodes) {
        if (node) {
            node->release();
        }
    }
    // Has to follow the releases, otherwise the destructor would release the same nodes a second
    // time.
    subKeys.clear();
    subNodes.clear();
    return true;
}

void KXLayerJson::alignVerticalList(pl::Node* list) {
    if (list->getChildren().empty()) {
        return;
    }
    const pl::Node* first = list->getChildren().front();
    // Only the first child is measured, so it has to be the topmost. At y 500, 100 high with
    // anchor 0.5, its top edge is 550; in a list 400 high d is 150, and the child ends at y 350
    // with its top at 400.
    float top =
        first->getPositionY() + first->getContentSize().height * (1 - first->getAnchorPoint().y);
    float d = top - list->getContentSize().height;
    if (d <= 0) {
        return;
    }
    for (pl::Node* child : list->getChildren()) {
        child->setPositionY(child->getPositionY() - d);
        if (KXBase* base = KXBase::convertToKXBase(child)) {
            // The mixin keeps a saved position of its own, which would otherwise still be the one
            // before the shift.
            base->saveCurrentPosition();
        }
    }
}

void KXLayerJson::initListItems(pl::Node* child) {
    if (auto* list = dynamic_cast<KXScrollLayer*>(child)) {
        list->initWithSubNodes(list->isClipAreaEnabled());
    }
}

// The layout arrives with the reference from its creation: a failed read gives that up at once, a
// good one leaves it to the release pool.
KXLayerJson* KXLayerJson::finishCreate(KXLayerJson* layout, bool read) {
    if (!read) {
        layout->release();
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

// --- Play operations the older reader does not have

KXActionTimeline* KXLayerJson::playAnimationOnly(const char*, bool, bool, pl::Node*,
                                                 const BeforePlay&) {
    // Null tells the caller that nothing was started; the BeforePlay callback is not run either.
    return nullptr;
}

KXActionTimeline* KXLayerJson::playAnimationFramesOnly(const char*, bool, bool, pl::Node*,
                                                       const BeforePlay&) {
    return nullptr;
}

KXActionTimeline* KXLayerJson::playAnimationRelative(pl::Node*, const char*, bool, bool,
                                                     const BeforePlay&) {
    return nullptr;
}

// --- Read guard

KXLayerJsonReadGuard::KXLayerJsonReadGuard(const std::string& file) {
    // Only files still open on this thread count. A file nested twice side by side is admitted
    // both times, but if a nests b and b nests a, the second a is refused.
    if (std::find(filesBeingRead.begin(), filesBeingRead.end(), file) != filesBeingRead.end()) {
        pl::logPrint(pl::LOG_ERROR, TAG, "layout %s nests itself; the nested copy stays empty",
                     file.c_str());
        return;
    }
    filesBeingRead.push_back(file);
    admitted = true;
}

KXLayerJsonReadGuard::~KXLayerJsonReadGuard() {
    // A refused guard has pushed nothing. Guards must end in the reverse order of their making, as
    // local variables do, or pop_back would take another guard's file.
    if (admitted) {
        filesBeingRead.pop_back();
    }
}
