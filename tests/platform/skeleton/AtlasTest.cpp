/*
 * Reads atlas text into pages and regions and follows the page textures from loading to release. A
 * loader is asked for a texture per page and gets the pages back when the atlas is destroyed or
 * fails part way; with a null loader only the text is read. RecordingLoader keeps the order of
 * those calls, while the registry tests use PageTextureLoader and compare reference counts.
 * Parsing failures are checked through the returned error text or through captured log lines.
 */
#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/engine/FileUtils.h"
#include "platform/skeleton/AttachmentTextureRegistry.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pl;
using skeletontest::fixture;

namespace {

// Stands in for the render layer: records pages and gives each a fixed size when asked.
class RecordingLoader : public AtlasTextureLoader {
public:
    // The path is recorded before the result is known, so a page that fails is in the loaded list
    // too. A size is filled in only where the text gave none, since texture coordinates are
    // divided by the page size.
    bool loadPage(AtlasPage& page) override {
        loaded.push_back(page.path);
        if (page.width == 0) {
            page.width = 256;
            page.height = 128;
        }
        return page.name != failing;
    }
    // Records the path only, which lets a test compare the pages given back with those loaded.
    void unloadPage(AtlasPage& page) override { unloaded.push_back(page.path); }
    std::vector<std::string> loaded, unloaded;
    std::string failing;
};

// A counted object with no content of its own: the registry test needs only its address and its
// reference count.
class Texture : public Ref {};

} // namespace

// The page path is the page name placed beside the atlas file. Texture coordinates are pixels over
// page size: on a page of 128 by 64, x 64 gives u 0.5 and y 16 gives v 0.25.
TEST(Atlas, ReadsPagesAndRegionsOfAFile) {
    auto atlas = Atlas::createFromFile(fixture("hero.atlas"), nullptr);
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getPages().size(), 2u);
    const AtlasPage& first = *atlas->getPages()[0];
    EXPECT_EQ(first.name, "hero.png");
    EXPECT_EQ(first.path, fixture("hero.png"));
    EXPECT_EQ(first.width, 128);
    EXPECT_EQ(first.height, 64);
    EXPECT_EQ(first.minFilter, AtlasFilter::Linear);
    EXPECT_EQ(first.uWrap, AtlasWrap::ClampToEdge);
    const AtlasPage& second = *atlas->getPages()[1];
    EXPECT_EQ(second.format, AtlasFormat::RGBA4444);
    EXPECT_EQ(second.magFilter, AtlasFilter::Nearest);
    EXPECT_EQ(second.uWrap, AtlasWrap::Repeat);
    EXPECT_EQ(second.vWrap, AtlasWrap::Repeat);

    const AtlasRegion* blue = atlas->findRegion("hand-blue");
    ASSERT_TRUE(blue);
    // Regions point at the page object the atlas owns, so the comparison is by address and the
    // pointer is good only while the atlas lives.
    EXPECT_EQ(blue->page, &first);
    EXPECT_FLOAT_EQ(blue->x, 64);
    EXPECT_FLOAT_EQ(blue->y, 16);
    EXPECT_FLOAT_EQ(blue->originalWidth, 20);
    EXPECT_FLOAT_EQ(blue->offsetX, 2);
    EXPECT_FLOAT_EQ(blue->u, 0.5f);
    EXPECT_FLOAT_EQ(blue->v, 0.25f);
    EXPECT_FLOAT_EQ(blue->u2, 80.f / 128);
    EXPECT_FLOAT_EQ(blue->v2, 0.5f);
    EXPECT_EQ(atlas->findRegion("cape-blue")->page, &second);
    EXPECT_EQ(atlas->findRegion("cape-blue")->index, 3);
    EXPECT_EQ(atlas->findRegion("missing"), nullptr);
}

// Without the swap the region would end at 80 / 128 and 8 / 64, and so take in a neighbour's
// pixels and miss half of its own.
TEST(Atlas, RotatedRegionSpansItsSizeSwappedInThePage) {
    auto atlas = Atlas::createFromFile(fixture("hero.atlas"), nullptr);
    ASSERT_TRUE(atlas);
    const AtlasRegion* hand = atlas->findRegion("hand");
    ASSERT_TRUE(hand->rotate);
    EXPECT_EQ(hand->degrees, 90);
    // 16 wide and 8 high, stored turned: 8 across and 16 down from (64, 0).
    EXPECT_FLOAT_EQ(hand->u2, 72.f / 128);
    EXPECT_FLOAT_EQ(hand->v2, 16.f / 64);
}

