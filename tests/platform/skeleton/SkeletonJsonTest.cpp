/*
 * Reads skeleton JSON and checks the SkeletonData that comes out, or for broken input the error or
 * log line it leaves. The fixture types do the reading in their constructors: Hero takes whole
 * files with the hero atlas behind them, ReadText takes inline text with a one-region atlas, so a
 * test declares one and looks at its data. Two lookup helpers turn names and timeline types into
 * pointers, null when nothing matches. A fault in the structure costs the whole result, while a
 * fault in one attachment, timeline or key costs that part and leaves the rest usable.
 */
#include "platform/base/Log.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace pl;
using skeletontest::Hero;
using skeletontest::ReadText;

namespace {

// A skin keys its attachments by slot index, so the slot name goes through the skeleton data
// first. The search stays in the named skin, with no fall back to the default one. An unknown skin
// or slot gives null, which a dynamic_cast around the call passes on as null.
const Attachment* attachmentOf(const SkeletonData& data, const char* skin, const char* slot,
                               const char* name) {
    const Skin* found = data.findSkin(skin);
    const SlotData* slotData = data.findSlot(slot);
    return found && slotData ? found->getAttachment(slotData->index, name) : nullptr;
}

// Gives the first timeline of the type, whichever bone or slot it drives. Callers static_cast the
// result to the class that belongs to the type they asked for; a wrong pairing would still
// compile, so type and class have to be changed together.
const AnimationTimeline* timelineOf(const Animation& animation, TimelineType type) {
    for (const auto& timeline : animation.getTimelines()) {
        if (timeline->getType() == type) {
            return timeline.get();
        }
    }
    return nullptr;
}

} // namespace

TEST(SkeletonJson, ReadsBonesSlotsAndEvents) {
    Hero hero;
    // A failed ASSERT leaves the test here, so the reference below is not bound to a null pointer
    // when the file did not load.
    ASSERT_TRUE(hero.data);
    const SkeletonData& data = *hero.data;
    EXPECT_EQ(data.name, "hero");
    EXPECT_EQ(data.version, "3.7.94");
    EXPECT_FLOAT_EQ(data.height, 160);
    ASSERT_EQ(data.bones.size(), 4u);
    const BoneData* arm = data.findBone("arm");
    ASSERT_TRUE(arm);
    // Parents are pointers into the same skeleton data, so identity is compared instead of names.
    EXPECT_EQ(arm->parent, data.findBone("body"));
    EXPECT_FLOAT_EQ(arm->length, 30);
    EXPECT_FLOAT_EQ(arm->rotation, 30);
    EXPECT_EQ(data.findBone("sash")->transformMode, TransformMode::NoScale);
    EXPECT_FLOAT_EQ(data.findBone("sash")->scaleX, 2);

    const SlotData* hand = data.findSlot("hand");
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->boneData, arm);
    EXPECT_EQ(hand->attachmentName, "hand");
    EXPECT_EQ(hand->blendMode, BlendMode::Additive);
    // A colour byte becomes a fraction of 255: 128 reads as about 0.502, not 0.5.
    EXPECT_FLOAT_EQ(hand->color.g, 128.f / 255);
    const SlotData* cape = data.findSlot("cape");
    EXPECT_TRUE(cape->hasDarkColor);
    EXPECT_FLOAT_EQ(cape->darkColor.b, 48.f / 255);

    const EventData* step = data.findEvent("step");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->intValue, 1);
    // The string is optional, which keeps an event without a string apart from one whose string is
    // empty.
    EXPECT_FALSE(step->stringValue.has_value());
    EXPECT_EQ(data.findEvent("land")->stringValue, std::optional<std::string>("thud"));
}

