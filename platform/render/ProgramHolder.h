#pragma once

namespace pl {

class GLProgram;
class GLProgramState;

// What a sprite-like node (sprite, nine-slice sprite, label, skeleton) draws its quads
// through: a GL program of its own with the node's uniform values, or, with none, the standard
// textured program for world-space vertices. The quads reach the program as every textured quad
// does: the standard attributes, "u_texture" on unit 0, "u_PMatrix" the projection, and
// "u_MVPMatrix" the same (the vertices are in world space already, "u_MVMatrix" is the
// identity). Engine (GL) thread only.
class ProgramHolder {
public:
    virtual ~ProgramHolder();

    // A fresh state of the program; null goes back to the standard program.
    void setGLProgram(GLProgram* program);
    // The standard program when the node has none of its own.
    GLProgram* getGLProgram() const;
    // Holds a reference; null goes back to the standard program.
    void setGLProgramState(GLProgramState* state);
    // Null while the node draws with the standard program.
    GLProgramState* getGLProgramState() const { return programState; }

protected:
    ProgramHolder() = default;

    GLProgramState* programState = nullptr;
};

} // namespace pl
