/*
 * Checks how a plist of shapes becomes Box2D fixtures: the loader reads a file, keeps its named
 * bodies and its pixels-to-metres ratio, and adds a body's fixtures to a Box2D body on request. A
 * test loads a stored file or one it has just written, usually makes a body through bodyWith, and
 * compares the fixtures and the captured log lines with what it expects. The loader is one shared
 * instance, so results depend on the files loaded before and on reset, while the Box2D world is
 * new for each test.
 */
#include "framework/physics/PhysicsLoader.h"

#include "platform/engine/FileUtils.h"
#include "tests/support/PlatformFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace {

const std::string FIXTURES = std::string(GAME_FIXTURES_DIR) + "/physics/";

using Points = std::vector<std::pair<float, float>>;

// A polygon's vertices in a fixed order: Box2D keeps the convex hull in its own order.
Points sortedVertices(const b2PolygonShape& polygon) {
    // Pairs sort by x and then by y, so an expected list has to be written in that order too, as
    // in (-1, -1), (-1, 0), (0, -1), (0, 0).
    Points points;
    for (int i = 0; i < polygon.m_count; ++i) {
        points.emplace_back(polygon.m_vertices[i].x, polygon.m_vertices[i].y);
    }
    std::sort(points.begin(), points.end());
    return points;
}

// Counts log entries and not occurrences: an entry that holds the text twice counts once. An exact
// count also catches a message that is logged twice, which a plain search for the text would miss.
size_t countLinesWith(const std::string& text) {
    auto lines = pl::LogCapture::entries();
    return std::count_if(lines.begin(), lines.end(), [&](const pl::LogEntry& line) {
        return line.text.find(text) != std::string::npos;
    });
}

// gtest builds a new object of this class for each test, so the world starts without bodies, but
// loader points at the one instance that the tests share.
class PhysicsLoaderTest : public PlatformFixture {
protected:
    // A new dynamic body of the test's world, with the named shape's fixtures as stored.
    b2Body* bodyWith(const std::string& name) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        b2Body* body = world.CreateBody(&def);
        loader->addFixturesToBodyWithFilter(body, name);
        return body;
    }

    // The body's fixtures in the order they were added (Box2D lists the newest first).
    static std::vector<b2Fixture*> fixturesOf(b2Body* body) {
        std::vector<b2Fixture*> fixtures;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            // Inserting at the front turns Box2D's newest-first list round, so index 0 is the
            // fixture added first and the tests can address fixtures by their order in the file.
            fixtures.insert(fixtures.begin(), f);
        }
        return fixtures;
    }

    static void expectFilter(const b2Fixture* fixture, uint16 category, uint16 mask, int16 group) {
        const b2Filter& filter = fixture->GetFilterData();
        EXPECT_EQ(filter.categoryBits, category);
        EXPECT_EQ(filter.maskBits, mask);
        EXPECT_EQ(filter.groupIndex, group);
    }

    // The path of a copy of water_shape.plist with the last `from` replaced by `to`.
    std::string waterVariant(const std::string& from, const std::string& to) {
        std::ifstream in(FIXTURES + "water_shape.plist");
        std::stringstream text;
        text << in.rdbuf();
        std::string changed = text.str();
        // The same text may occur earlier in the file, so the choice of the last match matters:
        // the tests below rely on it to hit the ptm ratio with 32 and the polygons' density with
        // 1.5.
        size_t at = changed.rfind(from);
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and does
        // not compile in a function that returns a string. The test goes on after a failure, so
        // the condition below keeps replace from throwing on npos.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            changed.replace(at, from.size(), to);
        }
        // Each call writes to the same path, so a variant has to be loaded before the next one is
        // made.
        std::string path = writableFolder() + "variant.plist";
        EXPECT_TRUE(pl::FileUtils::writeFileAtomically(path, changed));
        return path;
    }

    PhysicsLoader* loader = PhysicsLoader::getInstance();
    b2World world{b2Vec2(0, -10)};
};

