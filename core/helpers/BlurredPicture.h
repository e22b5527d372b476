#pragma once

namespace pl {
class Node;
class RenderTexture;
} // namespace pl

// A blurred still of a layout, made in two draws at once, as the opening dialogue and the photo
// booth lay one under what they show: the layout into a picture of its content size whose sprite
// draws through the quick blur, then that picture into the render texture that is shown. Engine
// thread only; needs the renderer up.
class BlurredPicture {
public:
    BlurredPicture() = delete;

    // The layout drawn at the middle of its content size into a new anti-aliased render texture
    // of that size, which stands at the same middle and draws through the quick blur; the
    // layout's position is put back. Null (and nothing drawn) when the renderer is not up or
    // the texture cannot be made. The release pool holds the texture.
    static pl::RenderTexture* drawThroughBlur(pl::Node* layout);
    // Clears the target and draws the source into it now; the target then blends its picture as
    // one without premultiplied alpha.
    static void drawInto(pl::RenderTexture* target, pl::Node* source);
};
