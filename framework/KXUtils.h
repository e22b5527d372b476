#pragma once

#include "platform/base/Geometry.h"

#include <cstdint>
#include <string>

namespace pl {
class Node;
}

// The framework's static services: one class, grouped by area. Each area has its own source
// file (KXUtils.cpp holds the basics). Engine thread only unless an area says otherwise.
class KXUtils {
public:
    KXUtils() = delete;

    // --- Basics: time, texts and file names, the node tree

    // Wall-clock time in milliseconds: seconds * 1000 plus microseconds / 1000, truncated.
    static std::int64_t millisecond();

    // Appends `number` zero-padded to at least `digits` digits (0: no padding).
    static void stringAddInt(std::string& text, int number, int digits);
    static std::string stringAddInt(const char* text, int number, int digits);

    // File-name suffixes: "a_opened.png" with separator "_" is "a.png" plus the suffix
    // "opened". Only the first character of `separator` is searched for; the suffix is the text
    // from its last occurrence up to the extension's ".", inside the last path component.
    static std::string removeFileSuffix(const char* file, const char* separator);
    // Drops any suffix, then puts `separator` and `suffix` before the extension. A name without
    // an extension gets none.
    static std::string addFileSuffix(const char* file, const char* separator, const char* suffix);
    static std::string addFileSuffix(const char* file, const char* separator, int suffix);

    // True when the node and every ancestor are visible; true for null.
    static bool isVisibleInParent(const pl::Node* node);
    // Products of the x and of the y scales of the node and its ancestors.
    static pl::Vec2 getNodeToWorldScale(const pl::Node* node);
    // Sum of the x rotations of the node and its ancestors, in degrees.
    static float getNodeToWorldRotation(const pl::Node* node);
    // Sums of the x and of the y rotations of the node and its ancestors, in degrees.
    static pl::Vec2 getNodeToWorldRotationXY(const pl::Node* node);

    // --- Screen capture flags: written while a capture is drawn, read by clipping layers

    // True only while a capture is being drawn.
    static bool s_isCaptureScreen;
    // The last capture was drawn at frame-buffer resolution; kept after the capture.
    static bool s_isCaptureScreenFrameSize;
    // The captured node's position while it is drawn; kept after the capture.
    static pl::Vec2 s_isCaptureScreenOffset;
};