TEST(SkeletonJson, ReadsEveryAttachmentOfBothSkins) {
    Hero hero;
    ASSERT_TRUE(hero.data);
    const SkeletonData& data = *hero.data;
    ASSERT_TRUE(data.defaultSkin);
    EXPECT_EQ(data.defaultSkin->getName(), "default");

    auto body =
        dynamic_cast<const RegionAttachment*>(attachmentOf(data, "default", "body", "body"));
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->width, 64);
    EXPECT_FLOAT_EQ(body->x, 10);
    // The attachment points at the atlas's own region, so the atlas has to outlive any use of it.
    // The fixture declares the atlas before the data, and members are destroyed in reverse order.
    EXPECT_EQ(body->getRegion(), hero.atlas->findRegion("body"));

    auto blueHand =
        dynamic_cast<const RegionAttachment*>(attachmentOf(data, "blue", "hand", "hand"));
    ASSERT_TRUE(blueHand);
    // The skin files this attachment under "hand", while its own name is "hand-blue" and the
    // region is the one of that second name. A slot can thus ask for "hand" in either skin.
    EXPECT_EQ(blueHand->getName(), "hand-blue");
    EXPECT_EQ(blueHand->getRegion(), hero.atlas->findRegion("hand-blue"));

    auto cape = dynamic_cast<const MeshAttachment*>(attachmentOf(data, "default", "cape", "cape"));
    ASSERT_TRUE(cape);
    EXPECT_TRUE(cape->isWeighted());
    EXPECT_EQ(cape->worldVerticesLength, 8);
    // Each vertex lists its bone count and then the bone indexes: (1: 1), (1: 1), (2: 1, 2), (2:
    // 1, 2). That makes 1 + 1 + 2 + 2 = 6 influences, and with x, y and weight for each the
    // vertices hold 6 * 3 = 18 floats. The world length is 8, two coordinates for each of the four
    // vertices.
    EXPECT_EQ(cape->bones, (std::vector<int>{1, 1, 1, 1, 2, 1, 2, 2, 1, 2}));
    EXPECT_EQ(cape->vertices.size(), 18u);
    EXPECT_EQ(cape->triangles.size(), 6u);
    EXPECT_EQ(cape->hullLength, 8);
    // Region "cape" is (96, 0) to (128, 32) of a 128 x 64 page; uv (0, 1) is its bottom-left.
    EXPECT_FLOAT_EQ(cape->uvs[0], 0.75f);
    // The u is 96 / 128 and the v is 32 / 64, fractions of the page and no longer of the region.
    EXPECT_FLOAT_EQ(cape->uvs[1], 0.5f);

    auto blueCape = dynamic_cast<const MeshAttachment*>(attachmentOf(data, "blue", "cape", "cape"));
    ASSERT_TRUE(blueCape);
    // The linked mesh is a MeshAttachment too and keeps its own type as the mark of where its
    // geometry came from. It has the parent's vertices, and deform offsets meant for the parent
    // apply to it as well.
    EXPECT_EQ(blueCape->getType(), AttachmentType::LinkedMesh);
    EXPECT_EQ(blueCape->getParentMesh(), cape);
    EXPECT_EQ(blueCape->vertices, cape->vertices);
    EXPECT_TRUE(blueCape->appliesDeformOf(cape));

    auto box = attachmentOf(data, "default", "hitbox", "hitbox");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getType(), AttachmentType::BoundingBox);
}

TEST(SkeletonJson, ReadsAnimationsWithTheirTimelinesAndDurations) {
    Hero hero;
    ASSERT_TRUE(hero.data);
    const Animation* idle = hero.data->findAnimation("idle");
    const Animation* jump = hero.data->findAnimation("jump");
    ASSERT_TRUE(idle && jump);
    EXPECT_FLOAT_EQ(idle->getDuration(), 1);
    EXPECT_FLOAT_EQ(jump->getDuration(), 2);
    for (TimelineType type : {TimelineType::Attachment, TimelineType::Color,
                              TimelineType::Translate, TimelineType::Scale, TimelineType::Deform,
                              TimelineType::DrawOrder, TimelineType::Event}) {
        // The number in the message tells which of the types is missing.
        EXPECT_TRUE(timelineOf(*jump, type)) << int(type);
    }
    auto events = static_cast<const EventTimeline*>(timelineOf(*idle, TimelineType::Event));
    ASSERT_TRUE(events);
    ASSERT_EQ(events->getEvents().size(), 2u);
    // The first key has the string "L" for itself and the second has none, so a value given by one
    // key does not carry over to the next.
    EXPECT_EQ(events->getEvents()[0].stringValue, std::optional<std::string>("L"));
    EXPECT_FALSE(events->getEvents()[1].stringValue.has_value());
    EXPECT_EQ(events->getEvents()[1].data, hero.data->findEvent("step"));
    auto land = static_cast<const EventTimeline*>(timelineOf(*jump, TimelineType::Event));
    EXPECT_EQ(land->getEvents()[0].intValue, 3) << "a key without values takes the event's";
}

