// Tiled maps: the XML, the layer encodings (tile elements, CSV, base64 with or without zlib or
// gzip) and the tile set pictures named beside the map.
#include "platform/render/TiledMap.h"
#include "tests/fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startGraphics();
    fuzz::InputScope scope;
    pl::TiledMap::create(fuzz::writeInput(data, size, "map.tmx", {"nodes/tiles.png"}));
    return 0;
}
