/*
 * One process-wide Mersenne Twister, built on first use, feeds these draws.
 */
#include "platform/base/Random.h"

#include <random>

namespace pl {

namespace {
std::mt19937& engine() {
    static std::mt19937 generator(5489u);
    return generator;
}
} // namespace

void Random::seed(std::uint32_t value) {
    engine().seed(value);
}

std::uint32_t Random::next() {
    return engine()();
}

float Random::nextFloat() {
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, below 1.
    return float(next() >> 8) / float(1u << 24);
}

float Random::between(float low, float high) {
    return low + (high - low) * nextFloat();
}

float Random::minusOneToOne() {
    return nextFloat() * 2 - 1;
}

} // namespace pl
