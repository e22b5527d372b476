/*
 * Checks the include rule in three ways: on the real source tree, which must have no violation, on
 * a small fixture tree with known violations, and on single pairs of paths given straight to
 * refusal(). The first two go through check() and so also cover the file walk and the include
 * pattern; the third needs no files at all.
 */
#include "tests/layering/LayerRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives one line per violation, so a failed test shows at once which includes to change.
std::string describe(const std::vector<LayerRules::Violation>& violations) {
    std::string text;
    for (const LayerRules::Violation& v : violations) {
        text +=
            v.file + ":" + std::to_string(v.line) + " includes " + v.included + ": " + v.why + "\n";
    }
    return text;
}

TEST(LayerRules, TheRepositoryKeepsTheLayering) {
    std::vector<LayerRules::Violation> violations = LayerRules::check(GAME_SOURCE_DIR);
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(LayerRules, ATreeThatBreaksTheRuleIsRefusedLineByLine) {
    // tests/fixtures/layering: a platform header that includes the framework, an activity that
    // includes another, and files that keep the rule.
    std::vector<LayerRules::Violation> violations =
        LayerRules::check(GAME_FIXTURES_DIR "/layering");
    // Has to stop the test on a mismatch, because the lines below index both entries.
    ASSERT_EQ(violations.size(), 2u) << describe(violations);
    // The platform violation comes first because check() walks the layers from the lowest up.
    EXPECT_EQ(violations[0].file, "platform/engine/Leaky.h");
    EXPECT_EQ(violations[0].why, "platform may not include framework");
    EXPECT_EQ(violations[1].file, "games/play/spa/SpaScene.cpp");
    EXPECT_EQ(violations[1].line, 4);
    EXPECT_EQ(violations[1].included, "games/play/pillow/PillowScene.h");
    EXPECT_EQ(violations[1].why, "games/play/spa may not include another activity, "
                                 "games/play/pillow");
}

// The paths need not exist, as refusal() reads only their text. Several links are tried in both
// directions, such as core and games, where just one is allowed. The last case includes a header
// outside the layers, which the rule leaves alone.
TEST(LayerRules, EachLayerSeesOnlyTheLayersBeforeIt) {
    struct Case {
        const char* file;
        const char* included;
        bool allowed;
    };
    const Case cases[] = {
        {"host/runner/GameRunner.cpp", "games/play/spa/P014.h", true},
        {"games/cooking/P006.cpp", "core/flow/PBase.h", true},
        {"core/flow/PBase.cpp", "games/cooking/P006.h", false},
        {"tables/XmlTable.cpp", "framework/utils/KXUtils.h", true},
        {"framework/utils/KXUtils.cpp", "tables/XmlTable.h", false},
        {"framework/nodes/KXBase.cpp", "host/runner/GameRunner.h", false},
        {"platform/render/Sprite.cpp", "platform/engine/Node.h", true},
        {"platform/engine/Node.cpp", "platform/render/Renderer.h", false},
        {"platform/audio/AudioPlayer.cpp", "platform/render/Texture2D.h", false},
        {"platform/timeline/Frame.cpp", "platform/skeleton/Atlas.h", true},
        {"games/play/spa/P014.cpp", "games/GamesLog.h", true},
        {"games/GamesLog.h", "games/dressing/P001.h", false},
        {"games/dressing/P001.cpp", "games/dressing/P002.h", true},
        {"games/dressing/P001.cpp", "games/cooking/P006.h", false},
        {"core/flow/PBase.cpp", "rapidjson/document.h", true},
    };
    for (const Case& c : cases) {
        // An empty reason means allowed, so emptiness is compared with the flag; the reason itself
        // is printed on failure.
        EXPECT_EQ(LayerRules::refusal(c.file, c.included).empty(), c.allowed)
            << c.file << " -> " << c.included << ": " << LayerRules::refusal(c.file, c.included);
    }
}

} // namespace
