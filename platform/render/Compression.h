#pragma once

#include <string>
#include <vector>

namespace pl {

// The bytes of base64 text; characters outside the alphabet (line breaks, padding) are
// skipped.
std::vector<unsigned char> decodeBase64(const std::string& text);

// Inflates gzip or zlib data; bytes that are neither come back unchanged (data stored without
// compression). Empty when a compressed stream is broken.
std::vector<unsigned char> inflateIfCompressed(const std::vector<unsigned char>& data);

} // namespace pl
