#pragma once

#include "platform/engine/Application.h"

#include <string>
#include <vector>

// A small application of the runner tests' own, driven as the game is. Its first scene (number
// 1) shows a grey backdrop, a red square "red", a blue square "panel/blue" and a hidden node
// "hidden"; a finger drags the red square, and lifting it from the square plays
// "sound/Common_001.mp3", sends action 5 to the Java side and, 0.5 s later, runs scene 2 (a green
// square "green"). The menu key writes "menu.txt" into the writable folder. It writes what reaches
// it into a journal, one line an event: the steps
// ("launch", "background", "foreground"), touches as the dispatcher delivers them
// ("began 0 (200.0, 568.0)") and keys ("key 6 down").
class RunnerTestApp : public pl::Application {
public:
    static std::vector<std::string>& journal();
    // The app-init entry of the tests.
    static void create();
    // The running scene's number (its tag).
    static int sceneNumber();

    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;
};
