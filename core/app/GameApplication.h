#pragma once

#include "core/app/SessionTimer.h"
#include "platform/engine/Application.h"

#include <cstdint>

// Set (non-zero) in a debug build to start with ads off; 0 in this build.
extern int DEBUG_NO_ADS;

// The game's application: the launch step that sets the view, language and sounds up and runs
// the splash, and the session work when the app comes back after 30 s or more. The platform
// owns the one instance, made by the app-init entry. Engine thread only.
class GameApplication : public pl::Application {
public:
    pl::ContextAttributes contextAttributes() const override;
    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;

private:
    void setLanguageFolder();
    void listenToMoreGameEvents();

    // Milliseconds of KXUtils::millisecond when the app last went to the background.
    std::int64_t backgroundTime = 0;
    SessionTimer sessionTimer;
};
