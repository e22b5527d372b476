#pragma once

#include <climits>
#include <optional>

namespace pl {

// Whole numbers from numbers read out of files, which may hold anything a double can (huge
// values, infinities, NaN). Converting a double outside the target type's range is undefined
// behaviour, so these check first. Pure functions.

// `value` rounded toward zero when it lies within [low, high]; nothing when outside or NaN.
std::optional<int> intWithin(double value, int low = INT_MIN, int high = INT_MAX);

// `value` rounded toward zero, held at the int range's ends beyond them; 0 for NaN.
int saturatingInt(double value);

} // namespace pl
