#pragma once

#include "platform/base/Color.h"
#include "platform/base/Value.h"
#include "platform/engine/Node.h"
#include "platform/render/RenderTypes.h"

#include <string>
#include <vector>

namespace pl {

class Texture2D;

// What a particle system emits, as the standard particle plist keys give it (key names in
// quotes). Angles in degrees, times in seconds, sizes in design units; "...Var" members are
// the spread either side of the value. A key missing from a plist keeps the default below.
struct ParticleSettings {
    enum class Mode { GRAVITY = 0, RADIUS = 1 };

    int totalParticles = 100;          // "maxParticles"
    float duration = -1;               // "duration"; -1 emits for ever
    float life = 1;                    // "particleLifespan"
    float lifeVar = 0;                 // "particleLifespanVariance"
    float emissionRate = 0;            // "emissionRate"; 0 means totalParticles / life
    float angle = 90;                  // "angle"
    float angleVar = 0;                // "angleVariance"
    Vec2 sourcePosition;               // "sourcePositionx", "sourcePositiony": the node's position
    Vec2 posVar;                       // "sourcePositionVariancex", "sourcePositionVariancey"
    float startSize = 16;              // "startParticleSize"
    float startSizeVar = 0;            // "startParticleSizeVariance"
    float endSize = -1;                // "finishParticleSize"; -1 keeps the start size
    float endSizeVar = 0;              // "finishParticleSizeVariance"
    Color4F startColor;                // "startColorRed", "...Green", "...Blue", "...Alpha"
    Color4F startColorVar{0, 0, 0, 0}; // "startColorVarianceRed", ...
    Color4F endColor;                  // "finishColorRed", ...
    Color4F endColorVar{0, 0, 0, 0};   // "finishColorVarianceRed", ...
    float startSpin = 0;               // "rotationStart"
    float startSpinVar = 0;            // "rotationStartVariance"
    float endSpin = 0;                 // "rotationEnd"
    float endSpinVar = 0;              // "rotationEndVariance"
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED; // "blendFuncSource", "blendFuncDestination"
    Mode mode = Mode::GRAVITY;                        // "emitterType"

    // Gravity mode.
    Vec2 gravity;                 // "gravityx", "gravityy"
    float speed = 0;              // "speed"
    float speedVar = 0;           // "speedVariance"
    float radialAccel = 0;        // "radialAcceleration"
    float radialAccelVar = 0;     // "radialAccelVariance"
    float tangentialAccel = 0;    // "tangentialAcceleration"
    float tangentialAccelVar = 0; // "tangentialAccelVariance"
    bool rotationIsDir = false;   // "rotationIsDir": particles turn to their direction

    // Radius mode: particles circle the emitter from the start to the end radius.
    float startRadius = 0;        // "maxRadius"
    float startRadiusVar = 0;     // "maxRadiusVariance"
    float endRadius = -1;         // "minRadius"; -1 keeps the start radius
    float endRadiusVar = 0;       // "minRadiusVariance"
    float rotatePerSecond = 0;    // "rotatePerSecond"
    float rotatePerSecondVar = 0; // "rotatePerSecondVariance"

    // Read from the plist's dictionary over these defaults.
    static ParticleSettings fromDictionary(const ValueMap& plist);
};

// A system of textured square particles. Emission starts when the node enters a running scene
// (each frame's update emits and moves particles) and goes on for the duration; a system that
// has stopped and has no particles left is finished and, with auto-remove on, removes itself
// from its parent. Random draws come from pl::Random, so a seeded run repeats exactly.
//
// Position types: FREE particles stay where they were emitted in the world when the node moves;
// RELATIVE ones stay put in the parent's space; GROUPED ones move with the node. A plist may
// give it as "positionType" (0 free, 1 relative, 2 grouped); free otherwise.
class ParticleSystem : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };

    struct Particle {
        Vec2 pos;
        Vec2 startPos;
        Color4F color;
        Color4F deltaColor;
        float size = 0;
        float deltaSize = 0;
        float rotation = 0;
        float deltaRotation = 0;
        float timeToLive = 0;
        // Gravity mode.
        Vec2 dir;
        float radialAccel = 0;
        float tangentialAccel = 0;
        // Radius mode.
        float angle = 0;
        float degreesPerSecond = 0;
        float radius = 0;
        float deltaRadius = 0;
    };

    // Null and a log line when the file is missing or not a property list dictionary, or its
    // embedded texture cannot be decoded.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int count);
    ~ParticleSystem() override;

    bool initWithFile(const std::string& plistFile);
    // `folder` is where a "textureFileName" is looked for first (it ends with "/" or is "").
    bool initWithDictionary(const ValueMap& plist, const std::string& folder);
    bool initWithSettings(const ParticleSettings& settings);

    const ParticleSettings& getSettings() const { return settings; }
    // Takes effect for particles emitted afterwards; the count limit applies at once.
    void setSettings(const ParticleSettings& value);
    void setDuration(float seconds) { settings.duration = seconds; }
    float getDuration() const { return settings.duration; }
    void setEmissionRate(float perSecond) { emissionRate = perSecond; }
    float getEmissionRate() const { return emissionRate; }
    void setGravity(const Vec2& gravity) { settings.gravity = gravity; }
    void setTotalParticles(int count);
    int getTotalParticles() const { return settings.totalParticles; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture; }
    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return settings.blend; }
    void setPositionType(PositionType type) { positionType = type; }
    PositionType getPositionType() const { return positionType; }
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish; }

    // Stops emitting; the living particles run their course.
    void stopSystem();
    // Drops every particle and emits again from the start of the duration.
    void resetSystem();
    bool isActive() const { return active; }
    bool isFull() const { return int(particles.size()) >= settings.totalParticles; }
    int getParticleCount() const { return int(particles.size()); }
    const std::vector<Particle>& getParticles() const { return particles; }
    float getElapsed() const { return elapsed; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

private:
    ParticleSystem() = default;
    bool loadTexture(const ValueMap& plist, const std::string& folder);
    void addParticle();
    void initParticle(Particle& particle) const;
    bool moveParticle(Particle& particle, float dt) const;
    Vec2 emitterPosition() const;
    void updateOpacityModifyRGB();
    Color4B vertexColor(const Color4F& color) const;

    ParticleSettings settings;
    float emissionRate = 0;
    Texture2D* texture = nullptr;
    PositionType positionType = PositionType::FREE;
    bool autoRemoveOnFinish = false;
    bool opacityModifyRGB = false;
    bool active = true;
    float elapsed = 0;
    float emitCounter = 0;
    std::vector<Particle> particles;
    std::vector<V3F_C4B_T2F_Quad> quads;
};

} // namespace pl
