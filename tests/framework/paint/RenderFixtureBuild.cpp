// The render tests' fixture (headless GL, solid textures, colour comparisons), built into this
// program too so that the painting tests stand on the same set-up.
#include "tests/platform/render/RenderFixture.cpp"
