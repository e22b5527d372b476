/*
 * Runs particle systems over stepped time and checks their counts, positions, pixels and settings.
 * Most tests load a property list through addSystem(), which also places the system in the scene
 * so that step() advances it; the last two fill an empty system from a dictionary built in place.
 * Emission, life and duration are checked as counts at chosen frames, and placement is read from
 * the particle list or from the ink on the screen. Random numbers come from one generator, so a
 * test that depends on them seeds it before the system is made. Bad input either fails the load
 * with a log line or is replaced by a usable value.
 */
#include "tests/support/render/CompressedZeros.h"
#include "tests/support/render/RenderFixture.h"
#include "tests/support/render/ScreenInk.h"

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture2D.h"

#include <cmath>

namespace {

std::string nodesFixture(const std::string& name) {
    return std::string(GAME_FIXTURES_DIR) + "/nodes/" + name;
}

} // namespace

class ParticleSystemTest : public RenderFixture {
protected:
    // Returns null when loading fails, after recording the failure. A fatal assertion cannot be
    // used in a function that returns a value, so callers that go on to use the system assert on
    // the result themselves.
    pl::ParticleSystem* addSystem(const std::string& name, const pl::Vec2& at = {20, 20}) {
        pl::ParticleSystem* system = pl::ParticleSystem::create(nodesFixture(name));
        EXPECT_NE(nullptr, system);
        if (system) {
            system->setPosition(at);
            scene()->addChild(system);
        }
        return system;
    }
};

TEST_F(ParticleSystemTest, CountFollowsEmissionLifeAndDurationOverSteppedTime) {
    // 10 particles a second, each living 1 s, for 2 s; then the system finishes.
    pl::Random::seed(1);
    pl::ParticleSystem* system = addSystem("steady.plist");
    ASSERT_NE(nullptr, system);
    // Auto-removal makes the scene drop its reference when the system finishes. This extra one
    // keeps the object alive for the getParent() check at the end and is given back by release().
    system->retain();
    system->setAutoRemoveOnFinish(true);
    struct Case {
        int frame; // at 60 frames a second, counted from the start
        int low, high;
        bool active;
    };
    // The frames fall between births where an exact count is wanted: frame 15 is 0.25 s, after the
    // births at 0.1 and 0.2 s. Frame 150 is 2.5 s, when emission has ended and those born after
    // 1.5 s still live, about 5. By frame 192, at 3.2 s, the last has died.
    const Case cases[] = {
        {15, 2, 2, true},   {33, 5, 5, true},   {63, 10, 10, true}, {90, 9, 10, true},
        {150, 4, 6, false}, {170, 2, 4, false}, {192, 0, 0, false},
    };
    int done = 0;
    for (const Case& c : cases) {
        // Frames in the table count from the start, so the step is just the difference to the
        // previous case, for example 33 - 15 = 18.
        step(c.frame - done);
        done = c.frame;
        EXPECT_GE(system->getParticleCount(), c.low) << "frame " << c.frame;
        EXPECT_LE(system->getParticleCount(), c.high) << "frame " << c.frame;
        EXPECT_EQ(c.active, system->isActive()) << "frame " << c.frame;
    }
    EXPECT_EQ(nullptr, system->getParent());
    system->release();
}

TEST_F(ParticleSystemTest, ASeededRunRepeatsExactly) {
    auto positions = [this](std::uint32_t seed) {
        // Seeding comes before creation, so that any random number the system takes belongs to the
        // repeatable sequence.
        pl::Random::seed(seed);
        pl::ParticleSystem* system = addSystem("spread.plist");
        step(30);
        std::vector<float> out;
        for (const auto& p : system->getParticles()) {
            out.insert(out.end(), {p.pos.x, p.pos.y});
        }
        // A system left in the scene would be stepped along with the next one and take numbers
        // from the same generator, so the two runs would differ.
        system->removeFromParent();
        return out;
    };
    std::vector<float> first = positions(7);
    // Two floats a particle, so at least four particles. Without this, two empty lists would pass
    // as a repeat.
    EXPECT_GE(first.size(), 8u);
    EXPECT_EQ(first, positions(7));
    EXPECT_NE(first, positions(8));
}

