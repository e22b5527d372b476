#pragma once

namespace pl {

class GLProgram;

// The program cached under `name`, compiled from the two texts and added to the program cache
// on first use. GL thread only.
GLProgram* cachedProgram(const char* name, const char* vertexText, const char* fragmentText);

} // namespace pl
