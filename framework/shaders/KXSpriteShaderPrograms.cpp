/*
 * Builds the sprite fragment programs as constant strings, joined at compile time from macros that
 * expand to adjacent literals. The pieces must keep their order: precision, inputs, helper
 * functions, then main. The blends read a base and a mask texel and combine their colours, either
 * channel by channel or in HSL; the blurs and the mosaic instead average texels around the
 * fragment. Except in the mosaic, the result is multiplied by v_color. The uniform resolution has
 * two senses: the blurs multiply their offsets by it, so there it holds texture coordinates per
 * unit of offset, while the mosaic divides by it.
 */
#include "framework/shaders/KXSpriteShaderPrograms.h"

// Precision lines: the screen, multiply and overlay blends are fine at low precision; the
// others use the engine's medium default.
#define KX_PRECISION(p) "#ifdef GL_ES\nprecision " p " float;\n#endif\n"
// Goes after KX_PRECISION: GLSL ES fragment programs have no default precision for floats, so the
// varyings would not compile on a device without that line before them. Desktop GLSL skips the
// precision line through its GL_ES test. The names have to agree with the vertex program and with
// the code that sets the uniforms, because they are matched as text at run time.
#define KX_SPRITE_INPUTS                                                                           \
    "varying vec4 v_color;\n"                                                                      \
    "varying vec2 v_texCoord;\n"                                                                   \
    "uniform sampler2D u_texture;\n"
// Base and mask share one texture coordinate, so the mask must be laid out like the base texture.
// If the sprite shows only part of a larger texture, the mask is read at that same part, not from
// its own corner.
#define KX_MASK_INPUTS KX_SPRITE_INPUTS "uniform sampler2D u_mask;\n"
// Statements, not declarations, so this belongs inside main. It introduces the locals base and
// blend, which the text pasted after it uses by name; renaming one here means changing each
// program that includes the macro.
#define KX_READ_BASE_AND_MASK                                                                      \
    "    vec4 base = texture2D(u_texture, v_texCoord);\n"                                          \
    "    vec4 blend = texture2D(u_mask, v_texCoord);\n"

// HSL with hue, saturation and lightness each 0 to 1.
#define KX_HSL_FUNCTIONS                                                                           \
    "vec3 rgbToHsl(vec3 c) {\n"                                                                    \
    "    float mn = min(min(c.r, c.g), c.b);\n"                                                    \
    "    float mx = max(max(c.r, c.g), c.b);\n"                                                    \
    "    float d = mx - mn;\n"                                                                     \
    "    float l = (mx + mn) / 2.0;\n"                                                             \
    "    if (d == 0.0) {\n"                                                                        \
    "        return vec3(0.0, 0.0, l);\n"                                                          \
    "    }\n"                                                                                      \
    "    float s = l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);\n"                               \
    "    float dR = ((mx - c.r) / 6.0 + d / 2.0) / d;\n"                                           \
    "    float dG = ((mx - c.g) / 6.0 + d / 2.0) / d;\n"                                           \
    "    float dB = ((mx - c.b) / 6.0 + d / 2.0) / d;\n"                                           \
    "    float h;\n"                                                                               \
    "    if (c.r == mx) {\n"                                                                       \
    "        h = dB - dG;\n"                                                                       \
    "    } else if (c.g == mx) {\n"                                                                \
    "        h = 1.0 / 3.0 + dR - dB;\n"                                                           \
    "    } else {\n"                                                                               \
    "        h = 2.0 / 3.0 + dG - dR;\n"                                                           \
    "    }\n"                                                                                      \
    "    if (h < 0.0) {\n"                                                                         \
    "        h += 1.0;\n"                                                                          \
    "    } else if (h > 1.0) {\n"                                                                  \
    "        h -= 1.0;\n"                                                                          \
    "    }\n"                                                                                      \
    "    return vec3(h, s, l);\n"                                                                  \
    "}\n"                                                                                          \
    "float hueToRgb(float f1, float f2, float h) {\n"                                              \
    "    if (h < 0.0) {\n"                                                                         \
    "        h += 1.0;\n"                                                                          \
    "    } else if (h > 1.0) {\n"                                                                  \
    "        h -= 1.0;\n"                                                                          \
    "    }\n"                                                                                      \
    "    if (6.0 * h < 1.0) {\n"                                                                   \
    "        return f1 + (f2 - f1) * 6.0 * h;\n"                                                   \
    "    }\n"                                                                                      \
    "    if (2.0 * h < 1.0) {\n"                                                                   \
    "        return f2;\n"                                                                         \
    "    }\n"                                                                                      \
    "    if (3.0 * h < 2.0) {\n"                                                                   \
    "        return f1 + (f2 - f1) * (2.0 / 3.0 - h) * 6.0;\n"                                     \
    "    }\n"                                                                                      \
    "    return f1;\n"                                                                             \
    "}\n"                                                                                          \
    "vec3 hslToRgb(vec3 hsl) {\n"                                                                  \
    "    if (hsl.y == 0.0) {\n"                                                                    \
    "        return vec3(hsl.z);\n"                                                                \
    "    }\n"                                                                                      \
    "    float f2 = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.y * hsl.z;\n"        \
    "    float f1 = 2.0 * hsl.z - f2;\n"                                                           \
    "    return vec3(hueToRgb(f1, f2, hsl.x + 1.0 / 3.0), hueToRgb(f1, f2, hsl.x),\n"              \
    "                hueToRgb(f1, f2, hsl.x - 1.0 / 3.0));\n"                                      \
    "}\n"