TEST_F(ParticleSystemTest, RadiusModeCirclesTheEmitter) {
    pl::Random::seed(3);
    pl::ParticleSystem* system = addSystem("radius.plist");
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(pl::ParticleSettings::Mode::RADIUS, system->getSettings().mode);
    step(40);
    ASSERT_GT(system->getParticleCount(), 3);
    for (const auto& p : system->getParticles()) {
        // Particle positions are relative to the emitter: the system stands at (20, 20), yet the
        // length comes out as the radius of 10.
        EXPECT_NEAR(10, p.pos.length(), 1e-3);
    }
}

TEST_F(ParticleSystemTest, GravityPullsParticlesAlong) {
    pl::ParticleSystem* system = addSystem("steady.plist");
    ASSERT_NE(nullptr, system);
    system->setGravity(pl::Vec2(0, -100));
    step(20);
    ASSERT_GT(system->getParticleCount(), 0);
    // After 20 frames, a third of a second, none of the particles with their 1 s life has died, so
    // the front of the list is still the first one born. At about 0.23 s of age it has fallen
    // roughly 100 / 2 * 0.23 * 0.23 = 2.7 units.
    const auto& oldest = system->getParticles().front();
    EXPECT_LT(oldest.pos.y, -1);
    EXPECT_FLOAT_EQ(0, oldest.pos.x);
}

TEST_F(ParticleSystemTest, FreeParticlesStayBehindAndGroupedOnesFollow) {
    struct Case {
        pl::ParticleSystem::PositionType type;
        float scale;
        int inkX; // where the particles show after the node moves from x 20 to x 44
    };
    // The second row repeats FREE at scale 2, because undoing the node's move must also take its
    // scale into account: the ink widens to 16 to 24 but stays centred on 20. RELATIVE stays
    // behind as well, since it is the node itself that moves and not its parent.
    const Case cases[] = {{pl::ParticleSystem::PositionType::FREE, 1, 20},
                          {pl::ParticleSystem::PositionType::FREE, 2, 20},
                          {pl::ParticleSystem::PositionType::RELATIVE, 1, 20},
                          {pl::ParticleSystem::PositionType::GROUPED, 1, 44}};
    for (const Case& c : cases) {
        scene()->removeAllChildren();
        pl::ParticleSystem* system = addSystem("steady.plist");
        ASSERT_NE(nullptr, system);
        system->setPositionType(c.type);
        system->setScale(c.scale);
        step(20);
        // Stopped before the move, the system has just the particles born at x 20, so ink near 44
        // can come from nothing but their following the node.
        system->stopSystem();
        system->setPosition(44, 20);
        drawFrame();
        ScreenInk::Box ink = ScreenInk::capture(FRAME_WIDTH, FRAME_HEIGHT).inkBox();
        // 4 units wide, times the scale.
        int half = int(2 * c.scale);
        EXPECT_EQ(c.inkX - half, ink.x0) << int(c.type) << " at scale " << c.scale;
        EXPECT_EQ(c.inkX + half, ink.x1) << int(c.type) << " at scale " << c.scale;
    }
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndResetStartsAgain) {
    pl::ParticleSystem* system = addSystem("steady.plist");
    ASSERT_NE(nullptr, system);
    step(33);
    int before = system->getParticleCount();
    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    // The oldest particle was born at about 0.1 s and now, at 0.75 s, is still within its 1 s
    // life, so an ended emission leaves the count as it was. The 60 frames after that outlast the
    // youngest too.
    step(12);
    EXPECT_EQ(before, system->getParticleCount());
    step(60);
    EXPECT_EQ(0, system->getParticleCount());
    // Without auto-removal a system that has run empty stays in the scene, which is what allows it
    // to be reset.
    EXPECT_EQ(scene(), system->getParent());
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_FLOAT_EQ(0, system->getElapsed());
    // Fifteen frames after the reset give 2 particles, the same as fifteen frames after a first
    // start.
    step(15);
    EXPECT_EQ(2, system->getParticleCount());
}

TEST_F(ParticleSystemTest, EmbeddedTextureIsInflatedAndDrawn) {
    pl::ParticleSystem* system = addSystem("embedded.plist", {30, 24});
    ASSERT_NE(nullptr, system);
    ASSERT_NE(nullptr, system->getTexture());
    EXPECT_EQ(2, system->getTexture()->getPixelsWide());
    step(10);
    EXPECT_TRUE(colorNear(screenPixel(30, 24), {255, 0, 0, 255}));
}

