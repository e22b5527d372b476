#pragma once

#include "framework/nodes/KXSprite.h"

#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>

namespace pl {
class GLProgram;
class GLProgramState;
class Renderer;
} // namespace pl

// A framework sprite that changes the GL blend equation while it and its children draw: add
// (mode 0, the default, nothing changes), subtract (1) or reverse subtract (2). Everything
// drawn before and after it blends with add.
class KXSpriteBlendEquation : public KXSprite {
public:
    enum BlendMode { BLEND_ADD = 0, BLEND_SUBTRACT = 1, BLEND_REVERSE_SUBTRACT = 2 };

    // Null and a log line when the image cannot be loaded.
    static KXSpriteBlendEquation* create(const char* imageFile);

    KXSpriteBlendEquation* setBlendGlFuncAdd();
    KXSpriteBlendEquation* setBlendGlFuncSubtract();
    KXSpriteBlendEquation* setBlendGlFuncReverseSutract();
    int getBlendMode() const { return blendMode; }

    void visit(pl::Renderer* renderer, const pl::Mat4& parentTransform,
               std::uint32_t parentFlags) override;

protected:
    KXSpriteBlendEquation() = default;
    virtual void onBeforeVisitScissor(pl::Renderer* renderer);
    virtual void onAfterVisitScissor(pl::Renderer* renderer);

private:
    int blendMode = BLEND_ADD;
};

// A sprite drawn through a fragment program of its own, compiled once per process and shared
// by name, optionally with a mask texture ("u_mask") read at the same texture coordinate.
// Subclasses name their program and bind their uniforms at each draw. Construct one, then
// initialise it from a file or texture as a framework sprite (see `createShaderSprite`).
class KXSpriteShader : public KXSpriteBlendEquation {
public:
    // The cached program of that name, compiled from the standard sprite vertex program for
    // world-space vertices and `fragmentText` when absent. A program that does not compile or
    // link is logged and neither cached nor returned (null).
    static pl::GLProgram* addShader(const std::string& name, const char* fragmentText);
    // The cached program or null; never compiles.
    static pl::GLProgram* getShader(const std::string& name);

    // Holds a reference on the texture; null takes the mask away (the sprite's own texture
    // then stands in for it).
    void setMaskTexture(pl::Texture2D* texture);
    pl::Texture2D* getMaskTexture() const { return maskTexture; }

    ~KXSpriteShader() override;
    using KXSprite::initWithTexture;
    bool initWithTexture(pl::Texture2D* texture, const pl::Rect& rect, bool rotated) override;
    void draw(pl::Renderer* renderer, const pl::Mat4& transform, std::uint32_t flags) override;

    virtual const char* getShaderFrag() const = 0;
    virtual const char* getShaderName() const = 0;

protected:
    KXSpriteShader() = default;
    // Sets the subclass's uniforms on the node's program state.
    virtual void onDrawBindParameters(pl::GLProgramState* state) {}
    // Runs once the program is the node's, after each initialisation from a texture.
    virtual void onInitShaderEnded() {}
    // Binds the mask and the subclass's uniforms; queued before the sprite's quad.
    virtual void onDraw(const pl::Mat4& transform, std::uint32_t flags);
    // (1 / pixel width, 1 / pixel height) of the sprite's texture.
    pl::Vec2 texelSize() const;

    pl::Texture2D* maskTexture = nullptr;
    GLint maskLocation = -1;

private:
    // Name to program, one reference each, for the life of the process.
    static std::unordered_map<std::string, pl::GLProgram*>* s_glProgramCache;
};

// A shader sprite of class `Shader` showing `file`; null when the image cannot be loaded.
template <typename Shader> Shader* createShaderSprite(const char* file) {
    return KXSprite::pooled<Shader>(new Shader(),
                                    [file](Shader* s) { return s->initWithFile(file, true); });
}

// The blends with the mask texture: the base is the sprite's texel, the blend the mask's.
#define KX_SHADER_SPRITE_CLASS(ClassName)                                                          \
    class ClassName : public KXSpriteShader {                                                      \
    public:                                                                                        \
        ClassName() = default;                                                                     \
        const char* getShaderFrag() const override;                                                \
        const char* getShaderName() const override;                                                \
    }
