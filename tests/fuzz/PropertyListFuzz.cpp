// Property lists come from the asset pack and from saved outfits in the writable folder.
#include "platform/engine/PropertyList.h"
#include "tests/fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScope scope;
    pl::Value root = pl::PropertyList::parse(fuzz::text(data, size));
    pl::PropertyList::serialize(root);
    pl::PropertyList::pointFromString(root.asString());
    pl::PropertyList::rectFromString(root.asString());
    return 0;
}
