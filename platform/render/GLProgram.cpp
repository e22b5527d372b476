/*
 * Builds GL shader programs from source text, keeps the uniform locations the renderer needs, and
 * holds the named programs that nodes share. Text given directly or read from two files ends in
 * initWithByteArrays, which compiles both halves, binds the attribute indices, links, and then
 * looks up the standard uniforms. Each failure adds to one error log, and `linked` decides whether
 * a location lookup reaches GL at all. At draw time `use` has to come before
 * `setUniformsForBuiltins`, since GL writes uniforms to the program in use. The cache keeps a
 * reference to each program it stores and hands out plain pointers.
 */
#include "platform/render/GLProgram.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"

#include <vector>

namespace pl {

namespace {

const char* const TAG = "pl.render";

// Asks GL for the log's length first, then reads it into a buffer of that size. The length counts
// the closing null, and a length of 0 still gets one null character, so the result is then an
// empty string.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    std::vector<char> text(std::size_t(length > 0 ? length : 1), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return std::string(text.data());
}

// Empty, with a log line, when the file is missing or empty.
std::string shaderText(const std::string& file) {
    std::string text = FileUtils::getInstance().getStringFromFile(file);
    if (text.empty()) {
        logPrint(LOG_ERROR, TAG, "no shader text in \"%s\"", file.c_str());
    }
    return text;
}

} // namespace

const char* const GLProgram::POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::POSITION_COLOR = "ShaderPositionColor";

// The textured vertex step; the text before it names the matrix that places the vertices.
#define TEXTURED_VERTEX_BODY                                                                       \
    "attribute vec4 a_position;\n"                                                                 \
    "attribute vec4 a_color;\n"                                                                    \
    "attribute vec2 a_texCoord;\n"                                                                 \
    "varying vec4 v_color;\n"                                                                      \
    "varying vec2 v_texCoord;\n"                                                                   \
    "void main() {\n"                                                                              \
    "    gl_Position = u_transform * a_position;\n"                                                \
    "    v_color = a_color;\n"                                                                     \
    "    v_texCoord = a_texCoord;\n"                                                               \
    "}\n"

// The prefix declares the matrix and maps `u_transform` to it, so the shared body compiles
// unchanged for either matrix. Here positions go through model-view and projection together.
const char* const GLProgram::POSITION_TEXTURE_COLOR_VERT =
    "uniform mat4 u_MVPMatrix;\n#define u_transform u_MVPMatrix\n" TEXTURED_VERTEX_BODY;

// Declares only the projection, so setUniformsForBuiltins finds no model-view or product location
// in this program and skips both.
const char* const GLProgram::POSITION_TEXTURE_COLOR_NO_MVP_VERT =
    "uniform mat4 u_PMatrix;\n#define u_transform u_PMatrix\n" TEXTURED_VERTEX_BODY;

#undef TEXTURED_VERTEX_BODY

// GLSL ES 2 gives fragment shaders no default precision for floats, hence the `precision` line.
// The varyings must match the vertex text in name and type or the link fails.
const char* const GLProgram::POSITION_TEXTURE_COLOR_FRAG = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// The three weights add up to 1, so white stays white and grey never exceeds the largest of the
// three channels; with premultiplied colour it therefore stays within alpha. Pure red (1, 0, 0)
// becomes 0.299 in each channel. loadDefaultPrograms does not put this one in the cache.
const char* const GLProgram::POSITION_TEXTURE_COLOR_GRAY_FRAG = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

// Has no `a_texCoord`. Binding an index to an attribute the shader lacks is allowed in GL, so
// initWithByteArrays treats this text like the textured ones.
const char* const GLProgram::POSITION_COLOR_VERT = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";

const char* const GLProgram::POSITION_COLOR_FRAG = R"(
precision mediump float;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

GLProgram* GLProgram::createWithByteArrays(const char* vertexText, const char* fragmentText) {
    if (!vertexText || !fragmentText) {
        logPrint(LOG_ERROR, TAG, "no program without both shader texts");
        return nullptr;
    }
    auto* program = new GLProgram();
    // The result is not checked here: a program that failed is still returned, with its log and
    // `isLinked` for the caller to inspect.
    program->initWithByteArrays(vertexText, fragmentText);
    program->autorelease();
    return program;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile,
                                          const std::string& fragmentFile) {
    // Both files are read before either is tested, so when both are missing the log names both.
    std::string vertexText = shaderText(vertexFile);
    std::string fragmentText = shaderText(fragmentFile);
    if (vertexText.empty() || fragmentText.empty()) {
        return nullptr;
    }
    return createWithByteArrays(vertexText.c_str(), fragmentText.c_str());
}

GLProgram::~GLProgram() {
    // Stays 0 when a shader did not compile, because the GL program is created only after both
    // halves succeed.
    if (program) {
        glDeleteProgram(program);
    }
}

