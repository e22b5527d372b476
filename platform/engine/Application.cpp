#include "platform/engine/Application.h"

namespace pl {

namespace {
Application* current = nullptr;
}

Application::Application() {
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
