/*
 * Loads, edits and saves small pictures and checks the bytes that come out, along with the log
 * lines for input that is refused. Most tests go through loaded(), which turns a failed load into
 * a null pointer, and then compare single pixels. Two oversized pictures are built in memory
 * instead, so that the size limit is tested with little data. The save tests write to the
 * fixture's writable folder and load the result again to judge it.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/render/Image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Images are reference counted, so the smart pointer gives up its reference with release() and
// must not delete the object.
struct ImageDeleter {
    void operator()(pl::Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<pl::Image, ImageDeleter>;

ImagePtr loaded(const std::string& name, bool premultiply) {
    ImagePtr image(new pl::Image());
    if (!image->initWithImageFile(name, premultiply)) {
        // The half-made image is released as the local pointer goes out of scope; callers test for
        // null before use.
        return nullptr;
    }
    return image;
}

// quad_2x2.png holds, top row first: red, green / blue, white at alpha 128.
const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B GREEN(0, 255, 0, 255);
const pl::Color4B BLUE(0, 0, 255, 255);

} // namespace

using ImageTest = RenderFixture;

TEST_F(ImageTest, PngDecodesTopRowFirstWithStraightAlphaWhenAsked) {
    ImagePtr image = loaded("quad_2x2.png", false);
    ASSERT_TRUE(image);
    EXPECT_EQ(2, image->getWidth());
    EXPECT_EQ(2, image->getHeight());
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    EXPECT_EQ(RED, image->getPixel(0, 0));
    EXPECT_EQ(GREEN, image->getPixel(1, 0));
    EXPECT_EQ(BLUE, image->getPixel(0, 1));
    EXPECT_EQ(pl::Color4B(255, 255, 255, 128), image->getPixel(1, 1));
    // Pixel (x, y) is at byte (x + y * width) * 4.
    EXPECT_EQ(255, image->getData()[(0 + 1 * 2) * 4 + 2]);
}

TEST_F(ImageTest, PngDecodesPremultipliedByDefault) {
    ImagePtr image = loaded("quad_2x2.png", true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(RED, image->getPixel(0, 0));
    // Each white channel is scaled by its alpha: 255 * 128 / 255 = 128. The opaque red above comes
    // out the same either way.
    EXPECT_EQ(pl::Color4B(128, 128, 128, 128), image->getPixel(1, 1));
}

TEST_F(ImageTest, BadFilesGiveFalseAndALogLine) {
    expectLog("image data is neither PNG nor JPEG");
    expectLog("no image file \"missing.png\"");
    expectLog("cannot decode the image \"not_an_image.png\"");
    expectLog("PNG: read beyond end of data");
    expectLog("cannot decode the image \"truncated.png\"");
    expectLog("refused raw image data of 2x2");
    expectLog("refused raw image data of 0x1");
    for (const char* name : {"missing.png", "not_an_image.png", "truncated.png"}) {
        // Cleared for each name, so that the entry found below comes from this file and not from
        // the one before.
        pl::LogCapture::clear();
        EXPECT_FALSE(loaded(name, true)) << name;
        EXPECT_FALSE(pl::LogCapture::entries().empty()) << name;
    }
    pl::Image image;
    EXPECT_FALSE(image.initWithImageData(nullptr, 0));
    EXPECT_FALSE(image.initWithRawData(nullptr, 2, 2));
    // Real bytes are passed here, so the zero width alone must cause the refusal.
    const unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_FALSE(image.initWithRawData(bytes, 0, 1));
}

namespace {

// Writes one PNG chunk: length, four-letter type, data, checksum. The length counts the data only,
// while the checksum covers type and data together, which is why those two are first joined in one
// buffer.
void appendChunk(std::vector<unsigned char>& png, const char* type,
                 const std::vector<unsigned char>& data) {
    auto put32 = [&png](std::uint32_t value) {
        // PNG numbers go out with the highest byte first: a data length of 13 is written as 0, 0,
        // 0, 13.
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<unsigned char>(value >> shift));
        }
    };
    put32(std::uint32_t(data.size()));
    std::vector<unsigned char> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    put32(std::uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A PNG of a few dozen bytes whose header declares 100,000 x 100,000 RGBA pixels (40 GB).
std::vector<unsigned char> hugePng() {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    appendChunk(png, "IHDR", {0, 1, 0x86, 0xa0, 0, 1, 0x86, 0xa0, 8, 6, 0, 0, 0});
    appendChunk(png, "IDAT", {0x78, 0x9c, 0x03, 0, 0, 0, 0, 1});
    appendChunk(png, "IEND", {});
    return png;
}

// The fixture JPEG (678 bytes) with its frame header saying 65,000 x 65,000 pixels (16 GB).
std::vector<unsigned char> hugeJpeg() {
    std::ifstream in(GAME_FIXTURES_DIR "/paint/picture.jpg", std::ios::binary);
    std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // Looks for the frame header marker. The two sides are written at i + 5 to i + 8, so the bound
    // i + 8 < size keeps the last write inside the buffer, and an empty file skips the loop.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
            for (std::size_t side : {i + 5, i + 7}) {
                // 0xfd * 256 + 0xe8 = 64768 + 232 = 65000, highest byte first as JPEG stores it.
                jpeg[side] = 0xfd;
                jpeg[side + 1] = 0xe8;
            }
            break;
        }
    }
    return jpeg;
}

} // namespace

TEST_F(ImageTest, PicturesDeclaringMoreThanTheLargestSideAreRefusedBeforeDecoding) {
    struct Case {
        std::vector<unsigned char> bytes;
        const char* line;
    } cases[] = {
        {hugePng(), "PNG: a picture of 100000x100000 pixels refused (at most 4096 a side)"},
        {hugeJpeg(), "JPEG: a picture of 65000x65000 pixels refused (at most 4096 a side)"},
    };
    for (const Case& c : cases) {
        pl::LogCapture::start();
        pl::Image image;
        EXPECT_FALSE(image.initWithImageData(c.bytes.data(), c.bytes.size())) << c.line;
        EXPECT_TRUE(pl::LogCapture::contains(c.line)) << c.line;
        // The refused picture leaves no pixel data behind in the image.
        EXPECT_EQ(image.getDataLength(), 0u);
    }
}

TEST_F(ImageTest, ProgressiveAndGreyJpegsDecodeToRgba) {
    for (const char* name : {"progressive.jpg", "grey.jpg"}) {
        ImagePtr image = loaded(name, false);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->getWidth(), 24) << name;
        EXPECT_EQ(image->getHeight(), 16) << name;
        // JPEG has no alpha, so the decoder has to fill in 255. The last pixel is read to show
        // that the whole 24 x 16 picture was filled.
        EXPECT_EQ(image->getPixel(23, 15).a, 255) << name;
    }
    // Both are a left-to-right ramp: the right is brighter than the left.
    ImagePtr grey = loaded("grey.jpg", false);
    EXPECT_GT(grey->getPixel(23, 0).r, grey->getPixel(0, 0).r + 100);
    // A grey file has one channel, which must be repeated in red, green and blue.
    EXPECT_EQ(grey->getPixel(5, 5).r, grey->getPixel(5, 5).b);
}

TEST_F(ImageTest, RawDataIsCopiedAsGiven) {
    const unsigned char bytes[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    pl::Image image;
    ASSERT_TRUE(image.initWithRawData(bytes, 2, 1, false));
    EXPECT_EQ(pl::Color4B(10, 20, 30, 40), image.getPixel(0, 0));
    EXPECT_EQ(pl::Color4B(50, 60, 70, 80), image.getPixel(1, 0));
    // x = 2 is one past the last column. Reading outside the picture gives transparent, and the
    // write outside it below is ignored, leaving 2 * 1 * 4 = 8 bytes.
    EXPECT_EQ(pl::Color4B::TRANSPARENT, image.getPixel(2, 0));
    image.setPixel(5, 5, RED);
    EXPECT_EQ(8u, image.getDataLength());
}

TEST_F(ImageTest, FlipRowsReversesRowOrder) {
    ImagePtr image = loaded("quad_2x2.png", false);
    ASSERT_TRUE(image);
    // The rows red, green / blue, white swap places, while the order within a row stays.
    image->flipRows();
    EXPECT_EQ(BLUE, image->getPixel(0, 0));
    EXPECT_EQ(RED, image->getPixel(0, 1));
}

TEST_F(ImageTest, PngSaveKeepsAlphaByteForByte) {
    ImagePtr image = loaded("quad_2x2.png", false);
    ASSERT_TRUE(image);
    std::string path = writableFolder() + "copy.png";
    ASSERT_TRUE(image->saveToFile(path));
    // Both loads ask for straight alpha. A premultiplied step on the way would turn the
    // half-transparent white from 255 into 128 and fail the comparison.
    ImagePtr again = loaded(path, false);
    ASSERT_TRUE(again);
    // The comparison below reads as many bytes from the second image as the first one has, so the
    // lengths must agree first.
    ASSERT_EQ(image->getDataLength(), again->getDataLength());
    EXPECT_TRUE(
        std::equal(image->getData(), image->getData() + image->getDataLength(), again->getData()));
}

TEST_F(ImageTest, JpegSaveDropsAlphaAndDecodesBack) {
    // 16 x 8: a red 8 x 8 block beside a half-transparent blue one, so the JPEG blocks stay flat.
    pl::Image image;
    std::vector<unsigned char> bytes;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            bytes.insert(bytes.end(), x < 8 ? std::initializer_list<unsigned char>{255, 0, 0, 255}
                                            : std::initializer_list<unsigned char>{0, 0, 255, 100});
        }
    }
    ASSERT_TRUE(image.initWithRawData(bytes.data(), 16, 8));
    std::string path = writableFolder() + "photo.jpg";
    ASSERT_TRUE(image.saveToFile(path));
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), {});
    // The format is judged from the bytes written, which shows that the extension chose the
    // encoder and not just the name.
    EXPECT_EQ(pl::Image::Format::JPEG, pl::Image::detectFormat(data.data(), data.size()));
    ImagePtr again = loaded(path, true);
    ASSERT_TRUE(again);
    // JPEG is lossy, so a difference of 8 is allowed, and both samples lie well inside their
    // blocks, away from the border at x = 8.
    EXPECT_TRUE(colorNear(again->getPixel(3, 3), RED, 8));
    // Alpha was dropped, not composited: the blue stays full blue and opaque.
    EXPECT_TRUE(colorNear(again->getPixel(12, 4), BLUE, 8));
}

TEST_F(ImageTest, SaveRefusesUnknownExtensionsAndEmptyImages) {
    // Three separate reasons to refuse: an extension with no encoder, an image without pixels, and
    // a folder that does not exist. The last message names a ".part" file, as the data is first
    // written under that name.
    expectLog("picture.bmp: not .png or .jpg");
    expectLog("cannot save an empty image to");
    expectLog("x.png.part: No such file or directory");
    ImagePtr image = loaded("quad_2x2.png", false);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->saveToFile(writableFolder() + "picture.bmp"));
    EXPECT_FALSE(pl::Image().saveToFile(writableFolder() + "empty.png"));
    EXPECT_FALSE(image->saveToFile(writableFolder() + "no/such/folder/x.png"));
}
