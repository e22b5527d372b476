/*
 * Creates the GL ES 2 context, either offscreen through EGL or in an SDL window, and records the
 * thread that made it. The headless path opens a surfaceless display, makes a context current and
 * then builds a framebuffer object to draw into; the window path uses the window's own framebuffer
 * 0. Both factories fill a partly built object step by step, and on failure its destructor
 * releases what the set members name. `resize` replaces only the offscreen framebuffer, and
 * `present` ends a frame in either mode.
 */
#include "platform/render/GLContext.h"

#include "platform/base/Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>
#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace pl {

namespace {

const char* const TAG = "pl.render";

// The entry point belongs to an EGL extension, so it is looked up at run time. If it is absent,
// the caller gets EGL_NO_DISPLAY and reports the failure.
EGLDisplay openSurfacelessDisplay() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        return EGL_NO_DISPLAY;
    }
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// The default id matches no running thread, so `isGLThread` is false everywhere until a context
// has been made. It is atomic because other threads may ask.
std::atomic<std::thread::id> glThread{};

} // namespace

bool GLContext::isGLThread() {
    return glThread.load() == std::this_thread::get_id();
}

GLContext::~GLContext() {
    // GL objects go first, while the context that owns them is still there. In a window the
    // framebuffer is 0 and this does nothing.
    deleteScreenFramebuffer();
    if (eglDisplay) {
        // EGL postpones destroying a context that is still current, so it is released from the
        // thread first.
        eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (eglContext) {
            eglDestroyContext(eglDisplay, eglContext);
        }
        // The display stays initialised: terminating it makes Mesa unload its driver, whose
        // once-only allocations then show as leaks, and the next context would load it again.
        eglReleaseThread();
    }
    // The context is deleted before the window it was created for.
    if (windowContext) {
        SDL_GL_DeleteContext(windowContext);
    }
    if (window) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
        // Balances the SDL_InitSubSystem call in `createWindow`; SDL counts these per subsystem.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

std::unique_ptr<GLContext> GLContext::createHeadless(int width, int height) {
    if (width <= 0 || height <= 0) {
        logPrint(LOG_ERROR, TAG, "refused a %dx%d headless context", width, height);
        return nullptr;
    }
    std::unique_ptr<GLContext> context(new GLContext());
    // The size must be set before `createScreenFramebuffer`, which reads it from the members.
    context->width = width;
    context->height = height;
    if (!context->initEgl() || !context->createScreenFramebuffer()) {
        return nullptr;
    }
    glThread = std::this_thread::get_id();
    return context;
}

bool GLContext::initEgl() {
    EGLDisplay display = openSurfacelessDisplay();
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        logPrint(LOG_ERROR, TAG, "no EGL surfaceless display (error 0x%x)", eglGetError());
        return false;
    }
    // Stored as soon as the display is initialised, so that the destructor also unbinds and
    // releases the thread when a later step fails.
    eglDisplay = display;
    // The sizes are minimums. The surface type is given because EGL otherwise asks for configs
    // that support windows, which this path does not use.
    const EGLint configAttributes[] = {EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_STENCIL_SIZE,
                                       8,
                                       EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, hence the separate test of `count`.
    if (!eglBindAPI(EGL_OPENGL_ES_API) ||
        !eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        logPrint(LOG_ERROR, TAG, "no EGL config for GL ES 2 (error 0x%x)", eglGetError());
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    eglContext = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    // The context is made current without any surface, so there is no default framebuffer to draw
    // into until `createScreenFramebuffer` supplies one.
    if (eglContext == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext)) {
        logPrint(LOG_ERROR, TAG, "no GL ES 2 context (error 0x%x)", eglGetError());
        eglContext = nullptr;
        return false;
    }
    logPrint(LOG_INFO, TAG, "headless GL ES: %s", glGetString(GL_RENDERER));
    return true;
}

// Builds the framebuffer from `width` and `height` and leaves it bound with a matching viewport.
// When it is incomplete, the names stay in the members for `deleteScreenFramebuffer` to free.
bool GLContext::createScreenFramebuffer() {
    glGenTextures(1, &screenColor);
    glBindTexture(GL_TEXTURE_2D, screenColor);
    // The default minifying filter expects mipmaps, and only level 0 is allocated here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &screenDepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, screenDepthStencil);
    // One renderbuffer packs 24 depth bits and 8 stencil bits. It is attached twice below because
    // core GL ES 2 has no combined attachment point.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &screenFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              screenDepthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              screenDepthStencil);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logPrint(LOG_ERROR, TAG, "offscreen framebuffer incomplete (0x%x)", status);
        return false;
    }
    glViewport(0, 0, width, height);
    return true;
}

void GLContext::deleteScreenFramebuffer() {
    if (!screenFramebuffer) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &screenFramebuffer);
    glDeleteRenderbuffers(1, &screenDepthStencil);
    glDeleteTextures(1, &screenColor);
    // Zeroed names make a second call return at once, and let `createScreenFramebuffer` start
    // afresh.
    screenFramebuffer = screenDepthStencil = screenColor = 0;
}

std::unique_ptr<GLContext> GLContext::createWindow(const std::string& title, int width,
                                                   int height) {
    // The size is tested first, so a bad one never starts the video subsystem and nothing needs
    // undoing.
    if (width <= 0 || height <= 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logPrint(LOG_ERROR, TAG, "no window: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<GLContext> context(new GLContext());
    // The member defaults to true; clearing it makes `resize` refuse a window.
    context->headless = false;
    context->width = width;
    context->height = height;
    // SDL applies these attributes while creating the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    context->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
    if (!context->window) {
        logPrint(LOG_ERROR, TAG, "no window: %s", SDL_GetError());
        // Without a window the destructor skips its SDL cleanup, so the subsystem is released
        // here. Once the window exists, a later failure leaves this to the destructor.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    context->windowContext = SDL_GL_CreateContext(static_cast<SDL_Window*>(context->window));
    if (!context->windowContext) {
        logPrint(LOG_ERROR, TAG, "no GL ES context for the window: %s", SDL_GetError());
        return nullptr;
    }
    // Makes each swap wait for the display's refresh. SDL_GL_CreateContext has already made the
    // context current, as this call and glViewport require.
    SDL_GL_SetSwapInterval(1);
    glThread = std::this_thread::get_id();
    glViewport(0, 0, width, height);
    return context;
}

// The same size returns early and keeps the picture. A new size discards the old pixels and may
// change the framebuffer name, so ask `getScreenFramebuffer` again afterwards. On failure the
// members already hold the new size.
bool GLContext::resize(int newWidth, int newHeight) {
    if (!headless || newWidth <= 0 || newHeight <= 0) {
        return false;
    }
    if (newWidth == width && newHeight == height) {
        return true;
    }
    deleteScreenFramebuffer();
    width = newWidth;
    height = newHeight;
    return createScreenFramebuffer();
}

void GLContext::present() {
    if (window) {
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
    } else {
        // There is nothing to swap, so this blocks until GL has carried out all the work issued.
        glFinish();
    }
}

// Accepts only whole names in the space-separated list. Searching for GL_OES_depth_texture also
// hits the start of GL_OES_depth_texture_cube_map; the underscore after the match rejects that
// hit, and the search goes on one character later.
bool GLContext::hasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) {
        return false;
    }
    std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        // The test for the list's start comes first, so the character before the list is never
        // read.
        bool startsWord = at == list || at[-1] == ' ';
        bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

} // namespace pl
