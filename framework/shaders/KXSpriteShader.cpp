/*
 * Draws sprites with their own GL blend equation, fragment program and uniforms. Initialising a
 * shader sprite fetches its program from a process-wide cache keyed by name, installs it on the
 * node and then runs the subclass's init hook. Each draw queues a callback ahead of the quad, and
 * that callback binds the mask and the subclass's uniforms. The blend equation is switched around
 * the whole visit, so it covers the children too. The grey sprite bypasses the shader path and
 * relies on the base sprite's grey state.
 */
#include "framework/shaders/KXSpriteShader.h"

#include "framework/shaders/KXSpriteShaderPrograms.h"

#include "platform/base/Log.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

namespace {
const char* const kTag = "KXUtils";
} // namespace

// --- Blend equation

KXSpriteBlendEquation* KXSpriteBlendEquation::create(const char* imageFile) {
    KXSpriteBlendEquation* sprite =
        pooled<KXSpriteBlendEquation>(new KXSpriteBlendEquation(), [imageFile](auto* s) {
            return s->initWithFile(imageFile, true);
        });
    if (!sprite) {
        // A null `imageFile` is replaced by an empty string because passing null to %s is
        // undefined.
        pl::logPrint(pl::LOG_WARN, kTag, "KXSpriteBlendEquation: cannot load \"%s\"",
                     imageFile ? imageFile : "");
    }
    return sprite;
}

KXSpriteBlendEquation* KXSpriteBlendEquation::setBlendGlFuncAdd() {
    blendMode = BLEND_ADD;
    return this;
}

KXSpriteBlendEquation* KXSpriteBlendEquation::setBlendGlFuncSubtract() {
    blendMode = BLEND_SUBTRACT;
    return this;
}

KXSpriteBlendEquation* KXSpriteBlendEquation::setBlendGlFuncReverseSutract() {
    blendMode = BLEND_REVERSE_SUBTRACT;
    return this;
}

// An invisible sprite returns before a group is opened, so beginGroup and endGroup stay paired.
// The hooks read `blendMode` when they run; the callbacks capture only `this` and the renderer,
// not the mode.
void KXSpriteBlendEquation::visit(pl::Renderer* renderer, const pl::Mat4& parentTransform,
                                  std::uint32_t parentFlags) {
    if (!visible) {
        return;
    }
    renderer->beginGroup(
        globalZOrder, [this, renderer] { onBeforeVisitScissor(renderer); },
        [this, renderer] { onAfterVisitScissor(renderer); });
    KXSprite::visit(renderer, parentTransform, parentFlags);
    renderer->endGroup();
}

// Despite the name, no scissor is involved: this switches the blend equation. GL_FUNC_SUBTRACT
// gives source minus destination, GL_FUNC_REVERSE_SUBTRACT destination minus source, each after
// the blend factors are applied.
void KXSpriteBlendEquation::onBeforeVisitScissor(pl::Renderer* renderer) {
    if (blendMode == BLEND_SUBTRACT) {
        renderer->setBlendEquation(GL_FUNC_SUBTRACT);
    } else if (blendMode == BLEND_REVERSE_SUBTRACT) {
        renderer->setBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
    }
}

// Goes back to add rather than to a saved equation, so add is taken to be the state outside the
// group. In add mode neither hook touches GL.
void KXSpriteBlendEquation::onAfterVisitScissor(pl::Renderer* renderer) {
    if (blendMode != BLEND_ADD) {
        renderer->setBlendEquation(GL_FUNC_ADD);
    }
}

// --- Program cache

std::unordered_map<std::string, pl::GLProgram*>* KXSpriteShader::s_glProgramCache = nullptr;

// The name alone is the key: a second call with the same name and different text returns the first
// program and ignores the text. Different programs therefore need different names.
pl::GLProgram* KXSpriteShader::addShader(const std::string& name, const char* fragmentText) {
    if (!s_glProgramCache) {
        s_glProgramCache = new std::unordered_map<std::string, pl::GLProgram*>(10);
    }
    auto found = s_glProgramCache->find(name);
    if (found != s_glProgramCache->end()) {
        return found->second;
    }
    pl::GLProgram* program = pl::GLProgram::createWithByteArrays(
        pl::GLProgram::POSITION_TEXTURE_COLOR_NO_MVP_VERT, fragmentText);
    // A failed program is not stored, so the next call with this name compiles again and logs
    // again.
    if (!program || !program->isLinked()) {
        pl::logPrint(pl::LOG_DEBUG, kTag, "shader \"%s\" not usable: %s", name.c_str(),
                     program ? program->getErrorLog().c_str() : "no program text");
        return nullptr;
    }
    // The cache takes its own reference, so the program outlives the sprites that use it.
    program->retain();
    (*s_glProgramCache)[name] = program;
    return program;
}