// Loads the same animation from both files and compares the eased values, so the way a curve is
// written in the JSON may differ as long as the motion does not.
TEST(SkeletonJson, BezierCurvesOfEverySpellingEaseAlike) {
    Hero older("hero.json");
    Hero newer("hero38.json");
    ASSERT_TRUE(older.data && newer.data);
    EXPECT_EQ(newer.data->version, "3.8.99");
    // A missing timeline stays null through the static_cast and is caught by the assertion on both
    // curves.
    auto curveOf = [](const SkeletonData& data) {
        return static_cast<const CurveTimeline*>(
            timelineOf(*data.findAnimation("idle"), TimelineType::Translate));
    };
    const CurveTimeline* a = curveOf(*older.data);
    const CurveTimeline* b = curveOf(*newer.data);
    ASSERT_TRUE(a && b);
    // The first argument picks the key the curve starts from. A stepped key holds its value until
    // the next one, so 0.7 of the way there still counts as 0.
    EXPECT_FLOAT_EQ(a->getCurvePercent(0, 0.7f), 0) << "stepped";
    for (float percent : {0.1f, 0.3f, 0.5f, 0.8f}) {
        EXPECT_FLOAT_EQ(a->getCurvePercent(1, percent), b->getCurvePercent(1, percent));
    }
    // (0.25, 0, 0.75, 1) is symmetric: slow at both ends, exactly half way at the middle.
    EXPECT_NEAR(a->getCurvePercent(1, 0.5f), 0.5f, 1e-3);
    // At curve parameter 0.25 the time is about 0.227 and the value about 0.156, so the eased
    // value lags behind the time in the first half and, by symmetry, runs ahead of it in the
    // second.
    EXPECT_LT(a->getCurvePercent(1, 0.2f), 0.2f);
    EXPECT_GT(a->getCurvePercent(1, 0.8f), 0.8f);
}

// The text mixes the case of member names ("Bones", "NAME", "DrawOrder") with spellings of older
// exports: "inheritRotation" for the transform mode, skins as an object keyed by name, and "ffd"
// for deform timelines. The deform key gives one x, y pair for a mesh of three vertices, so a list
// shorter than the mesh is accepted.
TEST(SkeletonJson, MemberNamesMatchIgnoringCaseAndOlderSpellingsRead) {
    ReadText read(
        R"({"Bones":[{"NAME":"root"},{"name":"b","parent":"root","inheritRotation":false}],
        "slots":[{"name":"s","bone":"b","attachment":"r"}],
        "skins":{"default":{"s":{"r":{"width":8,"height":8},
          "m":{"type":"mesh","path":"r","uvs":[0,0,1,0,1,1],"triangles":[0,1,2],"vertices":[0,0,8,0,8,8]}}}},
        "animations":{"a":{"DrawOrder":[{"time":0.5}],
          "ffd":{"default":{"s":{"m":[{"time":1,"vertices":[1,1]}]}}}}}})");
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_EQ(read.data->findBone("b")->transformMode, TransformMode::NoRotationOrReflection);
    const Animation* animation = read.data->findAnimation("a");
    ASSERT_TRUE(animation);
    EXPECT_TRUE(timelineOf(*animation, TimelineType::DrawOrder));
    EXPECT_TRUE(timelineOf(*animation, TimelineType::Deform));
    // The keys lie at 0.5 for the draw order and 1 for the deform, and the later one sets the
    // duration.
    EXPECT_FLOAT_EQ(animation->getDuration(), 1);
}

