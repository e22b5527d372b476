#pragma once

namespace pl {

// The bits of each buffer of the GL context, asked for before the view is made.
struct ContextAttributes {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;

    bool operator==(const ContextAttributes& other) const {
        return red == other.red && green == other.green && blue == other.blue &&
               alpha == other.alpha && depth == other.depth && stencil == other.stencil;
    }
};

// The application side of the platform glue: what the glue (the host on Linux, the activity's
// native glue on a device) drives, in this order:
//   1. the app-init entry `createApplication()`, which makes the one application object;
//   2. `contextAttributes()`, before the GL view exists;
//   3. `launch()`, once the view exists;
//   4. `enterBackground()` and `enterForeground()`, alternating any number of times.
// Every call comes on the engine thread.
//
// The newest application made is the process's current one and the platform owns it: it lives
// until `destroyCurrent()` (the host's shutdown, a test's reset) or until another application
// replaces it.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Null before the app-init entry has run.
    static Application* getCurrent();
    static void destroyCurrent();

    virtual ContextAttributes contextAttributes() const { return {}; }
    // False when the game cannot start; the glue then ends it.
    virtual bool launch() = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
};

} // namespace pl

// The app-init entry. The game defines it (unmangled, so the glue finds it in the game's shared
// library); it makes the game's application object, which becomes the current one.
extern "C" void createApplication();
