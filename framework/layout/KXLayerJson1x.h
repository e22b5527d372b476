#pragma once

#include "framework/layout/KXLayerJson.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pl {
class Action;
}

struct PreloadJsonResourceInfo;

// One named action list of an older-format layout: an action per animated node. Holds a
// reference on each node and each action. A play runs a fresh copy of each node's action, so
// one action object never runs twice at once. Engine thread.
class KXJsonAnimation {
public:
    KXJsonAnimation() = default;
    KXJsonAnimation(const KXJsonAnimation&) = delete;
    KXJsonAnimation& operator=(const KXJsonAnimation&) = delete;
    ~KXJsonAnimation();

    void add(pl::Node* node, pl::Action* action);
    // With `stopOthers` each node stops all its actions, otherwise those of its action's tag.
    void play(bool stopOthers);
    void stop();
    bool isPlaying() const;

    float duration = 0;
    bool loop = false;

private:
    std::vector<pl::Node*> nodes;
    std::vector<pl::Action*> actions;
};

// The reader of the older layout editor's files (a root object with "widgetTree"): optional
// sprite sheets, the widget tree under the layout, the name table, and the action lists played
// by name. Positions in the file count from the parent's anchor point. Engine thread, except
// the preload walkers, which only read the parsed file.
class KXLayerJson1x : public KXLayerJson {
public:
    static KXLayerJson1x* create(const char* file);
    ~KXLayerJson1x() override;

    bool initFromJson(const rapidjson::Value& root, const char* file) override;
    virtual bool initFromJsonFile(const char* file);
    static int getJsonNodeType(const rapidjson::Value& json);
    // The "path" of a path member; empty when absent.
    static std::string getJsonOptionsPath(const rapidjson::Value& options, const char* key);

    pl::Node* createJsonNodeByType(const char* name, int type, const char* file1, const char* file2,
                                   bool horizontal) override;

    // Action lists play with their own loop flag; `loop`, `target` and `beforePlay` are not
    // used, and the result is always null.
    KXActionTimeline* playAllAnimation(bool stopOthers, bool loop, pl::Node* target,
                                       const BeforePlay& beforePlay) override;
    KXActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, pl::Node* target,
                                    const BeforePlay& beforePlay) override;
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;
    virtual void stopAnimation(const char* name);
    virtual bool isAnimationLoop(const char* name);
    virtual bool isAnimationPlaying(const char* name);

    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const rapidjson::Value& root);
    static void parseJsonPreloadNode(const rapidjson::Value& widget, PreloadJsonResourceInfo* info,
                                     bool spriteFrames);

protected:
    friend class KXLayerJson;
    KXLayerJson1x() = default;

private:
    pl::Node* readJsonNode(const rapidjson::Value& widget, pl::Node* node);
    pl::Node* createAndReadJsonNode(const rapidjson::Value& widget);
    pl::Node* readJsonNodeOptions(const rapidjson::Value& options, pl::Node* node, int* type);
    pl::Node* readKindOptions(const rapidjson::Value& options, pl::Node* node, int type);
    void readImageOptions(const rapidjson::Value& options, pl::Node* node, int type);
    void readButtonOptions(const rapidjson::Value& options, pl::Node* node);
    void readLabelOptions(const rapidjson::Value& options, pl::Node* node);
    pl::Node* readSpineOptions(const rapidjson::Value& options, const char* name);
    void readBMFontOptions(const rapidjson::Value& options, pl::Node* node);
    void readCommonOptions(const rapidjson::Value& options, pl::Node* node, int type);
    void addChildren(const rapidjson::Value& widget, pl::Node* node);
    void loadSpriteSheets(const rapidjson::Value& root, const char* file);
    void readAllJsonAnimation(const rapidjson::Value& animation);
    void readJsonAnimation(const rapidjson::Value& list);
    pl::Action* readJsonNodeAnimation(pl::Node* node, const rapidjson::Value& actionNode, bool loop,
                                      float unittime, float* maxDuration);
    pl::Action* readJsonNodeAnimationFrame(pl::Node* node, const rapidjson::Value& frame,
                                           float seconds);
    KXJsonAnimation* findAnimation(const char* name) const;

    bool useSpriteFrames = false;
    std::map<std::string, std::unique_ptr<KXJsonAnimation>> animations;
};
