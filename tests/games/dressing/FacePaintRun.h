#pragma once

#include "tests/games/dressing/DressingRun.h"

#include <string>
#include <vector>

class KXSprite;
class Model;
class P003;
namespace pl {
class Node;
class RenderTexture;
} // namespace pl

// Runs the game through the host's runner on the asset pack and takes it to face paint as a child
// reaches it: the main map, a tap on its room, the loading scene, the opening dialogue skipped
// and the intro waited out.
class FacePaintRun : public DressingRun {
protected:
    // The select sub-scene with the touch given to the child; null (and a failure) otherwise.
    P003* startFacePaint();
    P003* scene() const;

    // Taps the character and waits until the paint sub-scene takes touches.
    bool paint(const std::string& modelKey);
    // Taps the category's icon in the paint menu and waits for the pen or the stickers.
    bool openCategory(const std::string& category);
    // The icons of the open category of the paint menu that lie on the screen, items from 1 on.
    std::vector<KXSprite*> shownItems() const;
    // A finger put on the face area and moved along the canvas's middle row from canvas x
    // `fromX` to `toX` (the pen's tip offset allowed for), a frame per move, then lifted.
    void strokeAcrossFace(float fromX, float toX, float y);
    // The same with the eraser, which draws where the finger is.
    void eraseAcrossFace(float fromX, float toX, float y);
    // Next or back in the paint sub-scene, until the select sub-scene takes touches again.
    bool leavePaint(bool keep);
    // Share of the render's pixels that are not transparent, 0 to 1.
    static double inkShare(pl::RenderTexture* render);
    bool heardSince(const std::string& key, double since) const {
        return runner->heardSound(key, since);
    }

private:
    // World points for a stroke whose brush lands `tip` away from the finger in canvas space.
    std::vector<pl::Vec2> fingerPath(float fromX, float toX, float y, const pl::Vec2& tip) const;
    void slideFinger(const std::vector<pl::Vec2>& points);
    bool waitForTouchIn(int sceneType);
};