TEST_F(ParticleSystemTest, MissingKeysTakeTheDefaults) {
    pl::ParticleSystem* system = addSystem("sparse.plist");
    ASSERT_NE(nullptr, system);
    const pl::ParticleSettings& s = system->getSettings();
    EXPECT_EQ(5, s.totalParticles);
    EXPECT_FLOAT_EQ(-1, s.duration);
    EXPECT_FLOAT_EQ(16, s.startSize);
    // The rate is the particle total divided by the life: 5 at 2.5 a second means 2 s each.
    EXPECT_FLOAT_EQ(2.5f, system->getEmissionRate());
    EXPECT_EQ(pl::BlendFunc::ALPHA_PREMULTIPLIED, system->getBlendFunc());
    EXPECT_EQ(pl::ParticleSystem::PositionType::GROUPED, system->getPositionType());
    // A texture file that is not found is tolerated: the system is still made and reports the
    // loss. Embedded data that cannot be decoded makes creation fail instead.
    EXPECT_EQ(nullptr, system->getTexture());
    EXPECT_TRUE(pl::LogCapture::contains(
        "no particle texture \"gone.png\"; the particles draw untextured"));
    // Ten seconds go by, so a duration of -1 is shown to mean no end. Births and deaths balance
    // near the total of 5, which is also the upper limit.
    step(600);
    EXPECT_TRUE(system->isActive());
    EXPECT_GE(system->getParticleCount(), 4);
    EXPECT_LE(system->getParticleCount(), 5);
}

// Three separate stages fail here: the file is absent, the file is no property list, and the list
// is readable but its embedded picture is not.
TEST_F(ParticleSystemTest, MissingFileOrBrokenTextureGivesNullAndALogLine) {
    expectLog("digits.fnt\"");
    expectLog("malformed property list");
    expectLog("image data is neither PNG nor JPEG");
    EXPECT_EQ(nullptr, pl::ParticleSystem::create("particles/none.plist"));
    EXPECT_TRUE(pl::LogCapture::contains("no particle system from \"particles/none.plist\""));
    EXPECT_EQ(nullptr, pl::ParticleSystem::create(nodesFixture("digits.fnt")));
    EXPECT_EQ(nullptr, pl::ParticleSystem::create(nodesFixture("broken_texture.plist")));
    EXPECT_TRUE(
        pl::LogCapture::contains("the particle texture \"embedded_red.png\" cannot be decoded"));
}

TEST_F(ParticleSystemTest, AnEmbeddedTextureInflatingBeyondTheLargestPictureIsRefused) {
    // Four bytes for each pixel of the largest square picture. The data built below inflates to
    // one byte more, the smallest size that must be refused; being all zeros, it is short when
    // compressed.
    std::size_t largest = std::size_t(pl::Image::MAX_SIDE) * pl::Image::MAX_SIDE * 4;
    pl::ValueMap plist;
    plist["textureFileName"] = pl::Value("bomb.png");
    plist["textureImageData"] = pl::Value(base64(compressedZeros(largest + 1, true)));
    pl::ParticleSystem* system = pl::ParticleSystem::createWithTotalParticles(0);
    EXPECT_FALSE(system->initWithDictionary(plist, ""));
    EXPECT_TRUE(pl::LogCapture::contains("compressed data inflates beyond the " +
                                         std::to_string(largest) + " bytes expected"));
    EXPECT_TRUE(pl::LogCapture::contains("the particle texture \"bomb.png\" cannot be decoded"));
}

TEST_F(ParticleSystemTest, AnOutlandishCountIsHeldToTheLimit) {
    pl::ParticleSystem* system = pl::ParticleSystem::createWithTotalParticles(0);
    pl::ValueMap plist;
    plist["maxParticles"] = pl::Value(1e12);
    plist["particleLifespan"] = pl::Value(std::nan(""));
    ASSERT_TRUE(system->initWithDictionary(plist, ""));
    EXPECT_EQ(10000, system->getTotalParticles());
    // The huge number is cut to one above the limit before it is reported, so the line says 10001
    // and not 1e12.
    EXPECT_TRUE(pl::LogCapture::contains("10001 particles asked for; 10000 kept"));
    // A life that is not a number must not spread into the rate; it gives 0, so nothing is
    // emitted.
    EXPECT_FLOAT_EQ(0, system->getEmissionRate());
}
