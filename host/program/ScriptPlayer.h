#pragma once

#include "host/program/Script.h"

#include <string>
#include <vector>

class GameRunner;

// Plays a walk script's steps on a running game, in order, and stops at the first that fails.
// Screenshots go into the output folder as NAME.png.
class ScriptPlayer {
public:
    ScriptPlayer(GameRunner& runner, std::string outputFolder);

    // True when every step passed; otherwise `failure()` gives the step's place and the reason:
    // "walk.txt:7: expect scene 14: waited 10 s for scene 14 in vain; ...".
    bool play(const Script& script);
    // Some of a script's steps, as `Script::ownSteps` gives them.
    bool play(const std::vector<ScriptStep>& steps);
    const std::string& failure() const { return problem; }

private:
    bool playStep(const ScriptStep& step);
    bool tapAt(const ScriptTarget& target);
    bool dragBetween(const ScriptStep& step);

    GameRunner& runner;
    std::string outputFolder;
    std::string problem;
};
