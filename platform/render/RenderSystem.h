#pragma once

#include <string>

namespace pl {

class GLContext;
class Image;
class Renderer;
class Scene;

// Brings the drawing half of the platform up: the GL context (headless or a window), the
// standard programs, the renderer, the director's drawer (which draws the running scene each
// frame into the screen framebuffer) and the fade transition. The host and the tests call one
// of the two `init` functions once; calling again with another size resizes the headless frame.
// Engine thread only.
class RenderSystem {
public:
    // Also sets the director's frame size to width x height pixels.
    static bool initHeadless(int width, int height);
    static bool initWindow(const std::string& title, int width, int height);
    // Drops the caches' GL objects, the renderer and the context.
    static void shutdown();
    // The director's cache purge: the bitmap-font and font-face caches, the sprite sheets
    // nothing uses, then every texture only the texture cache holds. Labels keep the fonts they
    // were made with.
    static void purgeCachedData();

    static bool isReady();
    static Renderer* getRenderer();
    static GLContext* getContext();

    // The director's drawer: renders the scene and shows the frame.
    static void drawScene(Scene* scene);
    // Clears the screen to opaque black and draws the scene, without showing it. A window's
    // pixels are undefined once a frame is shown, so a capture of a window renders first.
    static void renderScene(Scene* scene);
    // The screen's pixels as they are now, top row first; the caller owns the image.
    static Image* captureScreen();
    // Writes the screen as a picture (".png" or ".jpg"); false and a log line on failure.
    static bool saveScreenshot(const std::string& path);

private:
    static bool finishInit();
};

} // namespace pl