TEST_F(PhysicsLoaderTest, PolygonsAndCircleBecomeFixturesInMetres) {
    // The file is named relative to this folder, so the load below also covers the lookup through
    // the search path.
    pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR);
    loader->addShapesWithFile("physics/water_shape.plist");

    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32);
    EXPECT_EQ(loader->getAnchorPointForShape("water"), pl::Vec2(0.5f, 0.25f));
    std::vector<b2Fixture*> fixtures = fixturesOf(bodyWith("water"));
    ASSERT_EQ(fixtures.size(), 3u);

    // In metres, and already in the order sortedVertices gives. At 32 pixels to a metre the corner
    // (2, 1) stands for the pixel (64, 32).
    const Points polygons[] = {{{0, 0}, {2, 0}, {2, 1}}, {{-1, -1}, {-1, 0}, {0, -1}, {0, 0}}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(fixtures[i]->GetType(), b2Shape::e_polygon);
        auto* polygon = static_cast<const b2PolygonShape*>(fixtures[i]->GetShape());
        EXPECT_EQ(sortedVertices(*polygon), polygons[i]);
        // Both polygons carry the same filter and material. The mask 65533 is 65535 - 2, so it
        // leaves out just the fixtures' own category 2, and in Box2D fixtures that share a
        // negative group do not collide with each other.
        expectFilter(fixtures[i], 2, 65533, -3);
        EXPECT_FLOAT_EQ(fixtures[i]->GetFriction(), 0.25f);
        EXPECT_FLOAT_EQ(fixtures[i]->GetDensity(), 1.5f);
        EXPECT_FLOAT_EQ(fixtures[i]->GetRestitution(), 0.75f);
        EXPECT_TRUE(fixtures[i]->IsSensor());
    }

    ASSERT_EQ(fixtures[2]->GetType(), b2Shape::e_circle);
    auto* circle = static_cast<const b2CircleShape*>(fixtures[2]->GetShape());
    // A radius of 0.5 m is 16 pixels at a ratio of 32, and the centre (1, 0) is the pixel (32, 0).
    EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(circle->m_p.x, 1);
    EXPECT_FLOAT_EQ(circle->m_p.y, 0);
    expectFilter(fixtures[2], 4, 1, 5);
    EXPECT_FLOAT_EQ(fixtures[2]->GetDensity(), 2);
    EXPECT_FALSE(fixtures[2]->IsSensor());
}

TEST_F(PhysicsLoaderTest, GivenFilterOverridesTheFileAndIsKept) {
    loader->addShapesWithFile(FIXTURES + "water_shape.plist");
    b2BodyDef def;
    b2Body* first = world.CreateBody(&def);

    // The filter passed here replaces the stored one for all three fixtures of the shape, the
    // circle included. It also stays in the loader, so the second body gets it although bodyWith
    // passes no filter.
    loader->addFixturesToBody(first, "water", 1, 0xFFFF, -2);
    b2Body* second = bodyWith("water");

    for (b2Body* body : {first, second}) {
        std::vector<b2Fixture*> fixtures = fixturesOf(body);
        ASSERT_EQ(fixtures.size(), 3u);
        for (b2Fixture* fixture : fixtures) {
            expectFilter(fixture, 1, 0xFFFF, -2);
        }
    }
}

TEST_F(PhysicsLoaderTest, ReloadReplacesTheBodyOfTheSameName) {
    loader->addShapesWithFile(FIXTURES + "water_shape.plist");
    // The second file brings its own ratio and its own water. The old shape is replaced and not
    // merged: one circle is left where there were two polygons and a circle.
    loader->addShapesWithFile(FIXTURES + "water_reload.plist");

    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 64);
    EXPECT_EQ(loader->getAnchorPointForShape("water"), pl::Vec2(1, 1));
    std::vector<b2Fixture*> water = fixturesOf(bodyWith("water"));
    ASSERT_EQ(water.size(), 1u);
    ASSERT_EQ(water[0]->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(water[0]->GetShape()->m_radius, 0.5f);
    // A body of this name yields no fixtures, so the fixture list of the new Box2D body stays
    // empty.
    EXPECT_TRUE(fixturesOf(bodyWith("bowl")).empty());
}

