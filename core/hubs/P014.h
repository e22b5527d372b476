#pragma once

#include "core/flow/PBase.h"

class HVMapLayer;
class KXSprite;
class Model;
class OVModalDialog;
namespace pl {
class ParticleSystem;
}

// The main map (14), the hub the child sees between activities: a pan-and-zoom map of the
// mascot's home with twelve room layers ("p001" to "p012": the eleven activities and the
// achievements room), each going to its scene when tapped, and the mascot standing on the map
// with a thought bubble that suggests a room.
//
// On entry the map does one of three things: it flies the stars of a finished activity, one by
// one, from that room into the star bar; or it offers the daily gift wheel; or it just brings the
// mascot in. Then it announces medals newly finished, once each, with a prompt that leads to the
// achievements room.
//
// The welcome scene embeds one, hidden, built while `setIsChangeFromWelcome(true)` holds: that
// map keeps its "bg_light" picture and waits for the welcome scene to call `dealOnEnterFinish`
// when it hands over. Any other map runs `dealOnEnterFinish` when its entry transition ends.
//
// The scene is locked from a room or icon tap until it is replaced, and during the star flight
// and the gift wheel. Engine thread only.
class P014 : public PBase {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/p014_main.json";
    static constexpr const char* PROMPT_FILE = "game/json/p012_frame.json";
    static constexpr int ROOM_COUNT = 12;
    // Local z in the scene of the flying stars and particles, and of the new-medal prompt.
    enum : int { FLIGHT_Z = 1000, PROMPT_Z = 1001, PARTICLE_Z = 200 };

    static pl::Node* createSceneNode(void* data);
    // Preloads the layout in the background.
    static void asyncLoadSceneResource();
    // Set by the welcome scene before it builds its embedded map; cleared when a map exits.
    static void setIsChangeFromWelcome(bool fromWelcome);
    static bool isChangeFromWelcome();

    bool init() override;
    GameNumber getGameNumber() const override;

    void initPosy();
    void initBg();
    // What the map does once it is on screen: sound, star bar and menu in, then the star
    // flight, the gift wheel or the mascot, and the room pictures' animation.
    void dealOnEnterFinish();
    // Stores `stars` more and flies them from `game`'s room into the star bar; the scene is
    // unlocked 0.7 s after the last lands.
    void addStar(int stars, GameNumber game);
    void showPosy();
    // After `delay` s, the prompt for the medals finished but neither received nor announced.
    void checkGetNewAchievement(float delay);
    // Advances one of the four animated room pictures.
    void refreshContentImg(float elapsed);

    void sceneIconClicked(pl::Node* node, KXTouchEvent* touch);
    void posyIdeaIconClicked(pl::Node* node, KXTouchEvent* touch);
    // `node` carries the prompt's dialog as its user data.
    void goAchievementClicked(pl::Node* node, KXTouchEvent* touch);

    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    Model* getPosy() const { return posy; }
    HVMapLayer* getMapLayer() const { return mapLayer; }
    // The room the mascot's bubble suggests.
    GameNumber getSuggestedRoom() const;
    // The room layer of `room` (1 to 12), or null.
    pl::Node* getRoomLayer(GameNumber room) const;
    bool isEmbeddedInWelcome() const { return embeddedInWelcome; }

protected:
    P014() = default;

private:
    // The flight of `stars` stored already on top of `before`.
    void flyStars(int before, int stars, GameNumber game);
    void suggestRoom();
    void fillIdeaBubble(pl::Node* picture);
    void reactToOutfitChange();
    void openGiftWheel();
    void afterGiftWheel();
    void showNewAchievementPrompt();
    // One picture's turn: the sprite of the layout shows its next frame.
    void advanceRoomPicture(const char* spriteName, const char* prefix, int frames);
    // The mascot's reaction to a tap that leads away.
    void playPosyLeaving();
    // The loading scene to `room`; the scene is unlocked again when no scene answers to it.
    void leaveForRoom(GameNumber room);
    pl::Vec2 roomCentreInWorld(GameNumber room) const;
    // A particle of the scene at z, at a world point.
    pl::ParticleSystem* playParticleAt(const char* name, int z, const pl::Vec2& world);

    // A child of the map's content layer.
    Model* posy = nullptr;
    HVMapLayer* mapLayer = nullptr;
    // Built by the welcome scene: its entry step waits for the hand-over.
    bool embeddedInWelcome = false;
};
