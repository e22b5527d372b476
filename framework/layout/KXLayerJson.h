#pragma once

#include "framework/nodes/KXLayer.h"

#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pl {
class Label;
class ParticleSystem;
class TiledMap;
} // namespace pl

class KXActionTimeline;
class KXButton;
class KXScrollLayer;
class KXSkeletonAnimation;
class KXSprite;
class KXSpriteImageView;

// The kind of a layout node, shared by both file generations.
enum JsonNodeType {
    JsonNodeUnknown = 0,
    JsonNodeLayer = 1,
    JsonNodeSprite = 2,
    JsonNodeButton = 3,
    JsonNodeLabel = 4,
    JsonNodeSpine = 5,
    JsonNodeBMFont = 6,
    JsonNodeScrollView = 7,
    JsonNodeListView = 8,
    JsonNodePageView = 9,
    JsonNodeImageView = 10,
    JsonNodeParticle = 11,
    JsonNodeLayerJson = 12,
    JsonNodeTMXTiledMap = 13
};

// A parsed layout file; freed with the pointer.
using JsonDocument = std::unique_ptr<rapidjson::Document>;

// The framework's layout layer: a layer whose node tree is read from a layout editor's file, with
// a name table of the nodes the file names (depth first, in file order) and the play operations
// of the file's animations. The readers of the two file generations derive from it; `create`
// picks one by the file's content.
//
// The name table holds a reference on each of its nodes, so a node removed from the tree by other
// means stays valid while its entry lives; `removeSubNode` and `replaceSubNode` also drop the
// entries of the removed node's descendants. Names compare byte for byte. Engine thread, except
// the static JSON functions, which hold no state and also run on the preloader's workers.
class KXLayerJson : public KXLayer {
public:
    using BeforePlay = std::function<void(KXActionTimeline*)>;

    static constexpr int TIMELINE_ACTION_TAG = 32019;
    static constexpr int BACKGROUND_TAG = 32020;

    // Parses the file once and reads it with the reader of its generation: the older one when the
    // root object has a member "widgetTree", the newer one otherwise. Null when the file is
    // missing, not JSON, not an object or fails to read.
    static KXLayerJson* create(const char* file);

    ~KXLayerJson() override;

    const std::string& getJsonFileName() const { return jsonFileName; }

    // --- Name table
    int getSubNodeCount() const { return static_cast<int>(subNodes.size()); }
    int getSubNodeIndexByKey(const char* name) const;
    // Names are valid until the table next changes. Null when no entry holds the node.
    const char* getSubKeyByNode(const pl::Node* node) const;
    const char* getSubKeyByIndex(int index) const;
    pl::Node* getSubNodeByIndex(int index) const;
    pl::Node* getSubNode(const char* name) const;
    KXBase* getSubBase(const char* name) const;
    KXSprite* getSubSprite(const char* name) const;
    KXSpriteImageView* getSubImageView(const char* name) const;
    KXButton* getSubButton(const char* name) const;
    KXLayer* getSubLayer(const char* name) const;
    KXScrollLayer* getSubScrollLayer(const char* name) const;
    pl::Label* getSubLabel(const char* name) const;
    KXSkeletonAnimation* getSubSkeleton(const char* name) const;
    pl::ParticleSystem* getSubParticle(const char* name) const;
    KXLayerJson* getSubLayerJson(const char* name) const;
    pl::TiledMap* getSubTMXTiledMap(const char* name) const;
    // Appends an entry (names may repeat); the tree is not touched.
    void addSubNode(const char* name, pl::Node* node);
    // The first entry of the name takes the node; without one, an entry is appended.
    void setSubNode(const char* name, pl::Node* node);
    // Takes the first node of the name out of its parent and out of the table.
    void removeSubNode(const char* name, bool cleanup);
    // Puts `node` where the first node of the name stands (name, z order and tag; with
    // `copyProperties` also position, scale, rotation, opacity and colour) and takes the old
    // node out.
    void replaceSubNode(const char* name, pl::Node* node, bool copyProperties);
    // Makes the named framework node clickable. `effectMode` 0 turns the pressed effect off, 1
    // to the default, any other value leaves it. Null when the name or the mixin is missing.
    KXBase* setSubNodeOnClick(const char* name, const KXBase::TouchCallback& onClick,
                              int effectMode, int touchPriority, bool swallowTouches);

