// Atlas text of the skeleton files, read without textures.
#include "platform/base/Log.h"
#include "platform/skeleton/Atlas.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pl::LogCapture::start();
    std::string error;
    pl::Atlas::createFromText(std::string(reinterpret_cast<const char*>(data), size), "", nullptr,
                              &error);
    pl::LogCapture::stop();
    return 0;
}
