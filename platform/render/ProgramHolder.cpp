/*
 * Keeps one reference to a program state and answers program queries from it; while no state is
 * held, the query falls back to the shared program cache, so the holder itself needs no default
 * state.
 */
#include "platform/render/ProgramHolder.h"

#include "platform/base/Ref.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramState.h"

namespace pl {

ProgramHolder::~ProgramHolder() {
    releaseAndClear(programState);
}

void ProgramHolder::setGLProgram(GLProgram* program) {
    setGLProgramState(program ? GLProgramState::create(program) : nullptr);
}

GLProgram* ProgramHolder::getGLProgram() const {
    return programState ? programState->getGLProgram()
                        : GLProgramCache::getInstance().getGLProgram(
                              GLProgram::POSITION_TEXTURE_COLOR_NO_MVP);
}

void ProgramHolder::setGLProgramState(GLProgramState* state) {
    retainAssign(programState, state);
}

} // namespace pl
