#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Mat4.h"
#include "platform/base/Ref.h"

#include <GLES2/gl2.h>

#include <map>
#include <string>

namespace pl {

class GLProgram;
class Texture2D;

// A program with the uniform values of one node. Values are kept by location and sent each
// time the state is applied, when the node's quads draw, so a value changed by a custom command
// queued before the quads is the one they draw with. Samplers take texture units 1, 2, ... in
// the order they were first set (unit 0 is the node's own texture). Names the program does not
// have are ignored. GL thread only.
class GLProgramState : public Ref {
public:
    static GLProgramState* create(GLProgram* program);
    ~GLProgramState() override;

    GLProgram* getGLProgram() const { return program; }

    void setUniformFloat(const std::string& name, float value);
    void setUniformFloat(GLint location, float value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec2(GLint location, const Vec2& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec3(GLint location, const Vec3& value);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    void setUniformVec4(GLint location, float x, float y, float z, float w);
    void setUniformMat4(const std::string& name, const Mat4& value);
    void setUniformMat4(GLint location, const Mat4& value);
    // Holds a reference to the texture.
    void setUniformTexture(const std::string& name, Texture2D* texture);
    void setUniformTexture(GLint location, Texture2D* texture);

    // Uses the program, sets the standard uniforms and then every value set here.
    void apply(const Mat4& projection, const Mat4& modelView) const;

private:
    enum class Kind { FLOAT, VEC2, VEC3, VEC4, MAT4, SAMPLER };
    struct Uniform {
        Kind kind = Kind::FLOAT;
        float values[16] = {};
        Texture2D* texture = nullptr;
        GLint unit = 0;
    };

    GLProgramState() = default;
    GLint locationOf(const std::string& name) const;
    Uniform* slot(GLint location, Kind kind);
    void setValues(GLint location, Kind kind, const float* values, int count);
    static void send(GLint location, const Uniform& uniform);

    GLProgram* program = nullptr;
    std::map<GLint, Uniform> uniforms;
    GLint nextTextureUnit = 1;
};

} // namespace pl