// These faults leave no skeleton that could be posed, so the reader gives null data together with
// an error text. A parent has to be listed before its children: "a" naming "b" fails even though
// "b" follows. Constraints likewise need their target bone or slot to exist.
TEST(SkeletonJson, MalformedFilesGiveNoDataAndAnError) {
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"truncated", R"({"bones":[{"name":"root"},{"name":"a","par)"},
        {"not an object", R"([1, 2, 3])"},
        {"no bones", R"({"slots":[]})"},
        {"bone without name", R"({"bones":[{"x":1}]})"},
        {"parent after child", R"({"bones":[{"name":"a","parent":"b"},{"name":"b"}]})"},
        {"slot on a missing bone",
         R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"x"}]})"},
        {"IK on a missing target",
         R"({"bones":[{"name":"root"}],"ik":[{"name":"k","bones":["root"],"target":"t"}]})"},
        {"path on a missing slot",
         R"({"bones":[{"name":"root"}],"path":[{"name":"p","bones":["root"],"target":"s"}]})"},
    };
    // Each case gets its own ReadText and so its own reader, and an error cannot carry over from
    // the case before.
    for (const Case& c : cases) {
        ReadText read(c.text);
        EXPECT_FALSE(read.data) << c.what;
        EXPECT_FALSE(read.error.empty()) << c.what;
    }
}

// The counterpart to the malformed files: here the data must still be there, and the log line is
// the one sign that something was dropped. A change that turns one of these faults into a refusal,
// or drops the part silently, fails the test.
TEST(SkeletonJson, UnsupportedOrDanglingPartsAreSkippedWithALogLine) {
    struct Case {
        const char* what;
        // The box with [1, 7, 0, 0, 1] has five numbers for one vertex instead of two, so it reads
        // as weighted: one bone, index 7, x, y, weight, and the skeleton has bone 0 alone. Values
        // such as 1e10 do not fit an int and must be refused before conversion. A hull of
        // 1500000000 fits, but twice that, as a count of coordinates, does not. The draw order
        // offset fits as well and is refused for pointing past the single slot.
        const char* text;
        // The exact wording is part of the test, names and quotes included, so a reworded log
        // message has to be changed here too.
        const char* line;
    } cases[] = {
        {"unknown attachment type",
         R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],
             "skins":{"default":{"s":{"x":{"type":"sparkle"}}}}})",
         "skeleton json: attachment x of unknown type \"sparkle\" skipped"},
        {"region missing from the atlas",
         R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],
             "skins":{"default":{"s":{"gone":{}}}}})",
         "attachment gone: no atlas region \"gone\""},
        {"weighted vertex on a missing bone",
         R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],
             "skins":{"default":{"s":{"box":{"type":"boundingbox","vertexCount":1,
             "vertices":[1, 7, 0, 0, 1]}}}}})",
         "skeleton json: attachment box has a bad weighted vertex list, skipped"},
        {"linked mesh without parent",
         R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],
             "skins":{"default":{"s":{"l":{"type":"linkedmesh","path":"r","parent":"none"}}}}})",
         "skeleton json: linked mesh l: parent mesh none not found, skipped"},
        {"timeline of a missing bone",
         R"({"bones":[{"name":"root"}],"animations":{"a":{"bones":{"ghost":{"rotate":[{"time":0}]}}}}})",
         "skeleton json: timelines of missing bone ghost skipped"},
        {"timeline of a missing slot",
         R"({"bones":[{"name":"root"}],"animations":{"a":{"slots":{"ghost":{"color":[{"time":0}]}}}}})",
         "skeleton json: timelines of missing slot ghost skipped"},
        {"keys out of time order",
         R"({"bones":[{"name":"root"}],"animations":{"a":{"bones":{"root":{"rotate":[{"time":1},{"time":0}]}}}}})",
         "skeleton json: rotate timeline without keys in time order skipped"},
        {"key of an unknown event",
         R"({"bones":[{"name":"root"}],"animations":{"a":{"events":[{"time":0,"name":"boom"}]}}})",
         "skeleton json: key of unknown event \"boom\" skipped"},
        {"timeline of a missing path constraint",
         R"({"bones":[{"name":"root"}],"animations":{"a":{"paths":{"ghost":{"mix":[{"time":0}]}}}}})",
         "skeleton json: timelines of missing path ghost skipped"},
        {"unknown path mode",
         R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],
             "path":[{"name":"p","bones":["root"],"target":"s","rotateMode":"spin"}]})",
         "skeleton json: unknown rotateMode \"spin\""},
        {"triangle index beyond the int range",
         R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],
             "skins":{"default":{"s":{"m":{"type":"mesh","path":"r","uvs":[0,0,1,0,0,1],
             "vertices":[0,0,1,0,0,1],"triangles":[0,1,1e10]}}}}})",
         "skeleton json: mesh m has a bad triangle index, skipped"},
        {"hull beyond the vertices",
         R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],
             "skins":{"default":{"s":{"m":{"type":"mesh","path":"r","uvs":[0,0,1,0,0,1],
             "vertices":[0,0,1,0,0,1],"triangles":[0,1,2],"hull":1500000000}}}}})",
         "skeleton json: mesh m has a bad hull or edge, skipped"},
        {"weighted bone count beyond the int range",
         R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],
             "skins":{"default":{"s":{"box":{"type":"boundingbox","vertexCount":1,
             "vertices":[1e10, 0, 0, 0, 1]}}}}})",
         "skeleton json: attachment box has a bad weighted vertex list, skipped"},
        {"draw order offset beyond the slots",
         R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],"animations":{"a":
             {"drawOrder":[{"time":0,"offsets":[{"slot":"s","offset":2147483000}]}]}}})",
         "skeleton json: bad draw order key skipped"},
    };
    for (const Case& c : cases) {
        // Reading happens inside the constructor of ReadText, so the capture has to start before
        // it. It is stopped at the end of each round, and the next case starts a capture of its
        // own.
        LogCapture::start();
        ReadText read(c.text);
        EXPECT_TRUE(read.data) << c.what << ": " << read.error;
        EXPECT_TRUE(LogCapture::contains(c.line)) << c.what;
        LogCapture::stop();
    }
}