    // --- JSON functions
    // The bytes of the file the file utilities find through their search paths; empty when it
    // is missing.
    static std::string readJsonFileData(const char* file);
    // Null when the file is missing or not valid JSON; a leading byte-order mark is skipped.
    static JsonDocument readJsonFromFile(const char* file);
    // The child at `index` of an array or object: 0 or less gives the first, past the end null.
    static const rapidjson::Value* Json_getItemAt(const rapidjson::Value* json, int index);
    // Absent member: `defaultValue`; otherwise true only for the literal true.
    static bool Json_getBool(const rapidjson::Value& json, const char* key, bool defaultValue);
    static bool isJson1x(const rapidjson::Value& root);

    // --- Reading and playing, filled in by the readers
    // Makes the node of a kind, or null; the name is not used.
    virtual pl::Node* createJsonNodeByType(const char* name, int type, const char* file1,
                                           const char* file2, bool horizontal);
    // Called after a child node and its subtree were read, before the parent adds it.
    virtual void readJsonNodeCompleted(const char* name, pl::Node* node) {}
    virtual KXActionTimeline* playAllAnimation(bool stopOthers, bool loop, pl::Node* target,
                                               const BeforePlay& beforePlay) = 0;
    virtual KXActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop,
                                            pl::Node* target, const BeforePlay& beforePlay) = 0;
    virtual KXActionTimeline* playAnimationOnly(const char* name, bool stopOthers, bool loop,
                                                pl::Node* target, const BeforePlay& beforePlay);
    virtual KXActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                      pl::Node* target,
                                                      const BeforePlay& beforePlay);
    virtual KXActionTimeline* playAnimationRelative(pl::Node* target, const char* name,
                                                    bool stopOthers, bool loop,
                                                    const BeforePlay& beforePlay);
    virtual void stopAllAnimation() = 0;
    // Seconds.
    virtual float getAnimationDuration(const char* name) = 0;
    virtual KXActionTimeline* getActionTimeline() { return nullptr; }
    // Empties the layout (children and table) and remembers the file name.
    virtual bool initFromJson(const rapidjson::Value& root, const char* file);

protected:
    KXLayerJson() = default;

    // Builds `layout` from the file with `initFromJsonFile`; null (and the layout destroyed) when
    // that fails, otherwise the layout in the release pool.
    static KXLayerJson* finishCreate(KXLayerJson* layout, bool read);
    // Cascading colour and opacity on; null stays null.
    static pl::Node* cascading(pl::Node* node);
    // The root's kind decides whether a file can be read into the layout: 0 and 1 can, other
    // kinds fail with a log line.
    bool acceptsRootKind(int type) const;
    // Moves the items of a vertical list down until the first item's top is at the list's top,
    // when it lies above it.
    static void alignVerticalList(pl::Node* list);
    // A list child builds its items from the children placed in it.
    static void initListItems(pl::Node* child);

private:
    void eraseEntriesUnder(pl::Node* node);
    void eraseEntry(std::size_t index);

    std::string jsonFileName;
    std::vector<std::string> subKeys;
    // Each holds one reference.
    std::vector<pl::Node*> subNodes;
};

// The files being read on this thread, outermost first: a nested layout whose file is among them
// would nest itself, and is refused. Each reader pushes its file for the time of its read.
class KXLayerJsonReadGuard {
public:
    explicit KXLayerJsonReadGuard(const std::string& file);
    ~KXLayerJsonReadGuard();
    KXLayerJsonReadGuard(const KXLayerJsonReadGuard&) = delete;
    KXLayerJsonReadGuard& operator=(const KXLayerJsonReadGuard&) = delete;

    // False (with a log line) when the file is being read already.
    bool entered() const { return admitted; }

private:
    bool admitted = false;
};
