/*
 * Keeps the process's one current application, which a newer one replaces and deletes.
 */
#include "platform/engine/Application.h"

#include "platform/base/ProcessReset.h"

namespace pl {

namespace {
Application* current = nullptr;
const bool applicationReset =
    ProcessReset::add(ProcessReset::GAME, "application", [] { Application::destroyCurrent(); });
} // namespace

Application::Application() {
    // The new object becomes current before the old one is deleted, so the old destructor leaves
    // the pointer alone.
    Application* previous = current;
    current = this;
    delete previous;
}

Application::~Application() {
    if (current == this) {
        current = nullptr;
    }
}

Application* Application::getCurrent() {
    return current;
}

void Application::destroyCurrent() {
    delete current;
}

} // namespace pl