TEST(SkeletonJson, AByteOrderMarkIsSkipped) {
    // The three bytes are the UTF-8 byte order mark. The brace right after them is no hex digit,
    // so it ends the last escape.
    ReadText read("\xEF\xBB\xBF{\"bones\":[{\"name\":\"root\"}]}");
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_TRUE(read.data->findBone("root"));
}

// The preloader's two workers load pairs at once; readers and atlases share nothing.
TEST(SkeletonJson, TwoThreadsReadAtOnceAlike) {
    // One vector for each worker, so the threads do not write to the same container and the counts
    // need no lock.
    std::vector<size_t> counts[2];
    auto load = [&counts](int worker) {
        for (int i = 0; i < 20; ++i) {
            // The files alternate, so the workers go through both format versions. A file that
            // fails to load counts as 0 and shows up in the comparison.
            Hero hero(i % 2 ? "hero.json" : "hero38.json");
            counts[worker].push_back(hero.data ? hero.data->animations.size() * 100 +
                                                     hero.data->defaultSkin->getAttachments().size()
                                               : 0);
        }
    };
    std::thread first(load, 0), second(load, 1);
    // Both threads hold a reference to counts, so they have to be joined before it is read or goes
    // out of scope.
    first.join();
    second.join();
    EXPECT_EQ(counts[0], counts[1]);
    // Two animations times 100 plus four attachments in the default skin make 204, the same for
    // both files, twenty times over.
    EXPECT_EQ(counts[0], std::vector<size_t>(20, 204));
}