TEST_F(PhysicsLoaderTest, ResetForgetsBodiesButKeepsFixturesAlreadyMade) {
    expectLog("PhysicsLoader: body rock: polygon of 2 points skipped: needs 3 to 8 points");
    expectLog("PhysicsLoader: body rock: polygon of 3 points skipped: has no area");
    expectLog(
        "PhysicsLoader: body rock: polygon of 4 points skipped: has fewer than 3 distinct points");
    expectLog("PhysicsLoader: body rock: polygon of 9 points skipped: needs 3 to 8 points");
    expectLog("PhysicsLoader: addFixturesToBodyWithFilter: no body named water");
    expectLog("PhysicsLoader: getAnchorPointForShape: no body named water");
    loader->addShapesWithFile(FIXTURES + "water_shape.plist");
    b2Body* made = bodyWith("water");

    // Reset drops the loader's shapes, but the fixtures made from them belong to the Box2D world
    // and stay on their body. The file loaded next has no water, so a later find of that name
    // could come only from state that reset had left behind.
    loader->reset();
    loader->addShapesWithFile(FIXTURES + "bad_polygons.plist");

    EXPECT_EQ(fixturesOf(made).size(), 3u);
    EXPECT_TRUE(fixturesOf(bodyWith("water")).empty());
    EXPECT_EQ(loader->getAnchorPointForShape("water"), pl::Vec2::ZERO);
    // One line comes from bodyWith and one from getAnchorPointForShape, which answers an unknown
    // name with a zero anchor.
    EXPECT_EQ(countLinesWith("no body named water"), 2u);
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32);
}

TEST_F(PhysicsLoaderTest, BadPolygonsAreSkippedWithALogLine) {
    expectLog("PhysicsLoader: body rock: polygon of 2 points skipped: needs 3 to 8 points");
    loader->addShapesWithFile(FIXTURES + "bad_polygons.plist");

    // Of two points, collinear, four points welded into one, nine points, and one good one.
    std::vector<b2Fixture*> fixtures = fixturesOf(bodyWith("rock"));
    // Fatal, because the next line reads fixtures[0].
    ASSERT_EQ(fixtures.size(), 1u);
    auto* polygon = static_cast<const b2PolygonShape*>(fixtures[0]->GetShape());
    EXPECT_EQ(sortedVertices(*polygon), (Points{{0, 0}, {0, 1}, {1, 0}}));
    // Four of the five polygons are refused with one line each, and the fifth is the fixture
    // checked above. A bad polygon does not cost the body its good ones.
    EXPECT_EQ(countLinesWith("body rock: polygon of"), 4u);
    EXPECT_TRUE(pl::LogCapture::contains(
        "PhysicsLoader: body rock: polygon of 9 points skipped: needs 3 to 8 points"));
    EXPECT_TRUE(pl::LogCapture::contains(
        "PhysicsLoader: body rock: polygon of 4 points skipped: has fewer than 3 distinct points"));
    EXPECT_TRUE(pl::LogCapture::contains(
        "PhysicsLoader: body rock: polygon of 3 points skipped: has no area"));
}

// A shape file of one body "rock" whose one POLYGON fixture holds `polygons`, in pixels, ptm 32.
std::string rockFile(const std::vector<std::vector<b2Vec2>>& polygons) {
    std::ostringstream out;
    // Nine significant digits are enough to write a float as text and read the same float back, so
    // the loader works on the very coordinates the test made. The default of six would shift the
    // nearly degenerate points.
    out.precision(9);
    out << "<plist><dict><key>bodies</key><dict><key>rock</key><dict><key>fixtures</key><array>"
           "<dict><key>density</key><real>1</real><key>fixture_type</key><string>POLYGON</string>"
           "<key>polygons</key><array>";
    for (const auto& polygon : polygons) {
        out << "<array>";
        for (const b2Vec2& p : polygon) {
            out << "<string>{" << p.x << ", " << p.y << "}</string>";
        }
        out << "</array>";
    }
    out << "</array></dict></array></dict></dict><key>metadata</key><dict><key>ptm_ratio</key>"
           "<real>32</real></dict></dict></plist>";
    return out.str();
}