// The text the framework composes for a run-time slot texture: no page size, six decimals and
// a negative height for an upside-down picture.
TEST(Atlas, ComposedSlotTextureTextWithDecimalsNegativesAndNoPageSize) {
    const char* text = "\n_slotTextureKey_\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                       "kxattachment\n  rotate: false\n  xy: 0, 0\n  size: 64.000000, 32.000000\n"
                       "  orig: 64.000000, -32.000000\n  offset: 0, -32.000000\n  index: -1\n";
    // The text has no size line, so the page has no width until the loader sets it to 256 by 128.
    // Loading therefore has to come before the region's coordinates are worked out: 64 / 256 and
    // 32 / 128 both give 0.25.
    auto loader = std::make_shared<RecordingLoader>();
    auto atlas = Atlas::createFromText(text, "", loader);
    ASSERT_TRUE(atlas);
    const AtlasPage& page = *atlas->getPages()[0];
    EXPECT_EQ(page.path, "_slotTextureKey_");
    EXPECT_EQ(page.width, 256) << "the page takes the texture's size";
    const AtlasRegion* region = atlas->findRegion("kxattachment");
    ASSERT_TRUE(region);
    EXPECT_FLOAT_EQ(region->width, 64);
    // The minus signs must survive parsing: the original height and the offset stay negative,
    // while the region's own size is positive.
    EXPECT_FLOAT_EQ(region->originalHeight, -32);
    EXPECT_FLOAT_EQ(region->offsetY, -32);
    EXPECT_FLOAT_EQ(region->u2, 0.25f);
    EXPECT_FLOAT_EQ(region->v2, 0.25f);
    EXPECT_EQ(loader->loaded, std::vector<std::string>{"_slotTextureKey_"});
    // Destroying the atlas gives its page back through the loader, which the test still shares and
    // can therefore read afterwards.
    atlas.reset();
    EXPECT_EQ(loader->unloaded, std::vector<std::string>{"_slotTextureKey_"});
}

// The first page loads and the second is refused. Only the first may be given back, since the
// failed one has nothing to release, and the error names the page at fault.
TEST(Atlas, APageTextureThatFailsFailsTheAtlasAndGivesBackTheLoadedPages) {
    auto loader = std::make_shared<RecordingLoader>();
    loader->failing = "hero2.png";
    std::string error;
    auto atlas = Atlas::createFromFile(fixture("hero.atlas"), loader, &error);
    EXPECT_FALSE(atlas);
    EXPECT_NE(error.find("hero2.png"), std::string::npos);
    EXPECT_EQ(loader->unloaded, std::vector<std::string>{fixture("hero.png")});
}

// Each text breaks one rule, and a null loader leaves the text as the only cause of failure. Both
// results are checked: no atlas, and an error that is not empty.
TEST(Atlas, MalformedTextGivesNoAtlasAndAnError) {
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"only blank lines", "\n\n\n"},
        {"page size not numbers", "\np.png\nsize: big, 4\n"},
        {"page size with one number", "\np.png\nsize: 4\n"},
        {"bad filter", "\np.png\nfilter: Linear\n"},
        {"region xy not numbers", "\np.png\nr\n  xy: a, b\n"},
        {"region size with three numbers", "\np.png\nr\n  size: 1, 2, 3\n"},
        {"bad rotation", "\np.png\nr\n  rotate: maybe\n"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Atlas::createFromText(c.text, "", nullptr, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(Atlas, WholeNumbersBeyondTheIntRangeAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"\np.png\nsize: 1e20, 4\n", "atlas: atlas line 3: bad page size"},
        {"\np.png\nsize: 4, nan\n", "atlas: atlas line 3: bad page size"},
        {"\np.png\nr\n  index: -3e9\n",
         "atlas: atlas line 4: region value \"index\" beyond the int range"},
        {"\np.png\nr\n  split: 1, 2, 3, 1e10\n",
         "atlas: atlas line 4: region value \"split\" beyond the int range"},
        {"\np.png\nr\n  pad: inf, 0, 0, 0\n",
         "atlas: atlas line 4: region value \"pad\" beyond the int range"},
        {"\np.png\nr\n  rotate: 9e9\n", "atlas: atlas line 4: bad region rotation"},
    };
    for (const Case& c : cases) {
        LogCapture::start();
        // No error string is passed here, so the message is looked for in the captured log.
        EXPECT_FALSE(Atlas::createFromText(c.text, "", nullptr)) << c.text;
        EXPECT_TRUE(LogCapture::contains(c.line)) << c.text;
        LogCapture::stop();
    }
}

