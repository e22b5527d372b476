#pragma once

#include "platform/base/Mat4.h"
#include "platform/base/Ref.h"

#include <GLES2/gl2.h>

#include <map>
#include <string>

namespace pl {

// A GLSL ES 2 program. Attributes are bound before linking: "a_position" to 0, "a_color" to 1
// and "a_texCoord" to 2. The standard uniforms, set from the transforms of each draw, are
// "u_PMatrix" (projection), "u_MVMatrix" (model-view), "u_MVPMatrix" (their product) and the
// sampler "u_texture" on texture unit 0. GL thread only.
class GLProgram : public Ref {
public:
    enum Attribute : GLuint {
        ATTRIBUTE_POSITION = 0,
        ATTRIBUTE_COLOR = 1,
        ATTRIBUTE_TEX_COORD = 2
    };

    // Names of the standard programs in the program cache.
    static const char* const POSITION_TEXTURE_COLOR;
    // For vertices already in world space: only the projection is applied.
    static const char* const POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const POSITION_COLOR;

    // Texts of the standard programs, for programs that reuse one half.
    static const char* const POSITION_TEXTURE_COLOR_VERT;
    static const char* const POSITION_TEXTURE_COLOR_NO_MVP_VERT;
    static const char* const POSITION_TEXTURE_COLOR_FRAG;
    // The texture in grey (luminance by the weights of video, Rec. 601), alpha kept.
    static const char* const POSITION_TEXTURE_COLOR_GRAY_FRAG;
    static const char* const POSITION_COLOR_VERT;
    static const char* const POSITION_COLOR_FRAG;

    // Returns the program even when it fails to compile or link, as callers expect: the failure
    // is logged, `isLinked` is false and `getErrorLog` tells why. Null only without texts.
    static GLProgram* createWithByteArrays(const char* vertexText, const char* fragmentText);
    // The same from two shader files found through the search paths. Null and a log line when
    // either file is missing or empty.
    static GLProgram* createWithFilenames(const std::string& vertexFile,
                                          const std::string& fragmentFile);
    ~GLProgram() override;

    bool initWithByteArrays(const char* vertexText, const char* fragmentText);
    bool isLinked() const { return linked; }
    const std::string& getErrorLog() const { return errorLog; }
    GLuint getProgram() const { return program; }

    void use() const;
    // -1 when the program has no such active uniform.
    GLint getUniformLocation(const std::string& name) const;
    // Sets the standard uniforms the program has; the program must be in use.
    void setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView) const;

private:
    GLuint compile(GLenum type, const char* text);
    void fetchStandardUniforms();

    GLuint program = 0;
    bool linked = false;
    std::string errorLog;
    GLint projectionLocation = -1;
    GLint modelViewLocation = -1;
    GLint mvpLocation = -1;
    GLint samplerLocation = -1;
};

// The programs by name; the standard ones are made when the GL context comes up.
class GLProgramCache {
public:
    static GLProgramCache& getInstance();
    ~GLProgramCache();

    void loadDefaultPrograms();
    // Null when no program has that name.
    GLProgram* getGLProgram(const std::string& name) const;
    // Holds a reference; replaces a program of the same name.
    void addGLProgram(GLProgram* program, const std::string& name);
    void removeAllPrograms();

private:
    GLProgramCache() = default;
    std::map<std::string, GLProgram*> programs;
};

} // namespace pl
