/*
 * Looks a shader program up by name and compiles it only on a miss; for a name already cached the
 * two texts are ignored.
 */
#include "platform/render/CachedProgram.h"

#include "platform/render/GLProgram.h"

namespace pl {

GLProgram* cachedProgram(const char* name, const char* vertexText, const char* fragmentText) {
    GLProgramCache& cache = GLProgramCache::getInstance();
    GLProgram* program = cache.getGLProgram(name);
    if (!program) {
        program = GLProgram::createWithByteArrays(vertexText, fragmentText);
        cache.addGLProgram(program, name);
    }
    return program;
}

} // namespace pl
