// Path plists: bezier nodes and the curves through them, read as nodes, points and moves.
#include "framework/utils/KXUtils.h"
#include "platform/engine/Action.h"
#include "tests/fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScope scope;
    std::string path = fuzz::writeInput(data, size, "path.plist");
    KXUtils::preReadBezierPlist(path.c_str());
    KXUtils::readBezierPonitsFromPlist(path.c_str(), 10, 8);
    KXUtils::readBezierActionPlist(path.c_str(), 1, true);
    return 0;
}
