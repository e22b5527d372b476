#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pl {

// The bytes of base64 text; characters outside the alphabet (line breaks, padding) are
// skipped. The result is never longer than three quarters of the text.
std::vector<unsigned char> decodeBase64(const std::string& text);

// Inflates gzip or zlib data to at most `maxSize` bytes (what the caller's file says it holds,
// so that a small stream cannot expand to gigabytes); bytes that are neither come back
// unchanged (data stored without compression). Empty and a log line when a compressed stream is
// broken or inflates beyond `maxSize`.
std::vector<unsigned char> inflateIfCompressed(const std::vector<unsigned char>& data,
                                               std::size_t maxSize);

} // namespace pl