TEST_F(PhysicsLoaderTest, NearlyDegeneratePolygonsNeverReachBox2DsAssertions) {
    allowLog("skipped: has fewer than 3 distinct points");
    allowLog("skipped: has no area");
    // Points spread along a line over spans from below Box2D's weld distance (0.08 px at ptm
    // 32) to 100 px, pushed off the line by up to `offsets`: slivers, clusters, tiny triangles.
    const float spans[] = {0.01f, 0.08f, 0.1f, 1, 100};
    const float offsets[] = {0, 1e-4f, 1e-2f, 0.05f, 1};
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 random(7);
    auto uniform = [&random](float low, float high) {
        // Dropping 8 of the 32 random bits leaves 24, which a float holds exactly, so the fraction
        // runs from 0 up to but not including 1.
        return low + (high - low) * float(random() >> 8) / float(1 << 24);
    };
    std::vector<std::vector<b2Vec2>> polygons;
    for (int i = 0; i < 2000; ++i) {
        // The two indices walk through all 25 pairs of span and offset, 80 polygons for each pair:
        // i = 7 gives span 0.1 and offset 1e-4.
        float span = spans[i % 5];
        float offset = offsets[(i / 5) % 5];
        float angle = uniform(0, 6.2832f);
        b2Vec2 base(uniform(-500, 500), uniform(-500, 500));
        b2Vec2 along(std::cos(angle), std::sin(angle));
        // From 3 to 8 points, the range the loader takes, so a polygon can be refused for its
        // shape but not for its number of points.
        std::vector<b2Vec2> polygon(3 + i % 6);
        for (b2Vec2& p : polygon) {
            // b2Cross(1, along) is along turned by 90 degrees, so the last term moves the point
            // sideways off the line. With an offset of 0 the points lie on it but for rounding.
            p = base + uniform(0, span) * along + uniform(-offset, offset) * b2Cross(1, along);
        }
        polygons.push_back(polygon);
    }
    std::string path = writableFolder() + "rock.plist";
    ASSERT_TRUE(pl::FileUtils::writeFileAtomically(path, rockFile(polygons)));

    loader->addShapesWithFile(path);
    b2Body* body = bodyWith("rock");
    // One step makes Box2D use the new fixtures and the body's mass, which creating them alone
    // would not do.
    world.Step(1.0f / 60, 8, 3);

    size_t made = fixturesOf(body).size();
    // Without this the sum below would also hold if the loader refused everything.
    EXPECT_GT(made, 0u);
    // Each of the 2000 polygons has to end as a fixture or as a log line, so none can vanish
    // silently.
    EXPECT_EQ(made + countLinesWith("body rock: polygon of"), polygons.size());
}

TEST_F(PhysicsLoaderTest, AFixtureThatWouldLeaveItsBodyNoInertiaIsSkipped) {
    expectLog("PhysicsLoader: a fixture that would leave its body no inertia skipped");
    // A sliver reaching 4e17 px away: its inertia about its centre is lost in float rounding
    // against its inertia about the body's origin, and Box2D would assert on the difference.
    std::vector<std::vector<b2Vec2>> polygons = {
        {{0, 4.38475464e17f}, {64, 0}, {0, 0}, {0, 0.01f}, {0.01f, 0.01f}},
        {{0, 0}, {64, 0}, {64, 64}, {0, 64}},
    };
    // The sliver comes first in the file, so the square has to be added properly after a fixture
    // has been refused.
    std::string path = writableFolder() + "rock.plist";
    ASSERT_TRUE(pl::FileUtils::writeFileAtomically(path, rockFile(polygons)));
    loader->addShapesWithFile(path);

    b2Body* body = bodyWith("rock");
    world.Step(1.0f / 60, 8, 3);

    ASSERT_EQ(fixturesOf(body).size(), 1u);
    // The square is 64 pixels, or 2 m, on a side, and its density is 1, which makes a mass of 4.
    // Any mass left over from the refused sliver would show here.
    EXPECT_NEAR(body->GetMass(), 4, 1e-5f);
    EXPECT_GT(body->GetInertia(), 0);
}

TEST_F(PhysicsLoaderTest, RatioThatIsNotPositiveRefusesTheFile) {
    expectLog("variant.plist refused: ptm_ratio 0 is not a positive number");
    expectLog("variant.plist refused: ptm_ratio -32 is not a positive number");
    expectLog("variant.plist refused: ptm_ratio nan is not a positive number");
    loader->addShapesWithFile(FIXTURES + "water_shape.plist");

    // Zero, a negative number and nan are tried apart because nan compares false with everything:
    // a check for ratio <= 0 would let it through.
    for (const char* bad : {"0", "-32", "nan"}) {
        SCOPED_TRACE(bad);
        std::string path = waterVariant("<real>32</real>", std::string("<real>") + bad + "</real>");
        // Cleared in each round, as the count below would otherwise include the refusals of
        // earlier rounds.
        pl::LogCapture::clear();

        loader->addShapesWithFile(path);

        EXPECT_EQ(countLinesWith("refused: ptm_ratio"), 1u);
        // A refused file changes nothing: the ratio and the three fixtures are still those of the
        // good file loaded before the loop.
        EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32);
        EXPECT_EQ(fixturesOf(bodyWith("water")).size(), 3u);
    }
}

