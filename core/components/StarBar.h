#pragma once

#include "core/helpers/HVUtils.h"
#include "framework/nodes/KXLayer.h"

#include <array>

class KXSprite;
namespace pl {
class EventListenerCustom;
class Label;
} // namespace pl

// The two star widgets most scenes show, both built from a fresh copy of the shared layout
// "game/json/sroll_double.json". Engine thread only.

// The child's saved star total in the top row of the screen. Made parked above the screen
// showing the total; `show` slides it down into its place. From the end of its entry
// transition until it exits it follows "star_change_notify", so every change of the total made
// with notification shows at once.
class StarBar : public KXLayer {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/sroll_double.json";
    static constexpr int Z_ORDER = 100;
    // Places in the top row, from the left.
    static constexpr float SLOT_WIDTH = 130;

    // Added to the parent at Z_ORDER in place `slot` (0 the first), or null.
    static StarBar* create(pl::Node* parent, float slot);
    virtual bool init(pl::Node* parent, float slot);

    // Slides into its saved place in 0.5 s after `delay` seconds; the flag is not used.
    void show(bool unused, float delay);
    void refresh(int count);
    // Just above the visible top, keeping its x: in 0.3 s, or at once.
    void hide(bool animate);
    // The x of the bar and of its saved place.
    void setOffsetX(float x);

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The main map flies stars to it and bounces it.
    KXSprite* getStarIcon() const { return starIcon; }
    pl::Label* getCountLabel() const { return countLabel; }

protected:
    friend class pl::Creation;
    StarBar() = default;
    ~StarBar() override;

private:
    void stopListening();

    KXSprite* starIcon = nullptr;
    pl::Label* countLabel = nullptr;
    pl::EventListenerCustom* changeListener = nullptr;
};

// The three-star bar of one activity at the left or right side of the screen: the scene lights
// its stars as the child completes steps, and hands the lit count to the star dialog at the end.
// Made parked beside the screen with no star lit.
class StarProgressBar : public KXLayer {
public:
    static constexpr int Z_ORDER = 800;
    static constexpr int STAR_COUNT = 3;

    // Added to the parent at Z_ORDER on that side (left, any other value right), or null.
    static StarProgressBar* create(pl::Node* parent, _eDirection side);
    bool init(pl::Node* parent, _eDirection side);

    // Comes in from its side to its saved place after `delay` seconds (with "Common:002" after
    // the same delay when `sound`), or is put there at once without animation.
    void show(bool animate, float delay, bool sound);
    // Leaves to its side; the flag is not used.
    void hide(bool unused);
    // The next star, while fewer than three are lit; animated only with both flags.
    void lightStar(bool sound, bool particle);
    // `count` stars lit (1 to 3); nothing for another count or the count lit already.
    void lightToStar(int count, bool sound, bool particle);
    void clearStars();
    // Redraws the stars above number `from`: dark above the lit count, lit (spinning in when
    // animated) up to it. The stars up to `from` keep their look.
    void updateStarLight(int from, bool animate);

    int getLitCount() const { return litCount; }
    KXSprite* getStar(int number) const { return stars[number - 1]; }

protected:
    friend class pl::Creation;
    StarProgressBar() = default;

private:
    void celebrateStar(int number, bool sound, bool particle);
    bool onTheRight() const { return side != eDirectionLeft; }

    int litCount = 0;
    std::array<KXSprite*, STAR_COUNT> stars{};
    _eDirection side = eDirectionLeft;
};
