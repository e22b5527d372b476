#include "tests/assets/PackFixture.h"

#include "framework/layout/KXLayerJson.h"

#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// Real layouts of the pack drawn headless at the design size, with a screenshot of each left in
// the build folder ("pack_screens/<layout>.png") for a person to look at: the named nodes show
// pictures of distinct colours where they stand, so they can be told apart on screen.
namespace {

struct Screen {
    const char* layout;
    // A map picture larger than the screen, which the scene shows at the scale that just covers
    // the screen; null for none.
    const char* map;
    std::vector<const char*> nodes;
};

const std::vector<Screen>& screens() {
    static const std::vector<Screen> table = {
        {"game/json/p013_welcome.json", nullptr, {"bg_gray", "logo", "play"}},
        {"game/json/p014_main.json",
         "bg_layer",
         {"p001_replace", "p002_replace", "p003_replace", "p011_replace"}},
    };
    return table;
}

using Rgb = std::tuple<int, int, int>;

int distance(const Rgb& a, const Rgb& b) {
    return std::abs(std::get<0>(a) - std::get<0>(b)) + std::abs(std::get<1>(a) - std::get<1>(b)) +
           std::abs(std::get<2>(a) - std::get<2>(b));
}

class PackScreens : public PackFixture {
protected:
    // The colour most samples of the inner part of the node's box show on screen: the picture's
    // fill, not its border or the name written on it. `shot` is top row first.
    static Rgb fillColour(const pl::Image& shot, pl::Node* node) {
        pl::Rect box = node->getBoundingBox();
        pl::Vec2 low = node->getParent()->convertToWorldSpace({box.getMinX(), box.getMinY()});
        pl::Vec2 high = node->getParent()->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
        std::map<Rgb, int> counts;
        const int steps = 12;
        for (int i = 1; i < steps; ++i) {
            for (int j = 1; j < steps; ++j) {
                int x = int(low.x + (high.x - low.x) * (0.15f + 0.7f * float(i) / steps));
                int y = int(low.y + (high.y - low.y) * (0.15f + 0.7f * float(j) / steps));
                if (x < 0 || y < 0 || x >= shot.getWidth() || y >= shot.getHeight()) {
                    continue;
                }
                const unsigned char* p =
                    shot.getData() + 4 * ((shot.getHeight() - 1 - y) * shot.getWidth() + x);
                ++counts[Rgb(p[0], p[1], p[2])];
            }
        }
        auto most =
            std::max_element(counts.begin(), counts.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        return most == counts.end() ? Rgb(0, 0, 0) : most->first;
    }

    static void coverScreen(pl::Node* map) {
        const pl::Size& size = map->getContentSize();
        map->setScale(std::max(SCREEN_WIDTH / size.width, SCREEN_HEIGHT / size.height));
        map->setPosition({0, 0});
    }

    static std::string screenshotPath(const std::string& layout) {
        std::string folder = std::string(GAME_BINARY_DIR) + "/pack_screens";
        mkdir(folder.c_str(), 0755);
        std::string stem = layout.substr(layout.rfind('/') + 1);
        return folder + "/" + stem.substr(0, stem.rfind('.')) + ".png";
    }
};

TEST_F(PackScreens, NamedNodesShowDistinctColoursWhereTheyStand) {
    for (const Screen& screen : screens()) {
        SCOPED_TRACE(screen.layout);
        KXLayerJson* layout = KXLayerJson::create(screen.layout);
        ASSERT_NE(layout, nullptr);
        if (screen.map) {
            ASSERT_NE(layout->getSubNode(screen.map), nullptr) << screen.map;
            coverScreen(layout->getSubNode(screen.map));
        }
        scene()->addChild(layout);
        step(1);
        pl::RenderSystem::drawScene(scene());
        EXPECT_TRUE(pl::RenderSystem::saveScreenshot(screenshotPath(screen.layout)));
        pl::Image* shot = pl::RenderSystem::captureScreen();
        ASSERT_NE(shot, nullptr);
        std::vector<Rgb> fills;
        for (const char* name : screen.nodes) {
            pl::Node* node = layout->getSubNode(name);
            ASSERT_NE(node, nullptr) << name;
            fills.push_back(fillColour(*shot, node));
            EXPECT_GT(distance(fills.back(), Rgb(0, 0, 0)), 40) << name << " is not drawn";
        }
        shot->release();
        for (std::size_t a = 0; a < fills.size(); ++a) {
            for (std::size_t b = a + 1; b < fills.size(); ++b) {
                EXPECT_GT(distance(fills[a], fills[b]), 40)
                    << screen.nodes[a] << " and " << screen.nodes[b] << " look alike";
            }
        }
        layout->removeFromParent();
    }
}

} // namespace
