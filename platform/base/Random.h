#pragma once

#include <cstdint>

namespace pl {

// The engine's seedable 32-bit Mersenne twister, shared by every random draw of the platform
// (particles, random delays). The framework's own draws use the C library's 48-bit generator.
// Engine thread only.
class Random {
public:
    static void seed(std::uint32_t value);
    static std::uint32_t next();
    // Uniform in [0, 1).
    static float nextFloat();
    // Uniform in [low, high].
    static float between(float low, float high);
    // Uniform in [-1, 1].
    static float minusOneToOne();
};

} // namespace pl
