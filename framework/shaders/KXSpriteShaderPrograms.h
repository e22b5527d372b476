#pragma once

// GLSL ES fragment programs of the shader sprites, written against the standard sprite vertex
// program (varyings v_color and v_texCoord) and the standard sampler u_texture. Those with a
// mask read it through u_mask at the same texture coordinate.
extern const char* const kxshader_sprite_screen_frag;
extern const char* const kxshader_sprite_multiply_frag;
extern const char* const kxshader_sprite_overlay_frag;
extern const char* const kxshader_sprite_hue_frag;
extern const char* const kxshader_sprite_saturation_frag;
extern const char* const kxshader_sprite_luminosity_frag;
extern const char* const kxshader_sprite_color_frag;
extern const char* const kxshader_sprite_color_hsl_frag;
extern const char* const kxshader_sprite_blur_frag;
extern const char* const kxshader_sprite_blurquick_frag;
extern const char* const kxshader_sprite_mosaic_frag;
