/*
 * Turns PNG and JPEG data into packed RGBA bytes, edits those bytes, and writes them back out as
 * either format. Loading picks the decoder from the leading bytes, while saving picks the encoder
 * from the path's extension. Decoders check the declared size before allocating and leave straight
 * alpha, which is then multiplied in if asked. `premultiplied` records which form the bytes are
 * in, and saving does not convert them, so a caller who wants straight alpha in the file calls
 * unpremultiplyAlpha first.
 */
#include "platform/render/Image.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"

#include <png.h>
// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <filesystem>

namespace pl {

namespace {

const char* const TAG = "pl.render";

// `manager` must stay the first member: libjpeg hands back a pointer to it, and onJpegError casts
// that to the whole struct to reach `jump`.
struct JpegErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg does not expect its fatal error handler to return, so this one logs the message and
// jumps back to the `setjmp` of the running decode or save, which cleans up and returns false.
void onJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegErrorExit*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    logPrint(LOG_ERROR, TAG, "JPEG: %s", text);
    std::longjmp(error->jump, 1);
}

// `extension` must be lower case and include the dot; only the path's side is lowered, so "A.PNG"
// matches ".png".
bool hasExtension(const std::string& path, const char* extension) {
    std::string lower = std::filesystem::path(path).extension().string();
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    return lower == extension;
}

// Replaces `path` with what `write` put in a temporary file beside it.
template <typename Write> bool writeThroughTemporary(const std::string& path, Write write) {
    std::string temporary = path + ".part";
    // `write` returns true only once the file is complete. Otherwise the partial file is removed
    // and `path` is never touched.
    if (!write(temporary)) {
        std::remove(temporary.c_str());
        return false;
    }
    return FileUtils::replaceWithTemporary(temporary, path);
}

} // namespace

// Looks at the leading bytes only, so a file with the wrong extension still loads, and a match
// does not promise that the rest decodes. Null or too short data gives UNKNOWN.
Image::Format Image::detectFormat(const unsigned char* data, std::size_t length) {
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data && length >= 8 && std::memcmp(data, pngSignature, 8) == 0) {
        return Format::PNG;
    }
    if (data && length >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
        return Format::JPEG;
    }
    return Format::UNKNOWN;
}

