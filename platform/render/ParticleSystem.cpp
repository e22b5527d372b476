/*
 * Turns a property dictionary into a live particle effect and draws it as textured quads. Creation
 * finds the texture, takes over the settings and resets the emitter; after that update emits new
 * particles, moves the living ones and drops the dead, and draw builds one quad for each survivor.
 * The particle list links the two halves. Random draws are made only at emission, where a particle
 * gets its starting values and its rates of change per second, so later steps just add rate times
 * dt.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/PropertyList.h"
#include "platform/render/Compression.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace pl {

namespace {

const char* const TAG = "pl.render";
constexpr float PI = 3.14159265358979f;
// Far above any effect's count; a larger "maxParticles" is a broken file, not a wish.
constexpr int MAX_PARTICLES = 10000;

float radians(float degrees) {
    return degrees * PI / 180;
}

// The fallback stands in only for an absent key; a key that is present counts even when its value
// is 0. Callers pass the member's current value, which leaves the default untouched.
float number(const ValueMap& plist, const char* key, float fallback) {
    auto found = plist.find(key);
    return found == plist.end() ? fallback : found->second.asFloat();
}

Color4F color(const ValueMap& plist, const std::string& prefix, const Color4F& fallback) {
    return {number(plist, (prefix + "Red").c_str(), fallback.r),
            number(plist, (prefix + "Green").c_str(), fallback.g),
            number(plist, (prefix + "Blue").c_str(), fallback.b),
            number(plist, (prefix + "Alpha").c_str(), fallback.a)};
}

Vec2 point(const ValueMap& plist, const std::string& prefix, const Vec2& fallback) {
    return {number(plist, (prefix + "x").c_str(), fallback.x),
            number(plist, (prefix + "y").c_str(), fallback.y)};
}

// The result lies within the variance on either side: 90 with a variance of 10 gives 80 to 100.
// The random call is made even for a variance of 0, so zeroing one does not shift the draws that
// follow.
float spread(float value, float variance) {
    return value + variance * Random::minusOneToOne();
}

Color4F spread(const Color4F& value, const Color4F& variance) {
    auto channel = [](float v, float var) { return std::clamp(spread(v, var), 0.f, 1.f); };
    return {channel(value.r, variance.r), channel(value.g, variance.g),
            channel(value.b, variance.b), channel(value.a, variance.a)};
}

} // namespace

ParticleSettings ParticleSettings::fromDictionary(const ValueMap& plist) {
    ParticleSettings s;
    // The cap is one past the limit, so that setSettings can still see the excess and log it:
    // 50000 becomes 10001 here and 10000 there.
    float count = number(plist, "maxParticles", float(s.totalParticles));
    // Held in range before the conversion; not-a-number counts as none.
    s.totalParticles = count > 0 ? int(std::min(count, float(MAX_PARTICLES) + 1)) : 0;
    s.duration = number(plist, "duration", s.duration);
    s.life = number(plist, "particleLifespan", s.life);
    s.lifeVar = number(plist, "particleLifespanVariance", s.lifeVar);
    s.emissionRate = number(plist, "emissionRate", s.emissionRate);
    s.angle = number(plist, "angle", s.angle);
    s.angleVar = number(plist, "angleVariance", s.angleVar);
    s.sourcePosition = point(plist, "sourcePosition", s.sourcePosition);
    s.posVar = point(plist, "sourcePositionVariance", s.posVar);
    s.startSize = number(plist, "startParticleSize", s.startSize);
    s.startSizeVar = number(plist, "startParticleSizeVariance", s.startSizeVar);
    s.endSize = number(plist, "finishParticleSize", s.endSize);
    s.endSizeVar = number(plist, "finishParticleSizeVariance", s.endSizeVar);
    s.startColor = color(plist, "startColor", s.startColor);
    s.startColorVar = color(plist, "startColorVariance", s.startColorVar);
    s.endColor = color(plist, "finishColor", s.endColor);
    s.endColorVar = color(plist, "finishColorVariance", s.endColorVar);
    s.startSpin = number(plist, "rotationStart", s.startSpin);
    s.startSpinVar = number(plist, "rotationStartVariance", s.startSpinVar);
    s.endSpin = number(plist, "rotationEnd", s.endSpin);
    s.endSpinVar = number(plist, "rotationEndVariance", s.endSpinVar);
    // Blend factors are GL enum numbers. They pass through float exactly, being far below 2^24,
    // where floats stop holding every integer.
    s.blend.src = GLenum(number(plist, "blendFuncSource", float(s.blend.src)));
    s.blend.dst = GLenum(number(plist, "blendFuncDestination", float(s.blend.dst)));
    // Only exactly 1 selects radius mode; a missing key or another number means gravity mode.
    s.mode = number(plist, "emitterType", 0) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    s.gravity = point(plist, "gravity", s.gravity);
    s.speed = number(plist, "speed", s.speed);
    s.speedVar = number(plist, "speedVariance", s.speedVar);
    s.radialAccel = number(plist, "radialAcceleration", s.radialAccel);
    s.radialAccelVar = number(plist, "radialAccelVariance", s.radialAccelVar);
    s.tangentialAccel = number(plist, "tangentialAcceleration", s.tangentialAccel);
    s.tangentialAccelVar = number(plist, "tangentialAccelVariance", s.tangentialAccelVar);
    s.rotationIsDir = number(plist, "rotationIsDir", 0) != 0;
    s.startRadius = number(plist, "maxRadius", s.startRadius);
    s.startRadiusVar = number(plist, "maxRadiusVariance", s.startRadiusVar);
    s.endRadius = number(plist, "minRadius", s.endRadius);
    s.endRadiusVar = number(plist, "minRadiusVariance", s.endRadiusVar);
    s.rotatePerSecond = number(plist, "rotatePerSecond", s.rotatePerSecond);
    s.rotatePerSecondVar = number(plist, "rotatePerSecondVariance", s.rotatePerSecondVar);
    return s;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    if (!system->initWithFile(plistFile)) {
        // Nothing else holds the object yet, so it is deleted directly instead of going through
        // the autorelease pool.
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

// No dictionary is read here, so apart from the count the system has the default settings, and it
// stays untextured and FREE until the setters change that.
ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* system = new ParticleSystem();
    ParticleSettings settings;
    settings.totalParticles = count;
    system->initWithSettings(settings);
    system->autorelease();
    return system;
}

ParticleSystem::~ParticleSystem() {
    releaseAndClear(texture);
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string path = FileUtils::getInstance().fullPathForFilename(plistFile);
    // An unresolved path yields an empty value, so a missing file and a file of the wrong kind
    // meet in the same check and log line.
    Value root = path.empty() ? Value() : PropertyList::readFile(path);
    if (root.getType() != Value::Type::MAP) {
        logPrint(LOG_ERROR, TAG, "no particle system from \"%s\"", plistFile.c_str());
        return false;
    }
    // The folder keeps its slash: "fx/fire.plist" gives "fx/". Without a slash find_last_of
    // returns npos, npos + 1 wraps to 0, and the folder is empty.
    return initWithDictionary(root.asValueMap(), path.substr(0, path.find_last_of('/') + 1));
}

bool ParticleSystem::initWithDictionary(const ValueMap& plist, const std::string& folder) {
    // The texture comes first because it is the step that can reject the dictionary; on failure no
    // settings have been applied.
    if (!loadTexture(plist, folder)) {
        return false;
    }
    ParticleSettings loaded = ParticleSettings::fromDictionary(plist);
    initWithSettings(loaded);
    setPosition(loaded.sourcePosition);
    auto type = plist.find("positionType");
    int positionIndex = type == plist.end() ? 0 : type->second.asInt();
    // Values other than 1 and 2 fall back to FREE, the same as a missing key.
    positionType = positionIndex == 1   ? PositionType::RELATIVE
                   : positionIndex == 2 ? PositionType::GROUPED
                                        : PositionType::FREE;
    return true;
}

bool ParticleSystem::initWithSettings(const ParticleSettings& value) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSettings(value);
    updateOpacityModifyRGB();
    // Clears particles left from earlier settings, so initialising again starts from an empty
    // list.
    resetSystem();
    return true;
}

// The texture named by "textureFileName" (next to the plist, then through the search paths),
// else the picture embedded in "textureImageData" (base64 of a gzip or zlib stream), cached
// under the file name. A system without either draws with the renderer's white texture.
bool ParticleSystem::loadTexture(const ValueMap& plist, const std::string& folder) {
    auto read = [&](const char* key) {
        auto found = plist.find(key);
        return found == plist.end() ? std::string() : found->second.asString();
    };
    std::string name = read("textureFileName");
    FileUtils& files = FileUtils::getInstance();
    if (!name.empty()) {
        std::string beside = folder + name;
        std::string file = files.isFileExist(beside) ? beside : name;
        // With no such file the bare name may still be a cache key: the embedded picture is stored
        // under it further down, so a second system with the same name skips the decoding.
        Texture2D* found = files.isFileExist(file)
                               ? TextureCache::getInstance().addImage(file)
                               : TextureCache::getInstance().getTextureForKey(name);
        if (found) {
            setTexture(found);
            return true;
        }
    }
    std::string embedded = read("textureImageData");
    // Having no picture at all is not a failure; the system is still created.
    if (embedded.empty()) {
        if (!name.empty()) {
            logPrint(LOG_WARN, TAG, "no particle texture \"%s\"; the particles draw untextured",
                     name.c_str());
        }
        return true;
    }
    // An encoded picture is smaller than the pixels of the largest picture decoded.
    constexpr std::size_t largestPicture = std::size_t(Image::MAX_SIDE) * Image::MAX_SIDE * 4;
    std::vector<unsigned char> bytes = inflateIfCompressed(decodeBase64(embedded), largestPicture);
    auto* image = new Image();
    bool decoded = !bytes.empty() && image->initWithImageData(bytes.data(), bytes.size());
    Texture2D* made = decoded ? TextureCache::getInstance().addImage(image, name) : nullptr;
    image->release();
    // Unlike an absent picture, one that is present but unreadable fails the load, and create then
    // returns null.
    if (!made) {
        logPrint(LOG_ERROR, TAG, "the particle texture \"%s\" cannot be decoded", name.c_str());
        return false;
    }
    setTexture(made);
    return true;
}

void ParticleSystem::setSettings(const ParticleSettings& value) {
    settings = value;
    if (settings.totalParticles > MAX_PARTICLES) {
        logPrint(LOG_WARN, TAG, "%d particles asked for; %d kept", settings.totalParticles,
                 MAX_PARTICLES);
    }
    settings.totalParticles = std::clamp(settings.totalParticles, 0, MAX_PARTICLES);
    // An explicit rate wins. Otherwise the rate is the one that just fills the system within one
    // lifespan: 100 particles living 2 seconds give 50 per second. A lifespan of 0 leaves the rate
    // at 0, and update then emits nothing.
    emissionRate = settings.emissionRate > 0 ? settings.emissionRate
                   : settings.life > 0       ? float(settings.totalParticles) / settings.life
                                             : 0;
    updateOpacityModifyRGB();
    // New particles are appended, so shrinking drops the most recently emitted ones.
    if (int(particles.size()) > settings.totalParticles) {
        particles.resize(std::size_t(settings.totalParticles));
    }
}

// Going through setSettings also recomputes the emission rate, which replaces a rate given earlier
// to setEmissionRate.
void ParticleSystem::setTotalParticles(int count) {
    ParticleSettings changed = settings;
    changed.totalParticles = count;
    setSettings(changed);
}

// The premultiply flag depends on both texture and blend, so each of the two setters has to
// refresh it.
void ParticleSystem::setTexture(Texture2D* value) {
    retainAssign(texture, value);
    updateOpacityModifyRGB();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blend) {
    settings.blend = blend;
    updateOpacityModifyRGB();
}

// Colours are premultiplied only for a premultiplied texture drawn with the premultiplied
// blend; any other blend gets the plain colour, as the plists were authored against.
void ParticleSystem::updateOpacityModifyRGB() {
    opacityModifyRGB = texture && texture->hasPremultipliedAlpha() &&
                       settings.blend == BlendFunc::ALPHA_PREMULTIPLIED;
}

void ParticleSystem::stopSystem() {
    active = false;
    // A stopped system reports its full duration as elapsed, even when stopped early.
    elapsed = settings.duration;
    emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    active = true;
    elapsed = 0;
    emitCounter = 0;
    particles.clear();
}

// Updates run only between onEnter and onExit. Outside a scene particles neither age nor move, and
// since the list is kept they carry on when the node returns.
void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// The space of the result depends on the position type: world space for FREE, the parent's space
// otherwise. Particles store it as startPos, and draw compares it with a fresh call, so both must
// use the same type.
Vec2 ParticleSystem::emitterPosition() const {
    return positionType == PositionType::FREE ? convertToWorldSpace(Vec2::ZERO) : position;
}

void ParticleSystem::initParticle(Particle& p) const {
    const ParticleSettings& s = settings;
    // A variance larger than the lifespan can draw a negative life; it becomes 0, and the particle
    // dies at its first move.
    p.timeToLive = std::max(0.f, spread(s.life, s.lifeVar));
    p.pos = Vec2(spread(0, s.posVar.x), spread(0, s.posVar.y));
    p.startPos = emitterPosition();
    p.color = spread(s.startColor, s.startColorVar);
    Color4F end = spread(s.endColor, s.endColorVar);
    // The rates below divide by this, so a life of 0 is raised to a tiny positive number to keep
    // them finite.
    float life = std::max(p.timeToLive, 1e-6f);
    // Change per second, so that the end colour is reached as life runs out: alpha going from 1 to
    // 0 over 2 seconds gives -0.5.
    p.deltaColor = {(end.r - p.color.r) / life, (end.g - p.color.g) / life,
                    (end.b - p.color.b) / life, (end.a - p.color.a) / life};
    p.size = std::max(0.f, spread(s.startSize, s.startSizeVar));
    // A negative setting means the end size equals the drawn start size, variance included, which
    // makes the rate 0.
    float endSize = s.endSize < 0 ? p.size : std::max(0.f, spread(s.endSize, s.endSizeVar));
    p.deltaSize = (endSize - p.size) / life;
    p.rotation = spread(s.startSpin, s.startSpinVar);
    p.deltaRotation = (spread(s.endSpin, s.endSpinVar) - p.rotation) / life;
    float angle = radians(spread(s.angle, s.angleVar));
    if (s.mode == ParticleSettings::Mode::GRAVITY) {
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * spread(s.speed, s.speedVar);
        p.radialAccel = spread(s.radialAccel, s.radialAccelVar);
        p.tangentialAccel = spread(s.tangentialAccel, s.tangentialAccelVar);
        if (s.rotationIsDir) {
            // The sign flips because rotation counts clockwise while atan2 counts
            // counterclockwise. A particle heading straight up gets -90, which draw turns back
            // into a quarter turn counterclockwise, so the quad's right side leads.
            p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180 / PI;
        }
        return;
    }
    p.radius = spread(s.startRadius, s.startRadiusVar);
    float endRadius = s.endRadius < 0 ? p.radius : spread(s.endRadius, s.endRadiusVar);
    p.deltaRadius = (endRadius - p.radius) / life;
    p.angle = angle;
    // Held in radians per second in spite of the member's name, because moveParticle adds it to an
    // angle in radians: 90 degrees becomes about 1.57.
    p.degreesPerSecond = radians(spread(s.rotatePerSecond, s.rotatePerSecondVar));
}

void ParticleSystem::addParticle() {
    particles.emplace_back();
    initParticle(particles.back());
}

// False when the particle's life is over.
bool ParticleSystem::moveParticle(Particle& p, float dt) const {
    // Life is charged before any movement, so a particle that expires in this step is dropped
    // without being moved.
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
        return false;
    }
    if (settings.mode == ParticleSettings::Mode::GRAVITY) {
        // At the exact centre there is no outward direction, and dividing by a length of 0 would
        // spread not-a-number into the position.
        Vec2 radial = p.pos == Vec2::ZERO ? Vec2::ZERO : p.pos / p.pos.length();
        // The outward direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
        Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
        // Velocity changes before position, so the new velocity already counts in this step.
        // Swapping the two lines would alter every path.
        p.dir += (radial * p.radialAccel + tangential + settings.gravity) * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // The minus signs put angle 0 to the left of the emitter and angle 90 degrees below it.
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    auto clamp01 = [](float v) { return std::clamp(v, 0.f, 1.f); };
    // A frame longer than the remaining fade could overshoot, so channels are clamped after each
    // step.
    p.color = {clamp01(p.color.r + p.deltaColor.r * dt), clamp01(p.color.g + p.deltaColor.g * dt),
               clamp01(p.color.b + p.deltaColor.b * dt), clamp01(p.color.a + p.deltaColor.a * dt)};
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    return true;
}

void ParticleSystem::update(float dt) {
    if (active && emissionRate > 0) {
        float interval = 1 / emissionRate;
        // Time does not build up while the system is full; otherwise a long full spell would end
        // in a burst as soon as places came free.
        if (!isFull()) {
            emitCounter += dt;
        }
        // Emits as many as the time allows and carries the rest over. At 50 per second the
        // interval is 0.02, so a 0.05 second frame emits two and keeps 0.01.
        while (!isFull() && emitCounter > interval) {
            addParticle();
            emitCounter -= interval;
        }
        elapsed += dt;
        // A negative duration never passes this test, so such a system emits until it is stopped.
        if (settings.duration >= 0 && elapsed > settings.duration) {
            stopSystem();
        }
    }
    // Particles emitted just above are moved here too, by the whole frame. Places freed by the
    // dead are filled at the next update at the earliest.
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [&](Particle& p) { return !moveParticle(p, dt); }),
                    particles.end());
    if (!active && particles.empty() && autoRemoveOnFinish && parent) {
        unscheduleUpdate();
        // The last use of this node: removal may delete it.
        removeFromParentAndCleanup(true);
    }
}

Color4B ParticleSystem::vertexColor(const Color4F& c) const {
    float alpha = c.a * displayedOpacity / 255.f;
    // Premultiplied drawing needs the colour scaled by the final alpha, node opacity included.
    // White at alpha 0.5 on an opaque, untinted node gives 128 in all four channels; without the
    // flag the colour stays 255 and only alpha is 128.
    float tint = opacityModifyRGB ? alpha : 1;
    auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return Color4B(byte(c.r * tint * displayedColor.r / 255.f),
                   byte(c.g * tint * displayedColor.g / 255.f),
                   byte(c.b * tint * displayedColor.b / 255.f), byte(alpha));
}

void ParticleSystem::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!renderer || particles.empty()) {
        return;
    }
    // FREE and RELATIVE particles keep the place they were emitted from: the emitter's move
    // since then (world space taken into the node's, or parent space) is taken off.
    Mat4 toNode = positionType == PositionType::FREE ? getWorldToNodeTransform() : Mat4::IDENTITY;
    // Both ends of the move go through the same transform before being subtracted, so the node's
    // own rotation and scale are allowed for.
    Vec2 current = toNode.transformPoint(emitterPosition());
    // Clearing keeps the vector's storage, so a steady particle count needs no new allocation each
    // frame.
    quads.clear();
    for (const Particle& p : particles) {
        // With the emitter now at 30 and the particle emitted at 10, 20 is taken off, which
        // cancels the node's move. GROUPED particles skip this and follow the node.
        Vec2 at = positionType == PositionType::GROUPED
                      ? p.pos
                      : p.pos - (current - toNode.transformPoint(p.startPos));
        float half = p.size / 2;
        // Positive rotation is clockwise, but the corner formula turns counterclockwise, hence the
        // minus.
        float turn = -radians(p.rotation);
        float c = std::cos(turn), s = std::sin(turn);
        auto corner = [&](float x, float y) {
            return Vec3(at.x + x * c - y * s, at.y + x * s + y * c, 0);
        };
        V3F_C4B_T2F_Quad quad{};
        quad.bl.vertices = corner(-half, -half);
        quad.br.vertices = corner(half, -half);
        quad.tl.vertices = corner(-half, half);
        quad.tr.vertices = corner(half, half);
        // Texture v runs downwards, so the top corners take 0 and the bottom ones 1.
        quad.tl.texCoords = {0, 0};
        quad.bl.texCoords = {0, 1};
        quad.tr.texCoords = {1, 0};
        quad.br.texCoords = {1, 1};
        quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = vertexColor(p.color);
        quads.push_back(quad);
    }
    Texture2D* drawn = texture ? texture : renderer->getWhiteTexture();
    renderer->addQuads(globalZOrder, drawn, nullptr, settings.blend, quads.data(), quads.size(),
                       transform);
}

} // namespace pl