// Hue of the mask, saturation and lightness of the base, where both are not transparent.
KX_SHADER_SPRITE_CLASS(KXSpriteShaderHue);
// Saturation of the mask, hue and lightness of the base.
KX_SHADER_SPRITE_CLASS(KXSpriteShaderSaturation);
// Lightness of the mask, hue and saturation of the base.
KX_SHADER_SPRITE_CLASS(KXSpriteShaderLuminosity);
// Hue and saturation of the mask, lightness of the base.
KX_SHADER_SPRITE_CLASS(KXSpriteShaderColor);
KX_SHADER_SPRITE_CLASS(KXSpriteShaderScreen);
KX_SHADER_SPRITE_CLASS(KXSpriteShaderMultiply);
KX_SHADER_SPRITE_CLASS(KXSpriteShaderOverlay);
#undef KX_SHADER_SPRITE_CLASS

// A fixed blur: radius 5 texels, three samples each way (the blur below at its defaults).
class KXSpriteShaderBlurQuick : public KXSpriteShader {
public:
    KXSpriteShaderBlurQuick() = default;
    // The program, for any node; the caller sets "resolution" to (1 / width, 1 / height).
    static pl::GLProgram* getShader();
    const char* getShaderFrag() const override;
    const char* getShaderName() const override;

protected:
    void onDrawBindParameters(pl::GLProgramState* state) override;
};

// Recolours the sprite with the mask colour's hue, its saturation times the sprite's times
// the saturation scale, and the sprite's lightness times the mask colour's times the
// luminosity scale. No mask texture.
class KXSpriteShaderColorHSL : public KXSpriteShader {
public:
    KXSpriteShaderColorHSL() = default;
    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
    void setSaturationScale(float scale) { saturationScale = scale; }
    void setLuminosityScale(float scale) { luminosityScale = scale; }
    // Each component stored divided by 255.
    void setMaskColor(const pl::Color3B& color);

protected:
    void onInitShaderEnded() override;
    void onDrawBindParameters(pl::GLProgramState* state) override;

private:
    GLint saturationLocation = -1;
    GLint luminosityLocation = -1;
    GLint maskColorLocation = -1;
    float saturationScale = 1.0f;
    float luminosityScale = 1.0f;
    pl::Vec3 maskColor;
};

// A blur with weights (R - |x|) (R - |y|) over samples `radius / sampleNum` texels apart. At
// most 64 samples each way are taken.
class KXSpriteShaderBlur : public KXSpriteShader {
public:
    KXSpriteShaderBlur() = default;
    static pl::GLProgram* getShader();
    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
    // Texels; ignored when 0 or less.
    void setBlurRadius(float radius);
    float getBlurRadius() const { return blurRadius; }
    // Ignored when 1 or less.
    void setBlurSampleNum(float number);
    float getBlurSampleNum() const { return sampleNum; }

protected:
    void onInitShaderEnded() override;
    void onDrawBindParameters(pl::GLProgramState* state) override;

private:
    float blurRadius = 5.0f;
    float sampleNum = 3.0f;
};

// Blocks of `mosaic` window pixels, each the average of the block's texels. At most 64 pixels
// a side.
class KXSpriteShaderMosaic : public KXSpriteShader {
public:
    KXSpriteShaderMosaic() = default;
    static pl::GLProgram* getShader();
    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
    // Pixels; ignored when 0 or less.
    void setMosaic(float size);
    float getMosaic() const { return mosaic; }

protected:
    void onInitShaderEnded() override;
    void onDrawBindParameters(pl::GLProgramState* state) override;

private:
    float mosaic = 12.0f;
};

// A sprite drawn grey, with all its descendants; its program is the one of every node's grey
// state.
class KXSpriteShaderGray : public KXSprite {
public:
    KXSpriteShaderGray() = default;
    static pl::GLProgram* getShader();
    using KXSprite::initWithTexture;
    // Every initialisation ends with `onInit`.
    bool initWithTexture(pl::Texture2D* texture, const pl::Rect& rect, bool rotated) override;
    // Switches the grey state on for the sprite and its descendants.
    virtual void onInit();
};