bool Image::initWithImageFile(const std::string& name, bool premultiply) {
    std::vector<unsigned char> data = FileUtils::getInstance().getDataFromFile(name);
    if (data.empty()) {
        logPrint(LOG_ERROR, TAG, "no image file \"%s\"", name.c_str());
        return false;
    }
    if (!initWithImageData(data.data(), data.size(), premultiply)) {
        logPrint(LOG_ERROR, TAG, "cannot decode the image \"%s\"", name.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const unsigned char* data, std::size_t length, bool premultiply) {
    bool decoded = false;
    switch (detectFormat(data, length)) {
    case Format::PNG:
        decoded = decodePng(data, length);
        break;
    case Format::JPEG:
        decoded = decodeJpeg(data, length);
        break;
    case Format::UNKNOWN:
        logPrint(LOG_ERROR, TAG, "image data is neither PNG nor JPEG");
        break;
    }
    if (!decoded) {
        // A decoder may fail after it has sized or partly filled `pixels`, so the image is
        // emptied; the picture it held before is gone too.
        width = height = 0;
        pixels.clear();
        return false;
    }
    // Both decoders deliver straight alpha. The flag has to be reset because the object may have
    // held a premultiplied picture before.
    premultiplied = false;
    if (premultiply) {
        premultiplyAlpha();
    }
    return true;
}

bool Image::initWithRawData(const unsigned char* rgba, int w, int h, bool isPremultiplied) {
    // Refused before any member changes, so the earlier picture stays, unlike after a failed
    // decode.
    if (!rgba || w <= 0 || h <= 0) {
        logPrint(LOG_ERROR, TAG, "refused raw image data of %dx%d", w, h);
        return false;
    }
    width = w;
    height = h;
    premultiplied = isPremultiplied;
    pixels.assign(rgba, rgba + std::size_t(w) * h * 4);
    return true;
}

bool Image::decodePng(const unsigned char* data, std::size_t length) {
    png_image image;
    // libpng's simplified API needs the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length)) {
        logPrint(LOG_ERROR, TAG, "PNG: %s", image.message);
        return false;
    }
    if (!acceptableSize("PNG", image.width, image.height)) {
        // Once reading has begun the struct owns libpng's state, so leaving early has to free it.
        png_image_free(&image);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which computes the byte count from it: 10x10 pixels in RGBA need
    // 400 bytes. libpng converts palette, grey and 16-bit files to this layout.
    image.format = PNG_FORMAT_RGBA;
    pixels.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        logPrint(LOG_ERROR, TAG, "PNG: %s", image.message);
        png_image_free(&image);
        return false;
    }
    width = int(image.width);
    height = int(image.height);
    return true;
}

bool Image::decodeJpeg(const unsigned char* data, std::size_t length) {
    jpeg_decompress_struct info;
    JpegErrorExit error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    // From here on a libjpeg error resumes inside this branch. The error manager and jump target
    // are set up before any call that can fail.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    if (!acceptableSize("JPEG", info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set after the header is read, because reading it fills in a default output colour space.
    // This one writes four bytes a pixel with alpha 255, so premultiplying a JPEG changes nothing.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    // The member holds the rows so that an error's long jump leaves no local to destroy.
    pixels.assign(std::size_t(info.output_width) * info.output_height * 4, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * info.output_width * 4;
        // May deliver fewer rows than asked, so the loop follows libjpeg's own row counter instead
        // of counting for itself.
        jpeg_read_scanlines(&info, &row, 1);
    }
    width = int(info.output_width);
    height = int(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Both decoders call this before sizing `pixels`. It bounds the memory at 4096 * 4096 * 4 =
// 67,108,864 bytes and keeps both sides within `int` for the later casts.
bool Image::acceptableSize(const char* format, unsigned wide, unsigned high) {
    if (wide == 0 || high == 0 || wide > unsigned(MAX_SIDE) || high > unsigned(MAX_SIDE)) {
        logPrint(LOG_ERROR, TAG, "%s: a picture of %ux%u pixels refused (at most %d a side)",
                 format, wide, high, MAX_SIDE);
        return false;
    }
    return true;
}

void Image::premultiplyAlpha() {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        unsigned alpha = pixels[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value. Colour 200 at alpha 128 gives (25600 + 127)
            // / 255 = 100; alpha 255 leaves a colour as it is, and alpha 0 makes it 0.
            pixels[i + c] = static_cast<unsigned char>((pixels[i + c] * alpha + 127) / 255);
        }
    }
    premultiplied = true;
}

Color4B Image::getPixel(int x, int y) const {
    if (!contains(x, y)) {
        return Color4B::TRANSPARENT;
    }
    // In a picture 10 wide, pixel (2, 1) starts at byte (1 * 10 + 2) * 4 = 48. The cast makes the
    // product use size_t instead of int.
    const unsigned char* p = pixels.data() + (std::size_t(y) * width + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

void Image::setPixel(int x, int y, const Color4B& color) {
    if (!contains(x, y)) {
        return;
    }
    unsigned char* p = pixels.data() + (std::size_t(y) * width + x) * 4;
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

// Swaps rows in pairs from both ends inward, without a second buffer. With 5 rows it swaps 0 with
// 4 and 1 with 3, and row 2 stays; an empty image never enters the loop.
void Image::flipRows() {
    std::size_t stride = std::size_t(width) * 4;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels.begin() + top * stride, pixels.begin() + (top + 1) * stride,
                         pixels.begin() + bottom * stride);
    }
}

void Image::unpremultiplyAlpha() {
    if (!premultiplied) {
        return;
    }
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        unsigned alpha = pixels[i + 3];
        // Pixels with alpha 0 are skipped, as their colour cannot be recovered and the division
        // would be by zero.
        for (std::size_t c = 0; c < 3 && alpha > 0; ++c) {
            // Half of alpha is added to round. The way back is not exact: 200 at alpha 128 was
            // stored as 100 and returns as (25500 + 64) / 128 = 199. The cap covers a colour
            // greater than its alpha, which setPixel can store.
            unsigned straight = (pixels[i + c] * 255u + alpha / 2) / alpha;
            pixels[i + c] = static_cast<unsigned char>(std::min(straight, 255u));
        }
    }
    premultiplied = false;
}

// Colours and the `premultiplied` flag stay as they are. Undo premultiplication before this call,
// since afterwards the alpha needed for the division is gone.
void Image::dropAlpha() {
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
}

Image::Format Image::formatForPath(const std::string& path) {
    if (hasExtension(path, ".png")) {
        return Format::PNG;
    }
    if (hasExtension(path, ".jpg") || hasExtension(path, ".jpeg")) {
        return Format::JPEG;
    }
    return Format::UNKNOWN;
}

bool Image::saveToFile(const std::string& path) const {
    if (pixels.empty()) {
        logPrint(LOG_ERROR, TAG, "cannot save an empty image to %s", path.c_str());
        return false;
    }
    switch (formatForPath(path)) {
    case Format::PNG:
        return savePng(path);
    case Format::JPEG:
        return saveJpeg(path);
    case Format::UNKNOWN:
        break;
    }
    logPrint(LOG_ERROR, TAG, "cannot save an image as %s: not .png or .jpg", path.c_str());
    return false;
}

bool Image::savePng(const std::string& path) const {
    return writeThroughTemporary(path, [this](const std::string& temporary) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(width);
        image.height = png_uint_32(height);
        image.format = PNG_FORMAT_RGBA;
        // The first 0 keeps 8-bit output, and the second tells libpng that rows are packed with no
        // gap, as `pixels` stores them.
        if (!png_image_write_to_file(&image, temporary.c_str(), 0, pixels.data(), 0, nullptr)) {
            logPrint(LOG_ERROR, TAG, "PNG: cannot write %s: %s", temporary.c_str(), image.message);
            return false;
        }
        return true;
    });
}

bool Image::saveJpeg(const std::string& path) const {
    return writeThroughTemporary(path, [this](const std::string& temporary) {
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        if (!file) {
            logPrint(LOG_ERROR, TAG, "JPEG: cannot write %s", temporary.c_str());
            return false;
        }
        jpeg_compress_struct info;
        JpegErrorExit error;
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = onJpegError;
        // A libjpeg failure, such as a failed write, lands here. The file is closed before
        // returning, and writeThroughTemporary then removes it.
        if (setjmp(error.jump)) {
            jpeg_destroy_compress(&info);
            std::fclose(file);
            return false;
        }
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = JDIMENSION(width);
        info.image_height = JDIMENSION(height);
        info.input_components = 4;
        // Four bytes a pixel with the fourth ignored, so the stored rows can be passed without a
        // copy. It must be set before jpeg_set_defaults, which derives the file's colour space
        // from it.
        info.in_color_space = JCS_EXT_RGBX;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            auto row =
                const_cast<JSAMPROW>(pixels.data() + std::size_t(info.next_scanline) * width * 4);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
        // save and the old file is kept.
        return std::fclose(file) == 0;
    });
}

} // namespace pl
