/*
 * Reads, writes and recolours single pixels or whole images in memory, and flood-fills regions.
 * Single-pixel calls pass one bounds check before an address is computed. The fill keeps a stack
 * of seeds: each popped seed grows into a painted run, and the two neighbouring rows are searched
 * along that run for new seeds. Painted pixels no longer count as fillable, which lets the stack
 * run empty.
 */
#include "framework/paint/KXGraphics.h"

#include "platform/base/Log.h"
#include "platform/render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const char* const TAG = "KXUtils";

bool inside(const pl::Image* image, int x, int y, const char* operation) {
    if (!image) {
        pl::logPrint(pl::LOG_ERROR, TAG, "%s: no image", operation);
        return false;
    }
    if (x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight()) {
        pl::logPrint(pl::LOG_ERROR, TAG, "%s: pixel (%d, %d) outside the %dx%d image", operation, x,
                     y, image->getWidth(), image->getHeight());
        return false;
    }
    return true;
}

// Callers have checked the coordinates.
unsigned char* pixelAt(pl::Image* image, int x, int y) {
    // In an image 100 pixels wide, (3, 2) starts at byte (3 + 200) * 4 = 812. Widening to size_t
    // before multiplying keeps large images from overflowing int.
    return image->getData() + (std::size_t(x) + std::size_t(y) * image->getWidth()) * 4;
}

pl::Color4B colourAt(pl::Image* image, int x, int y) {
    const unsigned char* p = pixelAt(image, x, y);
    return pl::Color4B(p[0], p[1], p[2], p[3]);
}

void paint(pl::Image* image, int x, int y, const pl::Color4B& colour) {
    unsigned char* p = pixelAt(image, x, y);
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

// Ranges from 0 to 1020 for 8-bit channels; (10, 20, 30, 255) against (12, 17, 30, 255) gives 2 +
// 3 = 5.
int distance(const pl::Color4B& a, const pl::Color4B& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

// Applies `change` to the three colour channels of every pixel, with the pixel's alpha.
template <typename Change> void eachColourChannel(pl::Image* image, Change change) {
    if (!image) {
        return;
    }
    unsigned char* p = image->getData();
    unsigned char* end = p + std::size_t(image->getWidth()) * image->getHeight() * 4;
    for (; p < end; p += 4) {
        for (int channel = 0; channel < 3; ++channel) {
            // Alpha is only read, so all three channels are scaled by the same value.
            p[channel] = change(p[channel], p[3]);
        }
    }
}

} // namespace

void KXGraphics::setPointColor(pl::Image* image, int x, int y, const pl::Color4B& colour) {
    if (inside(image, x, y, "setPointColor")) {
        paint(image, x, y, colour);
    }
}

void KXGraphics::setImagePointColor(pl::Image* image, int x, int y, const pl::Color4B& colour) {
    setPointColor(image, x, y, colour);
}

void KXGraphics::getPointColor(const pl::Image* image, int x, int y, pl::Color4B* out) {
    if (!out) {
        return;
    }
    *out = inside(image, x, y, "getPointColor") ? colourAt(const_cast<pl::Image*>(image), x, y)
                                                : pl::Color4B(0, 0, 0, 0);
}

void KXGraphics::getImagePointColor(const pl::Image* image, int x, int y, pl::Color4B* out) {
    getPointColor(image, x, y, out);
}

std::uint32_t KXGraphics::getImagePointColor(const pl::Image* image, int x, int y) {
    pl::Color4B c(0, 0, 0, 0);
    getPointColor(image, x, y, &c);
    // Widening each channel first keeps an alpha of 128 or more from overflowing int when shifted
    // by 24. Red 255, green 128, blue 0, alpha 255 gives 0xFF0080FF.
    return std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16 |
           std::uint32_t(c.a) << 24;
}

bool KXGraphics::ccc4BEqual(const pl::Color4B& colour, const std::vector<pl::Color4B>& colours,
                            int tolerance) {
    return std::any_of(colours.begin(), colours.end(), [&](const pl::Color4B& entry) {
        return distance(colour, entry) <= tolerance;
    });
}

void KXGraphics::blendAlpha(pl::Image* image) {
    eachColourChannel(image, [](unsigned char c, unsigned char a) {
        // Truncation loses precision: 200 at alpha 128 becomes 100, and unblendAlpha turns that
        // into 199.
        return static_cast<unsigned char>(c * (a / 255.0f));
    });
}

void KXGraphics::unblendAlpha(pl::Image* image) {
    eachColourChannel(image, [](unsigned char c, unsigned char a) {
        if (a == 0) {
            return static_cast<unsigned char>(0);
        }
        // A channel larger than its alpha would exceed a byte: 200 at alpha 100 gives 510, kept to
        // 255.
        return static_cast<unsigned char>(std::min(255.0f, c / (a / 255.0f)));
    });
}

void KXGraphics::fillColor(pl::Image* image, const pl::Vec2& seed, const pl::Color4B& fill,
                           const pl::Color4B& border, int tolerance) {
    fillColor(image, seed, fill, std::vector<pl::Color4B>{border}, tolerance);
}

void KXGraphics::fillColor(pl::Image* image, const pl::Vec2& seed, const pl::Color4B& fill,
                           const std::vector<pl::Color4B>& borders, int tolerance) {
    // An empty image must stop here, since std::clamp needs an upper bound no lower than 0.
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) {
        pl::logPrint(pl::LOG_ERROR, TAG, "fillColor: no image");
        return;
    }
    const int width = image->getWidth();
    pl::Vec2 start(std::clamp(seed.x, 0.0f, float(width - 1)),
                   std::clamp(seed.y, 0.0f, float(image->getHeight() - 1)));
    // std::clamp lets NaN through, and converting NaN to int is undefined, so one NaN coordinate
    // moves the whole seed to (0, 0).
    if (std::isnan(seed.x) || std::isnan(seed.y)) {
        start = pl::Vec2(0, 0);
    }
    std::vector<pl::Vec2> stack{start};
    while (!stack.empty()) {
        const pl::Vec2 p = stack.back();
        stack.pop_back();
        // With a seed at column 5 of a borderless row 10 wide, the left run paints 4 to 1 and the
        // right run 5 to 8. Each returns 4, so left is 5 - 4 = 1 and right is 4 + 5 - 1 = 8.
        const int painted = fillLine(image, p, fill, borders, true, tolerance);
        const int left = std::max(0, int(p.x - painted));
        const int paintedRight = fillLine(image, p, fill, borders, false, tolerance);
        const int right = std::min(width - 1, int(paintedRight + p.x - 1));
        searchNewSeed(image, stack, left, right, int(p.y - 1), fill, borders, tolerance);
        searchNewSeed(image, stack, left, right, int(p.y + 1), fill, borders, tolerance);
    }
}

