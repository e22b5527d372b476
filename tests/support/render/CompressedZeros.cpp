/*
 * Makes small compressed inputs that inflate to a chosen number of zeros, and base64 text to embed
 * such bytes in files. The zeros are fed to zlib from one reused 1 MiB block.
 */
#include "tests/support/render/CompressedZeros.h"

#include <zlib.h>

#include <algorithm>

std::vector<unsigned char> compressedZeros(std::size_t size, bool gzip) {
    z_stream stream{};
    // 15 is the largest window with a zlib header; adding 16, hence 31, asks for a gzip header
    // instead.
    deflateInit2(&stream, 9, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> zeros(1 << 20, 0), out, chunk(1 << 16);
    std::size_t left = size;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        std::size_t now = std::min(left, zeros.size());
        stream.next_in = zeros.data();
        stream.avail_in = uInt(now);
        left -= now;
        // A completely filled chunk may mean that more output is waiting, so deflate runs again
        // until it leaves room. For a size of 2.5 MiB the outer loop feeds 1, 1 and 0.5 MiB, the
        // last with Z_FINISH; size 0 finishes in the first pass.
        do {
            stream.next_out = chunk.data();
            stream.avail_out = uInt(chunk.size());
            status = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), chunk.begin(), chunk.end() - long(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

std::string base64(const std::vector<unsigned char>& bytes) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned triple = unsigned(bytes[i]) << 16;
        triple |= i + 1 < bytes.size() ? unsigned(bytes[i + 1]) << 8 : 0;
        triple |= i + 2 < bytes.size() ? unsigned(bytes[i + 2]) : 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // A character is written when its first bit lies inside the data. One last byte has 8
            // bits, so those starting at bits 0 and 6 are written and those at 12 and 18 become
            // "=".
            out += i * 8 + k * 6 < bytes.size() * 8 ? alphabet[(triple >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return out;
}
