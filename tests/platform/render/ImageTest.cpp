#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/render/Image.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace {

struct ImageDeleter {
    void operator()(pl::Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<pl::Image, ImageDeleter>;

ImagePtr loaded(const std::string& name, bool premultiply) {
    ImagePtr image(new pl::Image());
    if (!image->initWithImageFile(name, premultiply)) {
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
        pl::LogCapture::clear();
        EXPECT_FALSE(loaded(name, true)) << name;
        EXPECT_FALSE(pl::LogCapture::entries().empty()) << name;
    }
    pl::Image image;
    EXPECT_FALSE(image.initWithImageData(nullptr, 0));
    EXPECT_FALSE(image.initWithRawData(nullptr, 2, 2));
    const unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_FALSE(image.initWithRawData(bytes, 0, 1));
}

TEST_F(ImageTest, RawDataIsCopiedAsGiven) {
    const unsigned char bytes[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    pl::Image image;
    ASSERT_TRUE(image.initWithRawData(bytes, 2, 1, false));
    EXPECT_EQ(pl::Color4B(10, 20, 30, 40), image.getPixel(0, 0));
    EXPECT_EQ(pl::Color4B(50, 60, 70, 80), image.getPixel(1, 0));
    EXPECT_EQ(pl::Color4B::TRANSPARENT, image.getPixel(2, 0));
    image.setPixel(5, 5, RED);
    EXPECT_EQ(8u, image.getDataLength());
}

TEST_F(ImageTest, FlipRowsReversesRowOrder) {
    ImagePtr image = loaded("quad_2x2.png", false);
    ASSERT_TRUE(image);
    image->flipRows();
    EXPECT_EQ(BLUE, image->getPixel(0, 0));
    EXPECT_EQ(RED, image->getPixel(0, 1));
}

TEST_F(ImageTest, PngSaveKeepsAlphaByteForByte) {
    ImagePtr image = loaded("quad_2x2.png", false);
    ASSERT_TRUE(image);
    std::string path = writableFolder() + "copy.png";
    ASSERT_TRUE(image->saveToFile(path));
    ImagePtr again = loaded(path, false);
    ASSERT_TRUE(again);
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
    EXPECT_EQ(pl::Image::Format::JPEG, pl::Image::detectFormat(data.data(), data.size()));
    ImagePtr again = loaded(path, true);
    ASSERT_TRUE(again);
    EXPECT_TRUE(colorNear(again->getPixel(3, 3), RED, 8));
    // Alpha was dropped, not composited: the blue stays full blue and opaque.
    EXPECT_TRUE(colorNear(again->getPixel(12, 4), BLUE, 8));
}

TEST_F(ImageTest, SaveRefusesUnknownExtensionsAndEmptyImages) {
    expectLog("picture.bmp: not .png or .jpg");
    expectLog("cannot save an empty image to");
    expectLog("x.png.part: No such file or directory");
    ImagePtr image = loaded("quad_2x2.png", false);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->saveToFile(writableFolder() + "picture.bmp"));
    EXPECT_FALSE(pl::Image().saveToFile(writableFolder() + "empty.png"));
    EXPECT_FALSE(image->saveToFile(writableFolder() + "no/such/folder/x.png"));
}