TEST(SkeletonJson, LongDecimalsReadAsTheirNearestFloatAndDeepFilesAreRefused) {
    // The x is 12.5 followed by 400 zeros and a 1, a hair above 12.5, and the nearest float is
    // 12.5 itself. The y is -0.0333... with 400 threes, nearest to -1/30. Exact comparison is
    // meant here: digits beyond the precision of a float must neither overflow nor shift the
    // result.
    ReadText read(R"({"bones":[{"name":"root","x":12.5)" + std::string(400, '0') + R"(1,"y":-0.0)" +
                  std::string(400, '3') + "}]}");
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_EQ(read.data->findBone("root")->x, 12.5f);
    EXPECT_EQ(read.data->findBone("root")->y, float(-1.0 / 30));

    LogCapture::start();
    // A hundred thousand open brackets must end in an error at the depth limit of 200.
    ReadText deep(R"({"bones":[{"name":"root"}],"skins":)" + std::string(100000, '['));
    EXPECT_FALSE(deep.data);
    // Searching backwards from position 0 can match at the start alone, so this tests the prefix
    // and leaves the offset that follows open.
    EXPECT_EQ(deep.error.rfind("invalid JSON: nested deeper than 200 levels at offset ", 0), 0u);
    EXPECT_TRUE(LogCapture::contains("skeleton json: " + deep.error));
    LogCapture::stop();
}

// Each name resolves through an index: a chain of a hundred thousand bones, each the parent of
// the next, and linked meshes each the parent of the one before it.
TEST(SkeletonJson, LongChainsOfBonesAndLinkedMeshesResolve) {
    const int bones = 100000, meshes = 2000;
    // Builds the text in a loop: b0 is the root and each b(i) names b(i - 1), so parents precede
    // their children as the reader demands.
    std::string text = R"({"bones":[{"name":"b0"})";
    for (int i = 1; i < bones; ++i) {
        text += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string(i - 1) +
                R"("})";
    }
    text += R"(],"slots":[{"name":"s","bone":"b0"}],"skins":{"default":{"s":{)";
    // Here the order runs the other way: l0 names l1, l1 names l2, and so on, so each parent is
    // read after the mesh that needs it and links have to be resolved later.
    for (int i = 0; i < meshes; ++i) {
        text += R"("l)" + std::to_string(i) + R"(":{"type":"linkedmesh","path":"r","parent":"l)" +
                std::to_string(i + 1) + R"("},)";
    }
    // The last entry, l2000, is the single mesh with geometry of its own. It also ends the list
    // without a comma, which lets the loop above close each of its entries with one.
    text += R"("l)" + std::to_string(meshes) + R"(":{"type":"mesh","path":"r","uvs":[0,0,1,0,0,1],
             "vertices":[0,0,1,0,0,1],"triangles":[0,1,2]}}}}})";
    ReadText read(text);
    ASSERT_TRUE(read.data) << read.error;
    const SkeletonData& data = *read.data;
    ASSERT_EQ(data.bones.size(), size_t(bones));
    EXPECT_EQ(data.findBone("b99999")->parent, data.findBone("b99998"));
    EXPECT_EQ(data.bones[size_t(bones - 1)]->index, bones - 1);
    auto* first = dynamic_cast<const MeshAttachment*>(attachmentOf(data, "default", "s", "l0"));
    ASSERT_TRUE(first);
    // The parent is the next mesh in the chain, not the one at its end, yet the triangles of l2000
    // arrive at l0 through all 2000 links.
    EXPECT_EQ(first->getParentMesh(), attachmentOf(data, "default", "s", "l1"));
    EXPECT_EQ(first->triangles, (std::vector<unsigned short>{0, 1, 2}));
}

// Repeated names are not an error: both bones and both constraints are kept in their order, and
// lookups by name give the first. The second twin, at x 2, can still be reached by index.
TEST(SkeletonJson, AFirstNameGivenTwiceIsTheOneFound) {
    ReadText read(R"({"bones":[{"name":"root"},{"name":"twin","x":1},{"name":"twin","x":2}],
        "ik":[{"name":"k","bones":["twin"],"target":"root"},{"name":"k","bones":["root"],
        "target":"twin","mix":0.5}],
        "animations":{"a":{"ik":{"k":[{"time":0,"mix":0.25}]}}}})");
    ASSERT_TRUE(read.data) << read.error;
    const SkeletonData& data = *read.data;
    EXPECT_EQ(data.findBone("twin")->x, 1);
    EXPECT_EQ(data.findIkConstraint("k"), data.ikConstraints[0].get());
    EXPECT_EQ(data.ikConstraints.indexOf("k"), 0);
    // An absent name gives -1, which sets it apart from index 0.
    EXPECT_EQ(data.ikConstraints.indexOf("none"), -1);
}