int KXGraphics::fillLine(pl::Image* image, const pl::Vec2& seed, const pl::Color4B& fill,
                         const std::vector<pl::Color4B>& borders, bool leftwards, int tolerance) {
    const int y = int(seed.y);
    const int x0 = int(seed.x);
    if (!image || y < 0 || y >= image->getHeight() || x0 < 0) {
        return 0;
    }
    const int width = image->getWidth();
    if (!leftwards && x0 >= width) {
        return x0 - width;
    }
    const int step = leftwards ? -1 : 1;
    int count = 0;
    // The leftward run skips the seed's own column because the rightward run paints it.
    for (int x = leftwards ? std::min(x0, width) - 1 : x0; leftwards ? x > 0 : x < width - 1;
         x += step) {
        // Only a border match ends a run early; the fill colour as such does not.
        if (ccc4BEqual(colourAt(image, x, y), borders, tolerance)) {
            break;
        }
        paint(image, x, y, fill);
        ++count;
    }
    return count;
}

void KXGraphics::searchNewSeed(pl::Image* image, std::vector<pl::Vec2>& stack, int left, int right,
                               int y, const pl::Color4B& fill,
                               const std::vector<pl::Color4B>& borders, int tolerance) {
    // Also turns away rows outside the image, so fillColor can pass y - 1 and y + 1 unchecked.
    if (!image || y <= 0 || y >= image->getHeight() - 1) {
        return;
    }
    left = std::max(left, 0);
    right = std::min(right, image->getWidth() - 1);
    auto fillable = [&](int x) {
        const pl::Color4B c = colourAt(image, x, y);
        // The exact comparison with the fill colour keeps painted pixels from being seeded again.
        return c != fill && !ccc4BEqual(c, borders, tolerance);
    };
    int lastFillable = -1;
    for (int x = left; x <= right; ++x) {
        if (fillable(x)) {
            lastFillable = x;
        } else if (lastFillable >= 0) {
            // One seed per run is enough, as fillLine extends both ways from it. If columns 2 to 4
            // and 6 are fillable and 5 is a border, this pushes 4, and 6 follows after the loop.
            stack.emplace_back(float(lastFillable), float(y));
            lastFillable = -1;
        }
    }
    // A run that reaches the right end has no closing pixel to trigger the push inside the loop.
    if (lastFillable >= 0) {
        stack.emplace_back(float(lastFillable), float(y));
    }
}