// A blend of base (b) and mask (m) in HSL; the plain texture where either is transparent.
#define KX_HSL_BLEND(mix)                                                                          \
    KX_PRECISION("mediump")                                                                        \
    KX_MASK_INPUTS KX_HSL_FUNCTIONS                                                                \
        "void main() {\n" KX_READ_BASE_AND_MASK "    if (blend.a == 0.0 || base.a == 0.0) {\n"     \
        "        gl_FragColor = v_color * base;\n"                                                 \
        "        return;\n"                                                                        \
        "    }\n"                                                                                  \
        "    vec3 b = rgbToHsl(base.rgb);\n"                                                       \
        "    vec3 m = rgbToHsl(blend.rgb);\n"                                                      \
        "    gl_FragColor = v_color * vec4(hslToRgb(" mix "), base.a);\n"                          \
        "}\n"

// Screen inverts both colours, multiplies them and inverts the product, so the result is never
// darker than the base: 0.5 with 0.5 gives 1 - 0.5 * 0.5 = 0.75. A black mask texel leaves the
// base colour as it is. The mask's alpha is not used; the output keeps the base's alpha.
const char* const kxshader_sprite_screen_frag =
    KX_PRECISION("lowp") KX_MASK_INPUTS "void main() {\n" KX_READ_BASE_AND_MASK R"(
    gl_FragColor = v_color * vec4(1.0 - (1.0 - base.rgb) * (1.0 - blend.rgb), base.a);
}
)";

// Multiplies all four channels, alpha included, unlike the other mask blends, which keep the
// base's alpha. A mask texel with alpha 0 therefore makes the fragment transparent, and an opaque
// white one changes nothing.
const char* const kxshader_sprite_multiply_frag =
    KX_PRECISION("lowp") KX_MASK_INPUTS "void main() {\n" KX_READ_BASE_AND_MASK R"(
    gl_FragColor = v_color * base * blend;
}
)";

// The base decides the branch, channel by channel: dark channels are multiplied and light ones
// screened, each with a factor of 2 so that both formulas give the mask's value at base 0.5 and no
// step shows. A mask of 0.5 is neutral: base 0.25 gives 2 * 0.25 * 0.5 = 0.25, and base 0.75 gives
// 1 - 2 * 0.25 * 0.5 = 0.75.
const char* const kxshader_sprite_overlay_frag = KX_PRECISION("lowp") KX_MASK_INPUTS R"(
float overlay(float base, float blend) {
    return base < 0.5 ? 2.0 * base * blend : 1.0 - 2.0 * (1.0 - base) * (1.0 - blend);
}
void main() {
)" KX_READ_BASE_AND_MASK R"(
    vec3 rgb = vec3(overlay(base.r, blend.r), overlay(base.g, blend.g), overlay(base.b, blend.b));
    gl_FragColor = v_color * vec4(rgb, base.a);
}
)";

