// Physics-shape plists: every body the file names is made in a Box2D world, which then steps.
#include "framework/physics/PhysicsLoader.h"
#include "platform/engine/PropertyList.h"
#include "tests/fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScope scope;
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    // The loader is shared between runs, so the shapes of the previous input have to go first.
    loader->reset();
    loader->addShapesWithFile(fuzz::writeInput(data, size, "bodies.plist"));
    // Parsed a second time only for the names under "bodies"; the loader has the same text from
    // the file.
    pl::Value root = pl::PropertyList::parse(fuzz::text(data, size));
    // The world is local to the run, so its bodies go with it.
    b2World world(b2Vec2(0, -10));
    for (const auto& entry : fuzz::dictionary(root, "bodies")) {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        loader->addFixturesToBodyWithFilter(world.CreateBody(&definition), entry.first);
        loader->getAnchorPointForShape(entry.first);
    }
    world.Step(1.0f / 60, 8, 3);
    return 0;
}
