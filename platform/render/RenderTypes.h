#pragma once

#include "platform/base/Color.h"
#include "platform/base/Mat4.h"

#include <GLES2/gl2.h>

namespace pl {

// A source and destination blend factor pair, as glBlendFunc takes them.
struct BlendFunc {
    GLenum src;
    GLenum dst;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // (ONE, ONE_MINUS_SRC_ALPHA): the default for premultiplied textures.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // (SRC_ALPHA, ONE_MINUS_SRC_ALPHA): the default for straight-alpha textures.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    // (ONE, ZERO): the source replaces what is there.
    static const BlendFunc DISABLE;
    // (SRC_ALPHA, ONE).
    static const BlendFunc ADDITIVE;
};

struct Tex2F {
    float u = 0;
    float v = 0;
};

// One vertex of a quad as GL reads it: 24 bytes, position (3 floats), colour (4 normalised
// bytes), texture coordinates (2 floats).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_T2F) == 24, "the vertex layout GL reads is 24 bytes");

// The four corners in an order that also draws as one 4-vertex triangle strip.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

} // namespace pl
