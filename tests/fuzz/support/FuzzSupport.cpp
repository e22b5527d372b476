/*
 * Gives each input a file on disk and clears the engine's shared caches after it. writeInput puts
 * the bytes, and the pictures they may name, into one folder that lives as long as the process;
 * InputScope brackets the run with log capture and clearing. The folder and the graphics start-up
 * are function statics, so their cost is paid once however many inputs follow.
 */
#include "tests/fuzz/support/FuzzSupport.h"

#include "platform/base/AutoreleasePool.h"
#include "platform/base/Log.h"
#include "platform/render/BitmapFont.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/TextureCache.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {

namespace {

// Made on first use and removed when the process ends; in memory where the system offers a
// folder there, since every input is written anew.
const std::filesystem::path& inputFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path memory = "/dev/shm";
        std::filesystem::path parent =
            std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
        // mkdtemp writes the final name over the six X's, so it needs a buffer it may change.
        std::string pattern = (parent / "posy-fuzz-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    // Registered once the folder is made, so that it runs before the folder's destructor.
    static const bool removedAtExit =
        std::atexit([] { std::filesystem::remove_all(inputFolder()); }) == 0;
    (void)removedAtExit;
    return folder;
}

} // namespace

void startGraphics() {
    static const bool started = [] {
        // The last argument, 0, keeps a value already set in the environment.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        return pl::RenderSystem::initHeadless(64, 48);
    }();
    if (!started) {
        std::abort();
    }
}

std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The result refers into root or to the static empty map, so root must outlive it.
const pl::ValueMap& dictionary(const pl::Value& root, const char* key) {
    static const pl::ValueMap none;
    if (root.getType() != pl::Value::Type::MAP) {
        return none;
    }
    auto found = root.asValueMap().find(key);
    return found == root.asValueMap().end() || found->second.getType() != pl::Value::Type::MAP
               ? none
               : found->second.asValueMap();
}

std::string writeInput(const std::uint8_t* data, std::size_t size, const std::string& name,
                       std::initializer_list<const char*> besides) {
    const std::filesystem::path& folder = inputFolder();
    for (const char* fixture : besides) {
        std::filesystem::path source = std::filesystem::path(GAME_FIXTURES_DIR) / fixture;
        // Only the file name is kept: "render/sheet.png" becomes "sheet.png" beside the input, so
        // fixtures with equal file names would share one copy.
        std::filesystem::path copy = folder / source.filename();
        if (!std::filesystem::exists(copy)) {
            std::filesystem::copy_file(source, copy);
        }
    }
    std::filesystem::path path = folder / name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before a parser opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path.string();
}

InputScope::InputScope() {
    pl::LogCapture::start();
}

InputScope::~InputScope() {
    pl::AutoreleasePool::getInstance().clear();
    pl::SpriteFrameCache::getInstance().removeSpriteFrames();
    pl::TextureCache::getInstance().removeAllTextures();
    pl::BitmapFont::purgeCache();
    // Stopped last, so that lines logged while the caches empty are captured too.
    pl::LogCapture::stop();
}

} // namespace fuzz
