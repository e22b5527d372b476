// PNG and JPEG decoding: pictures come from the pack, the writable folder and the Java side.
#include "platform/render/Image.h"
#include "tests/fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScope scope;
    pl::create<pl::Image>(&pl::Image::initWithImageData, data, size, size % 2 == 0);
    return 0;
}
