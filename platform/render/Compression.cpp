/*
 * Decodes base64 text into bytes and unpacks gzip or zlib data under a size cap. The two functions
 * share no state: one regroups 6-bit digits into bytes, the other recognises a header and runs
 * zlib chunk by chunk. A failed inflation gives an empty vector.
 */
#include "platform/render/Compression.h"

#include "platform/base/Log.h"

#include <zlib.h>

namespace pl {

namespace {
const char* const TAG = "pl.render";
}

std::vector<unsigned char> decodeBase64(const std::string& text) {
    std::vector<unsigned char> out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        int value = c >= 'A' && c <= 'Z'   ? c - 'A'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 26
                    : c >= '0' && c <= '9' ? c - '0' + 52
                    : c == '+'             ? 62
                    : c == '/'             ? 63
                                           : -1;
        if (value < 0) {
            continue;
        }
        // For "TW" the digits are 19 and 22, so `bits` is 1238 with 12 bits held; shifting right
        // by 4 yields 77, 'M', and 4 bits wait.
        bits = (bits << 6) | unsigned(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<unsigned char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

std::vector<unsigned char> inflateIfCompressed(const std::vector<unsigned char>& data,
                                               std::size_t maxSize) {
    bool gzip = data.size() > 2 && data[0] == 0x1F && data[1] == 0x8B;
    // A zlib header read as a big-endian number is a multiple of 31: 0x78 0x9C is 30876, or 31 *
    // 996.
    bool zlib = data.size() > 2 && (data[0] & 0x0F) == 8 && ((data[0] << 8) | data[1]) % 31 == 0;
    if (!gzip && !zlib) {
        return data;
    }
    z_stream stream{};
    // Adding 32 to the window bits makes zlib detect either header itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        return {};
    }
    std::vector<unsigned char> out;
    unsigned char chunk[16384];
    stream.next_in = const_cast<unsigned char*>(data.data());
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    // The cap is tested between chunks, so `out` overshoots by at most one chunk. Truncated input
    // ends the loop with Z_BUF_ERROR.
    while (status == Z_OK && out.size() <= maxSize) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
    }
    std::string message = stream.msg ? stream.msg : "the stream ends early";
    inflateEnd(&stream);
    if (out.size() > maxSize) {
        logPrint(LOG_ERROR, TAG, "compressed data inflates beyond the %zu bytes expected", maxSize);
        return {};
    }
    if (status != Z_STREAM_END) {
        logPrint(LOG_ERROR, TAG, "broken compressed data: %s", message.c_str());
        return {};
    }
    return out;
}

} // namespace pl
