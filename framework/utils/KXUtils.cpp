/*
 * Basic helpers for time, file names and the node tree, together with the storage of the capture
 * flags, which no function here reads or writes. The file-name functions work on text alone and
 * never touch the disk; adding a suffix first goes through removing the old one. The node
 * functions climb from the given node to the root and combine one value per step, keeping no
 * result between calls.
 */
#include "framework/utils/KXUtils.h"

#include "platform/base/Clock.h"
#include "platform/engine/Node.h"

#include <algorithm>
#include <cstdio>

bool KXUtils::s_isCaptureScreen = false;
bool KXUtils::s_isCaptureScreenFrameSize = false;
pl::Vec2 KXUtils::s_isCaptureScreenOffset;

namespace {

// Widths beyond this are cut to it: no caller pads that far, and it bounds the buffer.
constexpr int kMaxPadding = 64;

// The range [begin, end) of `name`'s suffix for `separator`, or false when it has none: the
// separator must lie in the last path component, before the extension's ".".
bool findSuffix(const std::string& name, char separator, std::size_t& begin, std::size_t& end) {
    // For "img/a_b_opened.png" and '_' the separator is at 7 and the dot at 14, so removing the
    // range leaves "img/a_b.png".
    std::size_t at = name.rfind(separator);
    std::size_t dot = name.rfind('.');
    if (at == std::string::npos || dot == std::string::npos || at >= dot) {
        return false;
    }
    std::size_t slash = name.rfind('/');
    // In "my_dir/a.png" the only '_' belongs to the folder, so the name has no suffix.
    if (slash != std::string::npos && slash > at) {
        return false;
    }
    begin = at;
    end = dot;
    return true;
}

// The extension's "." when it lies in the last path component.
std::size_t extensionDot(const std::string& name) {
    std::size_t dot = name.rfind('.');
    std::size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) {
        return std::string::npos;
    }
    return dot;
}

} // namespace

std::int64_t KXUtils::millisecond() {
    return pl::Clock::milliseconds();
}

void KXUtils::stringAddInt(std::string& text, int number, int digits) {
    // A negative width given through "*" would mean left alignment, hence the lower bound of 0.
    // The sign counts towards the width: with 3 digits 7 becomes "007" and -7 becomes "-07".
    int width = std::clamp(digits, 0, kMaxPadding);
    char buffer[kMaxPadding + 16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, number);
    text += buffer;
}

std::string KXUtils::stringAddInt(const char* text, int number, int digits) {
    std::string result = text ? text : "";
    stringAddInt(result, number, digits);
    return result;
}

std::string KXUtils::removeFileSuffix(const char* file, const char* separator) {
    std::string name = file ? file : "";
    std::size_t begin = 0, end = 0;
    if (separator && *separator && findSuffix(name, *separator, begin, end)) {
        name.erase(begin, end - begin);
    }
    return name;
}

std::string KXUtils::addFileSuffix(const char* file, const char* separator, const char* suffix) {
    // Removing first makes repeated calls replace the suffix instead of piling up: "a_1.png" with
    // "_" and "2" becomes "a.png", then "a_2.png".
    std::string name = removeFileSuffix(file, separator);
    std::size_t dot = extensionDot(name);
    if (dot != std::string::npos) {
        name.insert(dot, std::string(separator ? separator : "") + (suffix ? suffix : ""));
    }
    return name;
}

std::string KXUtils::addFileSuffix(const char* file, const char* separator, int suffix) {
    // The temporary string lives until the end of the full expression, so its characters stay
    // valid during the call.
    return addFileSuffix(file, separator, std::to_string(suffix).c_str());
}

bool KXUtils::isVisibleInParent(const pl::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

pl::Vec2 KXUtils::getNodeToWorldScale(const pl::Node* node) {
    // Starts at 1 because the scales are multiplied; a null node therefore gives (1, 1). Rotations
    // along the way do not swap or mix the axes.
    pl::Vec2 scale(1, 1);
    for (; node; node = node->getParent()) {
        scale.x *= node->getScaleX();
        scale.y *= node->getScaleY();
    }
    return scale;
}

float KXUtils::getNodeToWorldRotation(const pl::Node* node) {
    return getNodeToWorldRotationXY(node).x;
}

pl::Vec2 KXUtils::getNodeToWorldRotationXY(const pl::Node* node) {
    pl::Vec2 rotation;
    for (; node; node = node->getParent()) {
        // The sum is not wrapped to one turn: two nodes at 200 degrees each give 400.
        rotation.x += node->getRotationSkewX();
        rotation.y += node->getRotationSkewY();
    }
    return rotation;
}
