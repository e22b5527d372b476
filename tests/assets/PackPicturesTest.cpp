/*
 * Walks the pack folder under the build directory for files of one extension and decodes each to
 * the end, once per picture format. Each decoder returns its verdict as a value, so one bad
 * picture is reported by name and the loop goes on to the next. An empty file list fails the test
 * outright, because a loop over nothing would otherwise pass.
 */
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Every picture of the generated asset pack decodes with the libraries the renderer uses.
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> packFiles(const std::string& extension) {
    std::vector<fs::path> files;
    fs::path root = fs::path(GAME_BINARY_DIR) / "assets";
    // The directory iterator throws on a missing root; an empty list lets the test fail with its
    // own message instead.
    if (!fs::exists(root)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    return files;
}

// Decodes the whole file; an empty string on success, else libpng's message.
std::string decodePng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return image.message;
    }
    // Set before the buffer is sized, since PNG_IMAGE_SIZE works from the format: RGBA takes 4
    // bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    bool done = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    // A read that succeeds with a warning still returns the message, so warnings fail the test
    // too.
    std::string message = done ? (image.warning_or_error ? image.message : "") : image.message;
    png_image_free(&image);
    return message;
}

struct JpegErrors {
    // Must stay the first member: onJpegError casts the jpeg_error_mgr pointer back to the whole
    // struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's stock error_exit ends the process; jumping back to decodeJpeg turns a fatal error into
// a false result.
void onJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Decodes every scanline; false when libjpeg fails or warns.
bool decodeJpeg(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onJpegError;
    bool ok = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        std::vector<JSAMPLE> row(info.output_width * info.output_components);
        JSAMPROW rows[1] = {row.data()};
        // jpeg_read_scanlines advances output_scanline, which ends the loop; the one row buffer is
        // overwritten because the pixels are not kept.
        while (info.output_scanline < info.output_height) {
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
        // libjpeg carries on over damaged data and only counts a warning, so the count has to be
        // checked as well.
        ok = errors.manager.num_warnings == 0 && info.output_width > 0;
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return ok;
}

TEST(AssetPackPictures, EveryPngDecodesWithLibpng) {
    std::vector<fs::path> files = packFiles(".png");
    ASSERT_FALSE(files.empty()) << "no pack under " << GAME_BINARY_DIR;
    for (const fs::path& file : files) {
        EXPECT_EQ(decodePng(file), "") << file;
    }
}

TEST(AssetPackPictures, EveryJpegDecodesWithLibjpeg) {
    std::vector<fs::path> files = packFiles(".jpg");
    ASSERT_FALSE(files.empty()) << "no JPEG pictures under " << GAME_BINARY_DIR;
    for (const fs::path& file : files) {
        EXPECT_TRUE(decodeJpeg(file)) << file;
    }
}

} // namespace
