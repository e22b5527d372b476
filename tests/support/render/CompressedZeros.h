#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Compressed data for the tests of decompression limits: `size` zero bytes as a zlib stream (or
// gzip), about a thousand times smaller than what it inflates to, made without holding the
// zeros at once.
std::vector<unsigned char> compressedZeros(std::size_t size, bool gzip);

// Standard base64 with padding, as picture and tile data are written in files.
std::string base64(const std::vector<unsigned char>& bytes);
