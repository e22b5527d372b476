#pragma once

#include "framework/nodes/KXRefList.h"
#include "games/play/balloons/PetBallon.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/base/RefPtr.h"

#include <functional>
#include <string>
#include <vector>

class KXLayerJson;
class KXSkeletonAnimation;

// What a pet of the pet-balloon game is doing: sad while it floats, surprised when one of its
// balloons pops, falling when none is left.
enum petNpcState { petNpcStateSad = 0, petNpcStateSurprised = 1, petNpcStateFalling = 2 };

// One pet of the pet-balloon game on the scene's layout, carried by one balloon per symbol. The
// scene decides when balloons pop and when the pet falls; the fall ends with the pet landing and
// walking off the screen, after which it tells its owner it is gone. Engine thread only.
class PetNpc : public pl::Ref {
public:
    static constexpr const char* SKELETON_FOLDER = "game/skeleton/p008/";
    // The pet's bone that the balloons hang from.
    static constexpr const char* BALLOON_BONE = "balloon";
    static constexpr int LAYOUT_Z = 500;
    // Where a falling pet lands, in the layout.
    static constexpr float GROUND_Y = 95;

    // The pet's skeleton on the layout at `position`, sad, with its balloons; null (and a log
    // line) when the pet's skeleton does not load. `layout` must outlive the pet.
    static PetNpc* create(KXLayerJson* layout, const std::string& petName, const pl::Vec2& position,
                          const std::vector<int>& symbols);
    // The skeleton leaves the layout, with the balloons still on it.
    ~PetNpc() override;

    void setPetSk();
    KXSkeletonAnimation* getPetSk() const { return skeleton; }
    void setPetBallon();
    const KXRefList<PetBallon>& getPetBallon() const { return balloons; }
    // The balloon leaves the list of balloons that carry the pet; it stays on the pet until the
    // pet is gone, so that its blast plays out.
    void removePetBallon(PetBallon* balloon);
    // A `petNpcState`; other values do nothing.
    void setPetNpcState(int state);

    const std::string& getPetName() const { return petName; }
    const std::vector<int>& getSymbols() const { return symbols; }
    bool isCheerOnLanding() const { return cheerOnLanding; }
    void setCheerOnLanding(bool on) { cheerOnLanding = on; }
    // Called once the pet has walked off after its fall; the owner then lets it go.
    void setOnWalkedOff(std::function<void(PetNpc*)> callback) {
        onWalkedOff = std::move(callback);
    }

    // The angle of balloon `index` of `count` around the pet, in degrees.
    static float ballonAngle(int index, int count);
    // A new balloon of symbol 1 to 14, its kind, skin and texts from the balloon table, the
    // skin of the bad and good balloons chosen at random, in the release pool; null for another
    // number.
    static PetBallon* createBallon(int symbol);

protected:
    friend class pl::Creation;
    PetNpc() = default;
    bool init(KXLayerJson* layout, const std::string& petName, const pl::Vec2& position,
              const std::vector<int>& symbols);

private:
    void petNpcState1Event();
    void petNpcState2Event();
    void petNpcState3Event();
    void onLanded();
    // The name of the animation that completed on track 0.
    std::string completedAnimation() const;

    KXRefList<PetBallon> balloons;
    pl::RefPtr<KXSkeletonAnimation> skeleton;
    pl::Vec2 position;
    std::vector<int> symbols;
    std::string petName;
    KXLayerJson* layout = nullptr;
    bool cheerOnLanding = true;
    // Popped balloons, kept on the pet while their blast plays.
    KXRefList<PetBallon> poppedBallons;
    std::function<void(PetNpc*)> onWalkedOff;
};
