// PNG and JPEG decoding: pictures come from the pack, the writable folder and the Java side.
#include "platform/base/Log.h"
#include "platform/render/Image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pl::LogCapture::start();
    pl::Image* image = new pl::Image();
    image->initWithImageData(data, size, size % 2 == 0);
    image->release();
    pl::LogCapture::stop();
    return 0;
}
