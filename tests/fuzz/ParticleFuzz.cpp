// Particle plists, with their textures named beside them or embedded (base64 of a gzip or zlib
// stream of a picture); the system then runs a few frames so that every setting is used.
#include "platform/engine/PropertyList.h"
#include "platform/render/ParticleSystem.h"
#include "tests/fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startGraphics();
    fuzz::InputScope scope;
    pl::ParticleSystem* system =
        pl::ParticleSystem::create(fuzz::writeInput(data, size, "particles.plist"));
    for (int frame = 0; system && frame < 4; ++frame) {
        system->update(0.25f);
    }
    return 0;
}
