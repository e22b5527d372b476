#pragma once

#include <optional>
#include <string>

namespace pl {

// Texts cross to the Java side as UTF-16 (JNI's NewString and GetStringChars), so characters
// outside the basic plane survive both ways; JNI's own "modified UTF-8" would split them into
// surrogate halves that are not UTF-8.

// Each byte that is not part of a well-formed UTF-8 sequence becomes U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);
// Nothing when the units hold an unpaired surrogate.
std::optional<std::string> utf16ToUtf8(const std::u16string& units);

} // namespace pl
