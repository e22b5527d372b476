#include "platform/base/NumberConversion.h"

#include <cmath>

namespace pl {

std::optional<int> intWithin(double value, int low, int high) {
    // Compared after truncation so that -0.5 counts as 0 and high + 0.5 as high.
    double whole = std::trunc(value);
    if (!(whole >= double(low) && whole <= double(high))) {
        return std::nullopt;
    }
    return int(whole);
}

int saturatingInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= double(INT_MIN)) {
        return INT_MIN;
    }
    return value >= double(INT_MAX) ? INT_MAX : int(value);
}

} // namespace pl