pl::GLProgram* KXSpriteShader::getShader(const std::string& name) {
    if (!s_glProgramCache) {
        return nullptr;
    }
    auto found = s_glProgramCache->find(name);
    return found == s_glProgramCache->end() ? nullptr : found->second;
}

// --- Shader sprite

KXSpriteShader::~KXSpriteShader() {
    pl::releaseAndClear(maskTexture);
}

void KXSpriteShader::setMaskTexture(pl::Texture2D* texture) {
    pl::retainAssign(maskTexture, texture);
}

// The program is installed before the hook runs, so a subclass can look up uniforms on the node's
// program there. A program that fails to build does not fail the initialisation: `maskLocation`
// becomes -1, the node's program is left alone and the hook still runs.
bool KXSpriteShader::initWithTexture(pl::Texture2D* texture, const pl::Rect& rect, bool rotated) {
    if (!KXSprite::initWithTexture(texture, rect, rotated)) {
        return false;
    }
    pl::GLProgram* program = addShader(getShaderName(), getShaderFrag());
    maskLocation = program ? program->getUniformLocation("u_mask") : -1;
    if (program) {
        setGLProgram(program);
    }
    onInitShaderEnded();
    return true;
}

// The callback must be queued before the base class queues the quad, or the quad would draw
// without this sprite's uniforms. It holds a bare `this` but its own copies of the transform and
// flags.
void KXSpriteShader::draw(pl::Renderer* renderer, const pl::Mat4& transform, std::uint32_t flags) {
    renderer->addCustomCommand(globalZOrder,
                               [this, transform, flags] { onDraw(transform, flags); });
    KXSprite::draw(renderer, transform, flags);
}

void KXSpriteShader::onDraw(const pl::Mat4&, std::uint32_t) {
    // While grey the node draws with the grey program, which has none of these uniforms.
    if (grayEnabled || !programState) {
        return;
    }
    // Without a mask of its own the sprite is its own mask, rather than whatever texture a
    // draw before left on the sampler's unit.
    pl::Texture2D* mask = maskTexture ? maskTexture : texture;
    // A location of -1 means the program has no active "u_mask", as with one that never reads a
    // mask, so there is nothing to bind.
    if (mask && maskLocation != -1) {
        programState->setUniformTexture(maskLocation, mask);
    }
    onDrawBindParameters(programState);
}

// Converts one texel to texture coordinates: a 256 by 128 texture gives (0.00390625, 0.0078125). A
// missing or zero-sized texture gives the zero vector instead of a division by zero.
pl::Vec2 KXSpriteShader::texelSize() const {
    if (!texture || texture->getPixelsWide() == 0 || texture->getPixelsHigh() == 0) {
        return pl::Vec2::ZERO;
    }
    return pl::Vec2(1.0f / float(texture->getPixelsWide()), 1.0f / float(texture->getPixelsHigh()));
}

// --- The mask blends

#define KX_SHADER_SPRITE_NAMES(ClassName, name, text)                                              \
    const char* ClassName::getShaderFrag() const {                                                 \
        return text;                                                                               \
    }                                                                                              \
    const char* ClassName::getShaderName() const {                                                 \
        return name;                                                                               \
    }

// The second argument is the cache key passed to `addShader`, so it must be unique among these
// classes. Where a class also has a static `getShader`, both must use the same name and text to
// share one program.
KX_SHADER_SPRITE_NAMES(KXSpriteShaderHue, "hue", kxshader_sprite_hue_frag)
KX_SHADER_SPRITE_NAMES(KXSpriteShaderSaturation, "saturation", kxshader_sprite_saturation_frag)
KX_SHADER_SPRITE_NAMES(KXSpriteShaderLuminosity, "luminosity", kxshader_sprite_luminosity_frag)
KX_SHADER_SPRITE_NAMES(KXSpriteShaderColor, "color", kxshader_sprite_color_frag)
KX_SHADER_SPRITE_NAMES(KXSpriteShaderScreen, "screen", kxshader_sprite_screen_frag)
KX_SHADER_SPRITE_NAMES(KXSpriteShaderMultiply, "multiply", kxshader_sprite_multiply_frag)
KX_SHADER_SPRITE_NAMES(KXSpriteShaderOverlay, "overlay", kxshader_sprite_overlay_frag)
KX_SHADER_SPRITE_NAMES(KXSpriteShaderBlurQuick, "blurQuick", kxshader_sprite_blurquick_frag)
KX_SHADER_SPRITE_NAMES(KXSpriteShaderColorHSL, "colorhsl", kxshader_sprite_color_hsl_frag)
KX_SHADER_SPRITE_NAMES(KXSpriteShaderBlur, "blur", kxshader_sprite_blur_frag)
KX_SHADER_SPRITE_NAMES(KXSpriteShaderMosaic, "mosaic", kxshader_sprite_mosaic_frag)
#undef KX_SHADER_SPRITE_NAMES

