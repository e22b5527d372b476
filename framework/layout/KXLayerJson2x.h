#pragma once

#include "framework/layout/KXLayerJson.h"

struct PreloadJsonResourceInfo;

// The reader of the newer layout editor's files (a root object without "widgetTree"): the tree
// of content."ObjectData" under the layout, the name table, and the file's animation as a
// `KXActionTimeline` whose copies the play operations run, each tagged 32019. Engine thread,
// except the preload walkers, which only read the parsed file.
class KXLayerJson2x : public KXLayerJson {
public:
    static KXLayerJson2x* create(const char* file);
    ~KXLayerJson2x() override;

    bool initFromJson(const rapidjson::Value& root, const char* file) override;
    // A file that is missing, not a JSON object, or being read already on this thread (a layout
    // that would nest itself) reads nothing: false.
    virtual bool initFromJsonFile(const char* file);
    KXActionTimeline* getActionTimeline() override { return actionTimeline; }
    static int getJsonNodeType(const rapidjson::Value& json);

    pl::Node* createJsonNodeByType(const char* name, int type, const char* file1, const char* file2,
                                   bool horizontal) override;

    KXActionTimeline* playAllAnimation(bool stopOthers, bool loop, pl::Node* target,
                                       const BeforePlay& beforePlay) override;
    KXActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, pl::Node* target,
                                    const BeforePlay& beforePlay) override;
    KXActionTimeline* playAnimationOnly(const char* name, bool stopOthers, bool loop,
                                        pl::Node* target, const BeforePlay& beforePlay) override;
    KXActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                              pl::Node* target,
                                              const BeforePlay& beforePlay) override;
    // The worker of the two above: keeps the named range's timelines, with `framesOnly` only
    // their key frames inside it. Null for a null name.
    virtual KXActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                      pl::Node* target,
                                                      const BeforePlay& beforePlay,
                                                      bool framesOnly);
    KXActionTimeline* playAnimationRelative(pl::Node* target, const char* name, bool stopOthers,
                                            bool loop, const BeforePlay& beforePlay) override;
    // Stops the copies on the layout and on every target a copy was started on.
    void stopAllAnimation() override;
    // Also lets go of the targets of copies, which may be the layout's own ancestors.
    void cleanup() override;
    float getAnimationDuration(const char* name) override;

    // --- Preload walkers: what a file needs loaded, gathered into `info`.
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const rapidjson::Value& root);
    static void parseJsonPreloadNode(PreloadJsonResourceInfo* info, const rapidjson::Value& json);
    static void parseJsonPreloadNodeFilePath(PreloadJsonResourceInfo* info,
                                             const rapidjson::Value& json, const char* key);
    static void parseJsonPreloadNodeAnimations(PreloadJsonResourceInfo* info,
                                               const rapidjson::Value& timelines);

protected:
    friend class KXLayerJson;
    KXLayerJson2x() = default;

    // --- Option readers: each returns the node to use, or null to drop it with its subtree.
    virtual pl::Node* readJsonNodeOptionsGeneral(const rapidjson::Value& json, pl::Node* node,
                                                 int type);
    virtual pl::Node* readJsonNodeOptionsLayer(const rapidjson::Value& json, pl::Node* node);
    virtual pl::Node* readJsonNodeOptionsSprite(const rapidjson::Value& json, pl::Node* node);
    virtual pl::Node* readJsonNodeOptionsImageView(const rapidjson::Value& json, pl::Node* node);
    virtual pl::Node* readJsonNodeOptionsButton(const rapidjson::Value& json, pl::Node* node);
    virtual pl::Node* readJsonNodeOptionsParticle(const rapidjson::Value& json, const char* name);
    virtual pl::Node* readJsonNodeOptionsSpine(const rapidjson::Value& json, const char* name);
    virtual pl::Node* readJsonNodeOptionsLabel(const rapidjson::Value& json, pl::Node* node);
    virtual pl::Node* readJsonNodeOptionsBMFont(const rapidjson::Value& json, pl::Node* node);
    virtual pl::Node* readJsonNodeOptionsScrollLayer(const rapidjson::Value& json, const char* name,
                                                     int type);
    virtual pl::Node* readJsonNodeOptionsTMXTiledMap(const rapidjson::Value& json,
                                                     const char* name);
    virtual pl::Node* readJsonNodeOptionsLayerJson(const rapidjson::Value& json, pl::Node* node);

private:
    pl::Node* readJsonNode(const rapidjson::Value& json, pl::Node* node);
    pl::Node* createAndReadJsonNode(const rapidjson::Value& json, int* type);
    pl::Node* readJsonNodeOptions(const rapidjson::Value& json, pl::Node* node, int* type);
    pl::Node* readKindOptions(const rapidjson::Value& json, pl::Node* node, int type);
    void addChildren(const rapidjson::Value& json, pl::Node* node);
    void setClickable(const rapidjson::Value& json, pl::Node* node);
    // Every copy a play starts: a clone of the layout timeline tagged 32019.
    KXActionTimeline* startCopy(bool stopOthers);
    void runCopy(KXActionTimeline* copy, pl::Node* target, const BeforePlay& beforePlay);
    // Keeps `target` among the copy targets, dropping those no copy runs on any more.
    void rememberCopyTarget(pl::Node* target);
    void releaseCopyTargets();

    // Retained; null without animation.
    KXActionTimeline* actionTimeline = nullptr;
    // The other nodes copies were started on, each retained once, so that stopping the layout's
    // animations reaches them.
    std::vector<pl::Node*> copyTargets;
};