TEST_F(PhysicsLoaderTest, NegativeDensityReadsAsZero) {
    expectLog("PhysicsLoader: body water: density -1.5 read as 0");
    loader->addShapesWithFile(waterVariant("<real>1.5</real>", "<real>-1.5</real>"));

    b2Body* body = bodyWith("water");
    std::vector<b2Fixture*> fixtures = fixturesOf(body);
    ASSERT_EQ(fixtures.size(), 3u);
    EXPECT_EQ(fixtures[0]->GetDensity(), 0.0f);
    EXPECT_EQ(fixtures[1]->GetDensity(), 0.0f);
    // The polygons weigh nothing at density 0, so the mass is the circle's alone: density 2 times
    // pi times 0.5 squared, about 1.571.
    EXPECT_NEAR(body->GetMass(), 2 * b2_pi * 0.25f, 1e-5f);
    // One line for two polygon fixtures, because the bad density is reported once and not for each
    // polygon.
    EXPECT_EQ(countLinesWith("body water: density -1.5 read as 0"), 1u);
}

TEST_F(PhysicsLoaderTest, MissingPartsOfTheStructureGiveBodiesWithoutFixtures) {
    expectLog("PhysicsLoader: no_fixtures: no \"fixtures\"");
    expectLog("PhysicsLoader: not_a_body: no \"body\"");
    expectLog("PhysicsLoader: parts_missing: no \"polygons\"");
    expectLog("PhysicsLoader: body parts_missing: circle of radius 0 skipped");
    expectLog("PhysicsLoader: addFixturesToBodyWithFilter: no body named not_a_body");
    loader->addShapesWithFile(FIXTURES + "partial_structure.plist");

    for (const char* name : {"no_fixtures", "not_a_body", "parts_missing"}) {
        SCOPED_TRACE(name);
        // Both a known body without usable fixtures and an unknown name leave the Box2D body
        // empty. They differ in the log, where not_a_body is reported as having no body of that
        // name.
        EXPECT_TRUE(fixturesOf(bodyWith(name)).empty());
    }
    // A body without fixtures is still stored, so its anchor can be read, unlike the zero given
    // for an unknown name.
    EXPECT_EQ(loader->getAnchorPointForShape("no_fixtures"), pl::Vec2(0.5f, 0.5f));
    for (const char* line :
         {"no_fixtures: no \"fixtures\"", "not_a_body: no \"body\"",
          "parts_missing: no \"polygons\"", "parts_missing: circle of radius 0 skipped"}) {
        EXPECT_EQ(countLinesWith(line), 1u) << line;
    }
    EXPECT_EQ(countLinesWith("no body named not_a_body"), 1u);
}

TEST_F(PhysicsLoaderTest, UnreadableFileAndNullBodyAddNothing) {
    expectLog("PhysicsLoader: no Box2D body to add fixtures to");
    expectLog("cannot read");
    expectLog("missing.plist is not a shape file");
    expectLog("PhysicsLoader: addFixturesToBodyWithFilter: no body named water");
    loader->addShapesWithFile(FIXTURES + "missing.plist");
    EXPECT_TRUE(fixturesOf(bodyWith("water")).empty());

    loader->addShapesWithFile(FIXTURES + "water_shape.plist");
    // Water is loaded by now, so the null body is the one thing wrong with these calls. Both ways
    // of adding fixtures have to catch it, which makes the two log lines counted below.
    loader->addFixturesToBody(nullptr, "water", 1, 0xFFFF, 0);
    loader->addFixturesToBodyWithFilter(nullptr, "water");

    EXPECT_EQ(countLinesWith("is not a shape file"), 1u);
    EXPECT_EQ(countLinesWith("no Box2D body"), 2u);
}

} // namespace
