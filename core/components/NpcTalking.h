#pragma once

#include "core/flow/GameNumber.h"
#include "framework/nodes/KXLayer.h"
#include "platform/base/RefPtr.h"

#include <functional>
#include <map>
#include <string>

class KXButton;
class KXLayerJson;
class KXSkeletonAnimation;
class KXSprite;
class Model;
struct AnimeTemplate;

namespace pl {
class Label;
class Node;
class RenderTexture;
} // namespace pl

// The opening dialogue of an activity: the mascot and the guest of the dialogue row stand over a
// blurred picture of the activity's layout and say one line each, with voice, text and
// animation; then (or at a tap on skip) the overlay fades and calls back. Home leaves for the
// main map without the callback. Each activity has two dialogues ("P003_1", "P003_2"): the
// first visit of a run picks one at random and later visits alternate.
//
// Sound keys play through the game's sound controller. Engine thread only.
class NpcTalking : public KXLayer {
public:
    // Action tag of the fades and of the speaking sequence on a speaker's skeleton.
    static const int TAG_TALK = 100;

    // The overlay over `layout` (the activity's layout, which must have a parent), already
    // added to the scene; null with a log line when the game has no dialogue row.
    static NpcTalking* show(pl::Node* layout, GameNumber gameNumber,
                            const std::function<void()>& callback);
    virtual bool init(pl::Node* layout, GameNumber gameNumber,
                      const std::function<void()>& callback);
    ~NpcTalking() override;

    // The game key and the talk index, as "P003_2"; fixes the index on the first ask.
    static std::string getConfigKey(GameNumber gameNumber);
    // "P003" to "P011" (11 and above), "P002" for every other number.
    static std::string convertGameNoToString(GameNumber gameNumber);
    static int getTalkIndex(const std::string& gameKey);
    static void setNextTalkIndex(const std::string& gameKey);

    void startSpeak(bool isMascot, float delay);
    void resetTalk(bool first);
    void setNameIsVisible(bool isMascot, bool visible, bool animated);
    // After `delay`, a 0.3 s fade to `opacity`; a framework node faded in above 200 is enabled.
    void runFadeAction(pl::Node* node, int opacity, float delay);
    // Ends the dialogue (a tap when both are given); the callback runs 0.6 s later, once.
    void skipTalking(pl::Node* node, KXTouchEvent* event);
    void backToMainScene(pl::Node* node, KXTouchEvent* event);
    void onSkeletonCompleted(int track, int loopCount, KXSkeletonAnimation* skeleton);

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Game key -> talk index (1 or 2) of its next dialogue; for the run only.
    static std::map<std::string, int> talkIndexes;

    GameNumber gameNumber = GameNumber(0);
    std::function<void()> endCallback;
    pl::Label* talkLabel = nullptr;
    pl::RefPtr<pl::RenderTexture> sceneTexture;
    pl::RenderTexture* blurTexture = nullptr;
    std::string configKey;
    KXButton* skipButton = nullptr;
    KXButton* homeButton = nullptr;
    Model* posyModel = nullptr;
    Model* guestModel = nullptr;
    KXLayerJson* layout = nullptr;
    bool ended = false;
    KXSprite* posyNamePlate = nullptr;
    KXSprite* guestNamePlate = nullptr;
    int talkLoops = 1;

protected:
    friend class pl::Creation;
    NpcTalking() = default;

    bool initLayerJson();
    void initSkipAndBack();
    bool initModel();
    void initSpeakFonts();
    void initShaderBlur(pl::Node* sceneLayout);

private:
    const AnimeTemplate* row() const;
    KXButton* makeButton(const char* file, bool atRight,
                         void (NpcTalking::*onClick)(pl::Node*, KXTouchEvent*));
    pl::Label* speechLabel(pl::Label* placed, int fontSize);
    KXSprite* plateOf(bool isMascot) const;
    Model* speaker(bool isMascot) const;
    void handOver(bool fromMascot);
};
