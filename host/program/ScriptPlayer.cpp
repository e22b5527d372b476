/*
 * Carries out parsed steps as calls on the runner, strictly in order. `playStep` picks the call by
 * the step's kind, while `tapAt` and `dragBetween` choose between the runner's node and point
 * forms. Expectations, screenshots and input aimed at a node return the runner's verdict; the
 * other steps count as passed once the call returns. At the first false, `play` joins the step's
 * place with the runner's reason.
 */
#include "host/program/ScriptPlayer.h"

#include "host/runner/GameRunner.h"
#include "platform/base/Random.h"

#include <cstdlib>
#include <filesystem>

namespace {

// A script's line without its surrounding blanks, for messages.
std::string trimmed(const std::string& text) {
    // Text of nothing but blanks finds no first character and gives an empty string before `last`
    // is used.
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, last + 1 - first);
}

// The engine's draws and the framework's (KXUtils::randomInt, from the C library's 48-bit
// generator) both start again from the seed.
void seedRandomDraws(int seed) {
    pl::Random::seed(std::uint32_t(seed));
    ::srand48(long(seed));
}

} // namespace

ScriptPlayer::ScriptPlayer(GameRunner& runner, std::string outputFolder)
    : runner(runner), outputFolder(std::move(outputFolder)) {}

bool ScriptPlayer::play(const Script& script) {
    return play(script.steps());
}

bool ScriptPlayer::play(const std::vector<ScriptStep>& steps) {
    problem.clear();
    for (const ScriptStep& step : steps) {
        if (!playStep(step)) {
            // Uses the step's own file, so a step that came through an include is reported at its
            // line in the included walk.
            problem = step.file + ":" + std::to_string(step.line) + ": " + trimmed(step.source) +
                      ": " + runner.failure();
            return false;
        }
    }
    return true;
}

bool ScriptPlayer::playStep(const ScriptStep& step) {
    switch (step.kind) {
    case ScriptStep::Kind::Wait:
        runner.wait(step.seconds);
        return true;
    case ScriptStep::Kind::Tap:
        return tapAt(step.from);
    case ScriptStep::Kind::Drag:
        return dragBetween(step);
    case ScriptStep::Kind::Key:
        // `readKey` lets only "back" and "menu" through, so anything else here is the menu key.
        step.text == "back" ? runner.keyBack() : runner.keyMenu();
        return true;
    case ScriptStep::Kind::Background:
        runner.background(step.seconds);
        return true;
    case ScriptStep::Kind::Seed:
        seedRandomDraws(step.number);
        return true;
    case ScriptStep::Kind::ExpectScene:
        return runner.waitForScene(step.number, step.seconds);
    case ScriptStep::Kind::ExpectNode:
        return runner.waitForNode(step.text, step.seconds);
    case ScriptStep::Kind::ExpectLog:
        return runner.waitForLog(step.text, step.seconds);
    case ScriptStep::Kind::Shot:
        // The parser has limited the name to one path component; the folder must already exist,
        // and `run` in main.cpp makes it before play.
        return runner.screenshot(
            (std::filesystem::path(outputFolder) / (step.text + ".png")).string());
    }
    // The cases above cover each present kind; a kind added without a case would end up here and
    // fail its step.
    return false;
}

bool ScriptPlayer::tapAt(const ScriptTarget& target) {
    // A node has to be found before it can be tapped, so this form can fail; a point needs no
    // lookup.
    if (target.isNode()) {
        return runner.tap(target.node);
    }
    runner.tap(target.point);
    return true;
}

bool ScriptPlayer::dragBetween(const ScriptStep& step) {
    const ScriptTarget& from = step.from;
    const ScriptTarget& to = step.to;
    if (from.isNode() && to.isNode()) {
        return runner.drag(from.node, to.node, step.seconds);
    }
    if (from.isNode()) {
        return runner.drag(from.node, to.point, step.seconds);
    }
    if (to.isNode()) {
        return runner.drag(from.point, to.node, step.seconds);
    }
    runner.drag(from.point, to.point, step.seconds);
    return true;
}
