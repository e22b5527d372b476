/*
 * Stores uniform values for one program and replays them when something is drawn with it. Setters
 * by name resolve a location and pass it to the setter by location, which files the value in a map
 * without touching GL state. `apply` then puts the program in use, sends the standard uniforms and
 * sends each stored value by its kind. The state holds references to its program and textures
 * until it is destroyed.
 */
#include "platform/render/GLProgramState.h"

#include "platform/render/GLProgram.h"
#include "platform/render/Texture2D.h"

#include <algorithm>

namespace pl {

// A state never exists without a program, which is why `apply` and `locationOf` use the pointer
// unchecked.
GLProgramState* GLProgramState::create(GLProgram* program) {
    if (!program) {
        return nullptr;
    }
    auto* state = new GLProgramState();
    retainAssign(state->program, program);
    state->autorelease();
    return state;
}

GLProgramState::~GLProgramState() {
    for (auto& entry : uniforms) {
        releaseAndClear(entry.second.texture);
    }
    releaseAndClear(program);
}

// Asks GL on each call. Code that sets a value often can look the location up once and use the
// overloads that take it.
GLint GLProgramState::locationOf(const std::string& name) const {
    return program->getUniformLocation(name);
}

// Finds or creates the entry for a location and stamps it with the kind, so the last setter
// decides how the value is sent. Null for a negative location, which is how unknown names end up
// ignored.
GLProgramState::Uniform* GLProgramState::slot(GLint location, Kind kind) {
    if (location < 0) {
        return nullptr;
    }
    Uniform& uniform = uniforms[location];
    uniform.kind = kind;
    return &uniform;
}

// `count` must not exceed the 16 floats an entry holds. Floats beyond it keep their old contents,
// which does no harm because `send` reads only as many as the kind needs.
void GLProgramState::setValues(GLint location, Kind kind, const float* values, int count) {
    if (Uniform* uniform = slot(location, kind)) {
        std::copy(values, values + count, uniform->values);
    }
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    setUniformFloat(locationOf(name), value);
}

void GLProgramState::setUniformFloat(GLint location, float value) {
    setValues(location, Kind::FLOAT, &value, 1);
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    setUniformVec2(locationOf(name), value);
}

void GLProgramState::setUniformVec2(GLint location, const Vec2& value) {
    const float values[] = {value.x, value.y};
    setValues(location, Kind::VEC2, values, 2);
}

void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    setUniformVec3(locationOf(name), value);
}

void GLProgramState::setUniformVec3(GLint location, const Vec3& value) {
    const float values[] = {value.x, value.y, value.z};
    setValues(location, Kind::VEC3, values, 3);
}

void GLProgramState::setUniformVec4(const std::string& name, float x, float y, float z, float w) {
    setUniformVec4(locationOf(name), x, y, z, w);
}

void GLProgramState::setUniformVec4(GLint location, float x, float y, float z, float w) {
    const float values[] = {x, y, z, w};
    setValues(location, Kind::VEC4, values, 4);
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    setUniformMat4(locationOf(name), value);
}

void GLProgramState::setUniformMat4(GLint location, const Mat4& value) {
    setValues(location, Kind::MAT4, value.m, 16);
}

void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    setUniformTexture(locationOf(name), texture);
}

void GLProgramState::setUniformTexture(GLint location, Texture2D* texture) {
    // Has to be worked out before `slot`, which creates the entry and overwrites its kind. `count`
    // comes first so that the lookup itself adds nothing to the map.
    bool known = uniforms.count(location) && uniforms[location].kind == Kind::SAMPLER;
    if (Uniform* uniform = slot(location, Kind::SAMPLER)) {
        if (!known) {
            // Only a location not yet a sampler takes a unit. Setting A, then B, then A again
            // gives A unit 1 and B unit 2, and A keeps 1 with its new texture. A negative location
            // uses up no unit.
            uniform->unit = nextTextureUnit++;
        }
        retainAssign(uniform->texture, texture);
    }
}

void GLProgramState::send(GLint location, const Uniform& uniform) {
    switch (uniform.kind) {
    case Kind::FLOAT:
        glUniform1f(location, uniform.values[0]);
        break;
    case Kind::VEC2:
        glUniform2fv(location, 1, uniform.values);
        break;
    case Kind::VEC3:
        glUniform3fv(location, 1, uniform.values);
        break;
    case Kind::VEC4:
        glUniform4fv(location, 1, uniform.values);
        break;
    case Kind::MAT4:
        glUniformMatrix4fv(location, 1, GL_FALSE, uniform.values);
        break;
    case Kind::SAMPLER:
        glActiveTexture(GL_TEXTURE0 + GLenum(uniform.unit));
        glBindTexture(GL_TEXTURE_2D, uniform.texture ? uniform.texture->getName() : 0);
        // Back to unit 0, so that later texture binds land where the standard sampler reads and
        // not on this unit.
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(location, uniform.unit);
        break;
    }
}

void GLProgramState::apply(const Mat4& projection, const Mat4& modelView) const {
    program->use();
    program->setUniformsForBuiltins(projection, modelView);
    // Sent after the standard uniforms, so a value stored for one of their locations wins: a
    // texture set for "u_texture" points that sampler at its own unit instead of 0.
    for (const auto& entry : uniforms) {
        send(entry.first, entry.second);
    }
}

} // namespace pl