// Returns the shader, or 0 after adding GL's message to `errorLog` under the name of the half. The
// caller owns the returned shader and has to delete it.
GLuint GLProgram::compile(GLenum type, const char* text) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        // The log has to be read before the shader is deleted. It is appended, not assigned, so a
        // vertex message survives a fragment failure.
        errorLog += (type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool GLProgram::initWithByteArrays(const char* vertexText, const char* fragmentText) {
    errorLog.clear();
    linked = false;
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexText);
    // Compiled even when the vertex half failed, so one attempt reports the errors of both.
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentText);
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Bindings take effect only at the next link, so they must come before glLinkProgram.
        // Fixed indices let the same vertex layout feed every program built here.
        glBindAttribLocation(program, ATTRIBUTE_POSITION, "a_position");
        glBindAttribLocation(program, ATTRIBUTE_COLOR, "a_color");
        glBindAttribLocation(program, ATTRIBUTE_TEX_COORD, "a_texCoord");
        glLinkProgram(program);
        GLint status = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        linked = status == GL_TRUE;
        if (!linked) {
            // A program that fails to link keeps its GL name, so `getProgram` can be nonzero while
            // `isLinked` is false; the destructor deletes it.
            errorLog += "link: " + infoLog(program, true);
        }
    }
    // GL ignores a delete of 0, which covers a half that failed. A shader still attached is only
    // marked for deletion and goes away with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (!linked) {
        logPrint(LOG_ERROR, TAG, "GL program failed: %s", errorLog.c_str());
        return false;
    }
    // Must run after `linked` is set, because getUniformLocation answers -1 until then.
    fetchStandardUniforms();
    return true;
}

// A uniform that is undeclared, or that the linker dropped as unused, gets -1, and
// setUniformsForBuiltins reads that as "skip".
void GLProgram::fetchStandardUniforms() {
    projectionLocation = getUniformLocation("u_PMatrix");
    modelViewLocation = getUniformLocation("u_MVMatrix");
    mvpLocation = getUniformLocation("u_MVPMatrix");
    samplerLocation = getUniformLocation("u_texture");
}

void GLProgram::use() const {
    glUseProgram(program);
}

GLint GLProgram::getUniformLocation(const std::string& name) const {
    // The check on `linked` avoids the GL error that asking an unlinked program would raise.
    return linked ? glGetUniformLocation(program, name.c_str()) : -1;
}

void GLProgram::setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView) const {
    if (projectionLocation >= 0) {
        glUniformMatrix4fv(projectionLocation, 1, GL_FALSE, projection.m);
    }
    if (modelViewLocation >= 0) {
        glUniformMatrix4fv(modelViewLocation, 1, GL_FALSE, modelView.m);
    }
    if (mvpLocation >= 0) {
        // The model-view matrix stands on the right, so it is applied to the vertex first and the
        // projection after it.
        glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, (projection * modelView).m);
    }
    if (samplerLocation >= 0) {
        // A sampler takes the number of a texture unit, not a texture name; 0 means whatever is
        // bound to GL_TEXTURE0.
        glUniform1i(samplerLocation, 0);
    }
}

GLProgramCache& GLProgramCache::getInstance() {
    static GLProgramCache cache;
    return cache;
}

GLProgramCache::~GLProgramCache() {
    removeAllPrograms();
}

// Builds the three standard programs and stores each under its name. A second call makes new
// programs and replaces the cached ones, while holders of the old ones keep what they retained. A
// program that failed to compile is cached too, since createWithByteArrays still returns it.
void GLProgramCache::loadDefaultPrograms() {
    struct Standard {
        const char* name;
        const char* vertex;
        const char* fragment;
    };
    const Standard standards[] = {
        {GLProgram::POSITION_TEXTURE_COLOR, GLProgram::POSITION_TEXTURE_COLOR_VERT,
         GLProgram::POSITION_TEXTURE_COLOR_FRAG},
        {GLProgram::POSITION_TEXTURE_COLOR_NO_MVP, GLProgram::POSITION_TEXTURE_COLOR_NO_MVP_VERT,
         GLProgram::POSITION_TEXTURE_COLOR_FRAG},
        {GLProgram::POSITION_COLOR, GLProgram::POSITION_COLOR_VERT, GLProgram::POSITION_COLOR_FRAG},
    };
    for (const Standard& standard : standards) {
        addGLProgram(GLProgram::createWithByteArrays(standard.vertex, standard.fragment),
                     standard.name);
    }
}

// The pointer is borrowed: a caller that keeps it beyond the cache's own reference has to retain
// it.
GLProgram* GLProgramCache::getGLProgram(const std::string& name) const {
    auto found = programs.find(name);
    return found == programs.end() ? nullptr : found->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& name) {
    // Keeps null out of the map, which removeAllPrograms relies on when it calls `release` on each
    // entry without a check.
    if (!program) {
        return;
    }
    // A new name gets a null slot first, so adding and replacing follow the same path.
    GLProgram*& slot = programs[name];
    retainAssign(slot, program);
}

// Gives up only the cache's references; a program that a GLProgramState still holds lives on.
void GLProgramCache::removeAllPrograms() {
    for (auto& entry : programs) {
        entry.second->release();
    }
    programs.clear();
}

} // namespace pl
