#pragma once

#include "games/play/balloons/P008GeometricRecognizer.h"
#include "platform/render/Layer.h"

#include <cstdint>
#include <functional>
#include <string>

class KXCanvas;
namespace pl {
class Event;
class ParticleSystem;
class Touch;
} // namespace pl

// The full-screen layer of the pet-balloon game on which the child draws symbols with one
// finger. The stroke shows on a painting canvas while the finger moves, with a looped drawing
// sound and a sparkle at the finger; when the finger lifts, the stroke is matched against the
// shape templates and the scene is told which symbol to pop, as "%03d_s" of the matching
// template's id ("000_s" when none matches). A touch shorter than TAP_MILLISECONDS is a tap: one
// tap (after TAP_WINDOW seconds) or a double tap (at once) sends the last stroke's symbol again.
// A cancelled touch sends nothing. Engine thread only.
class P008TouchLayer : public pl::Layer {
public:
    using SaveCallback = std::function<void(const FingerRecognizer::Path2D&)>;
    using CheckCallback = std::function<void(const std::string&)>;

    static constexpr std::int64_t TAP_MILLISECONDS = 200;
    static constexpr float TAP_WINDOW = 0.2f;
    static constexpr const char* DRAW_SOUND = "P008:010";
    static constexpr const char* PEN_FILE = "pen/solid_brush.png";
    static constexpr int EFFECT_Z = 10;
    static constexpr int SPARKLE_Z = 200;

    // `save` is the scene's recording tool, held and never called; `check` hears the symbols.
    // The template store must hold the templates already. Null when the layer cannot be made.
    static P008TouchLayer* create(SaveCallback save, CheckCallback check);
    bool init(SaveCallback save, CheckCallback check);

    void initSceneTouch();
    void initCanvas();
    // The canvas leaves the layer; nothing more is drawn.
    void closeCanvas();

    // The touch's place in view coordinates appended to the stroke.
    void FingerRecord(pl::Touch* touch);
    // Matches the stroke; a match (or a failed match) becomes the kept id.
    void FingerJudge();
    // Sends the kept id and empties the stroke.
    void DoSomething();
    // The end of the tap window: sends the kept id when a tap still waits.
    void Click(float elapsed);
    void DoubleClick();
    std::int64_t MilliSecondNow() const;
    // A pen stamp at the touch, until the finger lifts.
    void EffectFollow(pl::Touch* touch);

    int getKeptId() const { return keptId; }
    const FingerRecognizer::Path2D& getStrokePoints() const { return strokePoints; }
    const FingerRecognizer::P008GeometricRecognizer& getRecognizer() const { return recognizer; }
    KXCanvas* getCanvas() const { return canvas; }
    pl::ParticleSystem* getSparkle() const { return sparkle; }
    pl::Node* getEffectNode() const { return effectNode; }
    bool isTapPending() const { return tapPending; }

protected:
    friend class pl::Creation;
    P008TouchLayer() = default;

private:
    bool onTouchBegan(pl::Touch* touch, pl::Event* event);
    void onTouchMoved(pl::Touch* touch, pl::Event* event);
    void onTouchEnded(pl::Touch* touch, pl::Event* event);
    void onTouchCancelled(pl::Touch* touch, pl::Event* event);
    void startDrawingSound();
    // The sound, the sparkle and the pen stamps of the finger stop.
    void stopFingerEffects();

    int keptId = 0;
    std::int64_t strokeStartTime = 0;
    FingerRecognizer::P008GeometricRecognizer recognizer;
    pl::Node* effectNode = nullptr;
    FingerRecognizer::Path2D strokePoints;
    SaveCallback saveCallback;
    CheckCallback checkCallback;
    bool tapPending = false;
    KXCanvas* canvas = nullptr;
    pl::ParticleSystem* sparkle = nullptr;
};