// --- Quick blur

pl::GLProgram* KXSpriteShaderBlurQuick::getShader() {
    return addShader("blurQuick", kxshader_sprite_blurquick_frag);
}

void KXSpriteShaderBlurQuick::onDrawBindParameters(pl::GLProgramState* state) {
    state->setUniformVec2("resolution", texelSize());
}

// --- HSL colouring

void KXSpriteShaderColorHSL::setMaskColor(const pl::Color3B& color) {
    // Maps 0 to 255 onto 0 to 1; for example (255, 128, 0) becomes about (1, 0.502, 0).
    maskColor = pl::Vec3(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f);
}

// Looks the locations up once per initialisation so that draws need no lookup by name. The scales
// and the mask colour are not reset here, so values set earlier survive.
void KXSpriteShaderColorHSL::onInitShaderEnded() {
    pl::GLProgram* program = getGLProgram();
    saturationLocation = program->getUniformLocation("s_scale");
    luminosityLocation = program->getUniformLocation("l_scale");
    maskColorLocation = program->getUniformLocation("c_mask");
}

void KXSpriteShaderColorHSL::onDrawBindParameters(pl::GLProgramState* state) {
    state->setUniformFloat(saturationLocation, saturationScale);
    state->setUniformFloat(luminosityLocation, luminosityScale);
    state->setUniformVec3(maskColorLocation, maskColor);
}

// --- Blur

pl::GLProgram* KXSpriteShaderBlur::getShader() {
    return addShader("blur", kxshader_sprite_blur_frag);
}

// Rejecting 0 and below keeps the sample step computed at draw time positive.
void KXSpriteShaderBlur::setBlurRadius(float radius) {
    if (radius > 0) {
        blurRadius = radius;
    }
}

void KXSpriteShaderBlur::setBlurSampleNum(float number) {
    if (number > 1) {
        sampleNum = number;
    }
}

// Restores the defaults on each initialisation, so the radius and sample count must be set after
// the sprite is initialised; earlier values are lost.
void KXSpriteShaderBlur::onInitShaderEnded() {
    blurRadius = 5.0f;
    sampleNum = 3.0f;
}

void KXSpriteShaderBlur::onDrawBindParameters(pl::GLProgramState* state) {
    state->setUniformVec2("resolution", texelSize());
    state->setUniformFloat("blurRadius", blurRadius);
    state->setUniformFloat("sampleNum", sampleNum);
    // Distance between neighbouring samples in texels: the defaults give 5 / 3, about 1.67.
    // `sampleNum` cannot be zero here, since the setter takes only values above 1.
    state->setUniformFloat("sampleStep", blurRadius / sampleNum);
}

// --- Mosaic

pl::GLProgram* KXSpriteShaderMosaic::getShader() {
    return addShader("mosaic", kxshader_sprite_mosaic_frag);
}

void KXSpriteShaderMosaic::setMosaic(float size) {
    if (size > 0) {
        mosaic = size;
    }
}

// As with the blur, a block size set before initialisation is overwritten.
void KXSpriteShaderMosaic::onInitShaderEnded() {
    mosaic = 12.0f;
}

void KXSpriteShaderMosaic::onDrawBindParameters(pl::GLProgramState* state) {
    // Here "resolution" is the texture size in pixels, not the reciprocal the blurs pass under the
    // same uniform name.
    pl::Vec2 pixels =
        texture ? pl::Vec2(float(texture->getPixelsWide()), float(texture->getPixelsHigh()))
                : pl::Vec2::ZERO;
    state->setUniformVec2("resolution", pixels);
    state->setUniformFloat("mosaic", mosaic);
}

// --- Grey

pl::GLProgram* KXSpriteShaderGray::getShader() {
    // Shares the cache with the shader sprites, so "gray" is a reserved name there too.
    return KXSpriteShader::addShader("gray", pl::GLProgram::POSITION_TEXTURE_COLOR_GRAY_FRAG);
}

// Calls the base sprite directly and installs no program itself; the grey state switched on in
// `onInit` does that. `onInit` is skipped when the base initialisation fails.
bool KXSpriteShaderGray::initWithTexture(pl::Texture2D* texture, const pl::Rect& rect,
                                         bool rotated) {
    if (!KXSprite::initWithTexture(texture, rect, rotated)) {
        return false;
    }
    onInit();
    return true;
}

void KXSpriteShaderGray::onInit() {
    setGrayEnabled(true, true);
}