// The argument is GLSL text pasted into the hslToRgb call, where b is the base and m the mask as
// (hue, saturation, lightness); being one string literal, its commas do not split the macro
// argument. Base (0.8, 0.2, 0.2) is (0, 0.6, 0.5) in HSL and a pure blue mask has hue 2/3, so the
// result is (0.2, 0.2, 0.8). A grey mask counts as hue 0, which is red.
const char* const kxshader_sprite_hue_frag = KX_HSL_BLEND("vec3(m.x, b.y, b.z)");
// A grey mask texel has saturation 0 and turns the base into the grey of its own lightness. A grey
// base has no hue of its own and is given 0, so a saturated mask tints it red.
const char* const kxshader_sprite_saturation_frag = KX_HSL_BLEND("vec3(b.x, m.y, b.z)");
// Lightness 0 or 1 in the mask gives black or white whatever the base's hue and saturation,
// because both bounds in hslToRgb then become 0 or 1.
const char* const kxshader_sprite_luminosity_frag = KX_HSL_BLEND("vec3(b.x, b.y, m.z)");
// The base contributes only its lightness, the mean of its largest and smallest channel, so
// shading survives while the mask colours it. A mid grey base of 0.5 under a pure red mask, (0, 1,
// 0.5) in HSL, comes out pure red.
const char* const kxshader_sprite_color_frag = KX_HSL_BLEND("vec3(m.x, m.y, b.z)");

const char* const kxshader_sprite_color_hsl_frag =
    KX_PRECISION("mediump") KX_SPRITE_INPUTS KX_HSL_FUNCTIONS R"(
uniform float s_scale;
uniform float l_scale;
uniform vec3 c_mask;
void main() {
    vec4 base = texture2D(u_texture, v_texCoord);
    vec3 b = rgbToHsl(base.rgb);
    vec3 m = rgbToHsl(c_mask);
    vec3 hsl = vec3(m.x, m.y * b.y * s_scale, b.z * m.z * l_scale);
    gl_FragColor = v_color * vec4(hslToRgb(hsl), base.a);
}
)";

// Loops of GLSL ES 1.00 need constant bounds: at most 64 samples each way.
const char* const kxshader_sprite_blur_frag = KX_PRECISION("mediump") KX_SPRITE_INPUTS R"(
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;
uniform float sampleStep;
void main() {
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = 1; i <= 64; ++i) {
        float x = -blurRadius + sampleStep * float(i);
        if (x >= blurRadius) {
            break;
        }
        for (int j = 1; j <= 64; ++j) {
            float y = -blurRadius + sampleStep * float(j);
            if (y >= blurRadius) {
                break;
            }
            float weight = (blurRadius - abs(x)) * (blurRadius - abs(y));
            sum += weight * texture2D(u_texture, v_texCoord + vec2(x, y) * resolution);
            weights += weight;
        }
    }
    gl_FragColor = sum / weights * v_color;
}
)";

const char* const kxshader_sprite_blurquick_frag = KX_PRECISION("mediump") KX_SPRITE_INPUTS R"(
uniform vec2 resolution;
float tap(int i) {
    if (i == 0) {
        return -3.333333;
    }
    if (i == 1) {
        return -1.666667;
    }
    if (i == 2) {
        return 0.000000;
    }
    if (i == 3) {
        return 1.666667;
    }
    return 3.333333;
}
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            vec2 offset = vec2(tap(i), tap(j));
            float weight = (5.0 - abs(offset.x)) * (5.0 - abs(offset.y));
            sum += weight * texture2D(u_texture, v_texCoord + offset * resolution);
        }
    }
    gl_FragColor = sum / 225.0 * v_color;
}
)";

// Blocks aligned to the window: every fragment of a block samples the same texels.
const char* const kxshader_sprite_mosaic_frag = KX_PRECISION("mediump") KX_SPRITE_INPUTS R"(
uniform vec2 resolution;
uniform float mosaic;
void main() {
    vec2 offset = mod(gl_FragCoord.xy, mosaic);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 64; ++i) {
        if (float(i) >= mosaic) {
            break;
        }
        for (int j = 0; j < 64; ++j) {
            if (float(j) >= mosaic) {
                break;
            }
            sum += texture2D(u_texture, v_texCoord - (offset + vec2(float(i), float(j))) / resolution);
        }
    }
    gl_FragColor = sum / (mosaic * mosaic);
}
)";
