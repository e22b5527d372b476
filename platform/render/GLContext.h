#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

namespace pl {

// The one GL ES 2.0 context of the process, made current on the engine thread.
//
// Headless (the default): an EGL display on Mesa's surfaceless platform, a context without a
// surface, and an offscreen framebuffer of the frame size (RGBA8 colour texture, 24-bit depth,
// 8-bit stencil) that stands in for the window. Windowed: an SDL2 window with its own GL ES
// context; its default framebuffer (0) is the screen.
class GLContext {
public:
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Null and a log line when no context can be made.
    static std::unique_ptr<GLContext> createHeadless(int width, int height);
    static std::unique_ptr<GLContext> createWindow(const std::string& title, int width, int height);

    bool isHeadless() const { return headless; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The framebuffer that plays the screen: the offscreen one headless, 0 in a window.
    GLuint getScreenFramebuffer() const { return screenFramebuffer; }
    // Recreates the offscreen framebuffer at a new size; a window keeps its size.
    bool resize(int newWidth, int newHeight);
    // Shows the frame in a window; finishes the GL work headless.
    void present();
    // True on the thread that made the context, where every GL call must be made.
    static bool isGLThread();
    // True when the context reports this extension.
    static bool hasExtension(const char* name);

private:
    GLContext() = default;
    bool initEgl();
    bool createScreenFramebuffer();
    void deleteScreenFramebuffer();

    bool headless = true;
    int width = 0;
    int height = 0;
    void* eglDisplay = nullptr;
    void* eglContext = nullptr;
    void* window = nullptr;
    void* windowContext = nullptr;
    GLuint screenFramebuffer = 0;
    GLuint screenColor = 0;
    GLuint screenDepthStencil = 0;
};

} // namespace pl