// Regions keep the order of the text, so r7 sits at index 7. The second r7, added at the end with
// x 50, must not replace it in the lookup. The many names also exercise the lookup at a large
// size.
TEST(Atlas, RegionsAreFoundByNameAndTheFirstOfANameWins) {
    std::string text = "\np.png\nsize: 64, 64\n";
    for (int i = 0; i < 20000; ++i) {
        text += "r" + std::to_string(i) + "\n  xy: " + std::to_string(i % 64) + ", 0\n";
    }
    text += "r7\n  xy: 50, 50\n";
    std::unique_ptr<Atlas> atlas = Atlas::createFromText(text, "", nullptr);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->findRegion("r19999")->x, 19999 % 64);
    EXPECT_EQ(atlas->findRegion("r7"), atlas->getRegions()[7].get());
    EXPECT_EQ(atlas->findRegion("r20000"), nullptr);
}

// The error has to name the file that could not be read.
TEST(Atlas, MissingFileGivesNoAtlas) {
    std::string error;
    EXPECT_FALSE(Atlas::createFromFile(fixture("none.atlas"), nullptr, &error));
    EXPECT_NE(error.find("none.atlas"), std::string::npos);
}

// The registry is asked before the source callback, so only other.png reaches the callback. The
// rest follows the reference counts, which must end at the one reference the test itself holds on
// each texture.
TEST(AttachmentTextureRegistry, PagesTakeTheRegisteredTextureBeforeTheSource) {
    Texture* registered = new Texture();
    Texture* fromSource = new Texture();
    std::vector<std::string> asked;
    auto loader = std::make_shared<PageTextureLoader>(
        [&](const std::string& path) -> Ref* {
            asked.push_back(path);
            // The callback returns a texture with one reference added for the page. That reference
            // is gone once the atlas is destroyed, which brings the count back to 1.
            fromSource->retain();
            return fromSource;
        },
        [](Ref*) { return Size(32, 16); });
    AttachmentTextureRegistry::getInstance().add("key.png", registered);
    // A second add under a key already present is ignored: the first texture stays, and no
    // reference to the second one is kept.
    AttachmentTextureRegistry::getInstance().add("key.png", fromSource);
    auto atlas =
        Atlas::createFromText("\nkey.png\nr\n  xy: 0, 0\n  size: 8, 8\n\nother.png\n", "", loader);
    // Taken out while the atlas is alive, to show that the page holds its own reference. The count
    // of 2 checked below is the test's and the page's.
    AttachmentTextureRegistry::getInstance().remove("key.png");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getPages()[0]->texture, registered) << "adding a present key changes nothing";
    EXPECT_EQ(atlas->getPages()[1]->texture, fromSource);
    EXPECT_EQ(asked, std::vector<std::string>{"other.png"});
    EXPECT_EQ(atlas->getPages()[0]->width, 32);
    // The size callback gives the page a width of 32, so a region 8 wide ends at 8 / 32.
    EXPECT_FLOAT_EQ(atlas->findRegion("r")->u2, 0.25f);
    EXPECT_EQ(registered->getReferenceCount(), 2u);
    atlas.reset();
    EXPECT_EQ(registered->getReferenceCount(), 1u);
    EXPECT_EQ(fromSource->getReferenceCount(), 1u);
    EXPECT_EQ(AttachmentTextureRegistry::getInstance().find("key.png"), nullptr);
    registered->release();
    fromSource->release();
}

// The callback returns null and the registry has nothing under this name, so the page has no
// source left and the whole atlas fails.
TEST(AttachmentTextureRegistry, APageWithoutAnyTextureFailsWithALogLine) {
    LogCapture::start();
    auto loader = std::make_shared<PageTextureLoader>([](const std::string&) { return nullptr; },
                                                      [](Ref*) { return Size(); });
    EXPECT_FALSE(Atlas::createFromText("\ngone.png\n", "", loader));
    EXPECT_TRUE(LogCapture::contains("atlas: no texture for page gone.png"));
    LogCapture::stop();
}

// The same file is read twice, once with each line feed turned into a carriage return and line
// feed. A carriage return left at the end of a line would show up in names or spoil the values.
TEST(Atlas, WindowsLineEndsReadAlike) {
    std::string text = FileUtils::getInstance().getStringFromFile(fixture("hero.atlas"));
    std::string crlf;
    for (char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    auto plain = Atlas::createFromText(text, "", nullptr);
    auto windows = Atlas::createFromText(crlf, "", nullptr);
    ASSERT_TRUE(plain && windows);
    // Equal counts are asserted first because the loop uses one index for both lists.
    ASSERT_EQ(windows->getRegions().size(), plain->getRegions().size());
    for (size_t i = 0; i < plain->getRegions().size(); ++i) {
        const AtlasRegion& a = *plain->getRegions()[i];
        const AtlasRegion& b = *windows->getRegions()[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.rotate, b.rotate);
        EXPECT_FLOAT_EQ(a.u2, b.u2);
        EXPECT_FLOAT_EQ(a.originalWidth, b.originalWidth);
    }
    // A page name is a whole line by itself, so a leftover carriage return would show here.
    EXPECT_EQ(windows->getPages()[1]->name, "hero2.png");
}
