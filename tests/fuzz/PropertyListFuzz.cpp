// Property lists come from the asset pack and from saved outfits in the writable folder.
#include "platform/base/Log.h"
#include "platform/engine/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pl::LogCapture::start();
    pl::Value root = pl::PropertyList::parse(std::string(reinterpret_cast<const char*>(data), size));
    pl::PropertyList::serialize(root);
    pl::PropertyList::pointFromString(root.asString());
    pl::PropertyList::rectFromString(root.asString());
    pl::LogCapture::stop();
    return 0;
}
