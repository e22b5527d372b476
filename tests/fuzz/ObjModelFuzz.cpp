// OBJ models with the material file and pictures they name.
#include "platform/render/Sprite3D.h"
#include "tests/fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startGraphics();
    fuzz::InputScope scope;
    pl::Sprite3D::create(fuzz::writeInput(
        data, size, "model.obj", {"nodes/cube.mtl", "nodes/cube_red.png", "nodes/cube_green.png"}));
    return 0;
}
