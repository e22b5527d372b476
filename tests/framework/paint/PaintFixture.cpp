/*
 * Puts the painting fixtures ahead of other pictures on the search path, and lets tests compare
 * two images byte by byte once their sizes agree.
 */
#include "tests/framework/paint/PaintFixture.h"

#include "framework/utils/KXUtils.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/Image.h"

#include <algorithm>

// Images are reference counted, so an ImagePtr gives up its reference here instead of deleting the
// image.
void ImageDeleter::operator()(pl::Image* image) const {
    image->release();
}

void PaintFixture::SetUp() {
    RenderFixture::SetUp();
    // In front of the asset pack, whose pictures may share these names.
    pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/paint", true);
}

std::string PaintFixture::paintFixture(const std::string& name) {
    return std::string(GAME_FIXTURES_DIR) + "/paint/" + name;
}

bool PaintFixture::sameBytes(const pl::Image& a, const pl::Image& b) {
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() &&
           std::equal(a.getData(), a.getData() + a.getDataLength(), b.getData());
}
