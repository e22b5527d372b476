#pragma once

#include "tests/support/render/RenderFixture.h"

#include <memory>
#include <string>

struct ImageDeleter {
    void operator()(pl::Image* image) const;
};
// Holds the one reference of an image the caller owns.
using ImagePtr = std::unique_ptr<pl::Image, ImageDeleter>;

// The render fixture (one design unit per pixel) with the painting fixtures on the search path
// and no last screenshot left behind.
class PaintFixture : public RenderFixture {
protected:
    void SetUp() override;

    static std::string paintFixture(const std::string& name);
    static bool sameBytes(const pl::Image& a, const pl::Image& b);
};
