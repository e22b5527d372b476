#pragma once

#include "platform/base/Ref.h"
#include "platform/base/RefPtr.h"

#include <string>

class KXSkeletonAnimation;

// The kinds of balloon: a good one pops every balloon in the air, a bad one speeds every pet up.
enum petNpcType { petNpcTypeNormal = 0, petNpcTypeGood = 1, petNpcTypeBad = 2 };

// One balloon that carries a pet in the pet-balloon game: its kind, its symbol number (the tag,
// 1 to 14), the two texts of the stroke layer that pop it, and its skeleton, which the pet binds
// to its own. Engine thread only.
class PetBallon : public pl::Ref {
public:
    static constexpr const char* SKELETON_FILE = "game/skeleton/p008/balloon/balloon";
    // The bone that carries the balloon's body; the balloon leans by turning it.
    static constexpr const char* LEAN_BONE = "qiqiu";

    // A balloon of that kind and symbol with no skeleton, in the release pool.
    static PetBallon* create(petNpcType kind, int tag);
    // The skeleton's animations stop and it leaves the pet it was bound to.
    ~PetBallon() override;

    virtual petNpcType getPetBallonType() const { return kind; }
    virtual void setPetBallonType(petNpcType type) { kind = type; }
    virtual int getPetBallonTag() const { return tag; }
    virtual void setPetBallonTag(int number) { tag = number; }

    // The skeleton of that file at half size, in that skin, floating ("aniIdle" looped); no
    // skeleton (and a log line) when the file does not load.
    void setPetBallonSk(const char* file, const std::string& skin);
    KXSkeletonAnimation* getPetBallonSk() const { return skeleton; }

    void setSymbolFileNameFirst(const std::string& text) { firstSymbol = text; }
    void setSymbolFileNameSecond(const std::string& text) { secondSymbol = text; }
    const std::string& getSymbolFileNameFirst() const { return firstSymbol; }
    const std::string& getSymbolFileNameSecond() const { return secondSymbol; }
    // Whether the stroke layer's text is one of the two.
    bool bears(const std::string& text) const;

    // The node and its lean bone turned to `degrees`.
    void lean(float degrees);
    // "aniBlast%02d" of `number` once; its length in seconds (0 when it has none).
    float blast(int number);

protected:
    PetBallon(petNpcType kind, int tag);

private:
    petNpcType kind;
    int tag;
    std::string firstSymbol;
    std::string secondSymbol;
    pl::RefPtr<KXSkeletonAnimation> skeleton;
};
