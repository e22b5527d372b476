#pragma once

#include "platform/base/Ref.h"
#include "platform/base/RefPtr.h"

#include <functional>
#include <string>

class KXSprite;
class Model;
class P010;

enum NPCState : int {
    NPCStateNone = -1,
    NPCStateEnter = 0,
    NPCStateWait = 1,
    NPCStateAttack = 2,
    NPCStateHit = 3,
    NPCStateOut = 4
};

// Spots 1 and 3 hold pets, spots 2 and 4 guests.
enum NPCType : int { NPCTypePet = 0, NPCTypeGuest = 1 };

// An attack takes the spot's type as its mode: pets jump, guests throw.
enum NPCAttackMode : int { NPCAttackModeJump = 0, NPCAttackModeThrow = 1 };

enum NPCOutSceneMode : int {
    NPCOutSceneModeSlide = 0,
    NPCOutSceneModeAfterJump = 1,
    NPCOutSceneModeAfterHit = 2
};

// The controller of one opponent spot of the pillow fight: the spot's current character, which
// comes up, waits, attacks the child or is hit, and backs away again. Each guest spot throws a
// pillow of its own, so a character arriving elsewhere never touches a pillow in flight. The
// steps run as actions on the character (and on the pillow while it flies), so a character
// replaced or leaving takes its pending steps with it.
//
// Holds a reference on its character and its pillow; the scene owns the controller and outlives
// its steps. Engine thread only.
class NPC : public pl::Ref {
public:
    // Seconds.
    static constexpr float ENTER_SECONDS = 0.2f;
    static constexpr float ATTACK_AFTER_SECONDS = 1.5f;
    static constexpr float LEAVE_AFTER_SECONDS = 5;
    static constexpr float GONE_AFTER_SECONDS = 1;
    static constexpr float RETREAT_DISTANCE = 300;
    static constexpr int JUMP_Z = 999;

    // In the release pool. `pillow` may be null (the pet spots throw nothing).
    static NPC* create(Model* model, KXSprite* pillow, int type, int spot, P010* scene);
    ~NPC() override;

    virtual NPCAttackMode getNpcAttackMode() const { return attackMode; }
    virtual void setNpcAttackMode(NPCAttackMode mode) { attackMode = mode; }
    virtual NPCType getNpcType() const { return type; }
    virtual void setNpcType(NPCType next) { type = next; }
    virtual NPCOutSceneMode getNpcOutSceneMode() const { return outMode; }
    virtual void setNpcOutSceneMode(NPCOutSceneMode mode) { outMode = mode; }

    // Stores the state and runs its step; -1 and other values only store.
    void setNpcState(int next);
    NPCState getNpcState() const { return state; }
    // The previous character leaves its parent with its pending steps; the new one shows, fully
    // opaque, its saved z the one it stands at. The pillow hides and stops any flight.
    void setNpcModel(Model* next);
    Model* getNpcModel() const { return model.get(); }
    KXSprite* getNpcPillow() const { return pillow.get(); }
    // Shows that picture on the pillow, when the spot has one.
    void setNpcPillow(const std::string& file);

    int getSpot() const { return spot; }
    // Decided on each entry: whether the character attacks after its wait.
    bool isAttacker() const { return attacker; }
    // The scene's tutorial opponent: its character's user tag is 1.
    bool isTutorialModel() const;

private:
    NPC(Model* model, KXSprite* pillow, int type, int spot, P010* scene);

    void enterSceneEvent();
    void waitSceneEvent();
    void attackPlayerEvent();
    void hitByPlayerEvent();
    void outSceneEvent();
    void jumpAtPlayer();
    void throwPillow();
    // Runs `step` as an action of the character after `seconds`, only while the state is still
    // `expected`.
    void afterWhile(float seconds, NPCState expected, std::function<void()> step);
    void leave(NPCOutSceneMode mode);
    void stopCharacter();

    NPCAttackMode attackMode = NPCAttackModeJump;
    NPCType type = NPCTypePet;
    NPCOutSceneMode outMode = NPCOutSceneModeSlide;
    pl::RefPtr<Model> model;
    NPCState state = NPCStateNone;
    pl::RefPtr<KXSprite> pillow;
    bool attacker = false;
    int spot = 0;
    P010* scene = nullptr;
};
