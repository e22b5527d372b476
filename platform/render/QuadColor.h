#pragma once

#include "platform/base/Color.h"

#include <cstdint>

namespace pl {

// The vertex colour of a node's quads: its displayed colour with its displayed opacity, the
// colour multiplied by the opacity when the texture is premultiplied.
inline Color4B quadColor(const Color3B& color, std::uint8_t opacity, bool premultiply) {
    if (!premultiply) {
        return Color4B(color, opacity);
    }
    auto scaled = [opacity](std::uint8_t c) {
        return std::uint8_t((unsigned(c) * opacity + 127) / 255);
    };
    return Color4B(scaled(color.r), scaled(color.g), scaled(color.b), opacity);
}

} // namespace pl
