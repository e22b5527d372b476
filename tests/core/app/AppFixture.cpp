#include "tests/core/app/AppFixture.h"

#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

void AppFixture::SetUp() {
    CoreFixture::SetUp();
    // The splash builds the real welcome scene and main map, whose pictures need GL.
    ASSERT_TRUE(pl::RenderSystem::initHeadless(1363, 768));
    pl::LogCapture::clear();
    // As the glue finds the engine before the launch step: no scene runs yet.
    pl::Director::getInstance().reset();
    pl::Director::getInstance().setViewOpener([this](const std::string& title) {
        viewsOpened.push_back(title);
        return true;
    });
}

void AppFixture::TearDown() {
    auto& director = pl::Director::getInstance();
    director.closeView();
    director.setViewOpener(nullptr);
    director.startAnimation();
    CoreFixture::TearDown();
}

bool AppFixture::startGame() {
    createApplication();
    return app().launch();
}

pl::Application& AppFixture::app() {
    return *pl::Application::getCurrent();
}

void AppFixture::runFor(float seconds) {
    step(int(std::ceil(seconds * 60)));
}

std::vector<pl::JavaCall> AppFixture::takeJavaCallsWith(const std::vector<int>& codes) {
    std::vector<pl::JavaCall> kept;
    for (const pl::JavaCall& call : takeJavaCalls()) {
        if (std::find(codes.begin(), codes.end(), call.code) != codes.end()) {
            kept.push_back(call);
        }
    }
    return kept;
}
