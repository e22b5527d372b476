#pragma once

#include "platform/base/Geometry.h"

#include <string>
#include <vector>

// Where a tap or a drag lands: a node of the running scene by path, or a point in design units.
struct ScriptTarget {
    std::string node;
    pl::Vec2 point;

    bool isNode() const { return !node.empty(); }
    std::string text() const;
};

// One step of a walk script, from one line of its text.
struct ScriptStep {
    enum class Kind {
        Wait,
        Tap,
        Drag,
        Key,
        Background,
        Seed,
        ExpectScene,
        ExpectNode,
        ExpectLog,
        Shot
    };

    int line = 0;
    Kind kind = Kind::Wait;
    // Wait and background: how long; drag: how long the finger moves; expect: how long it may
    // take.
    double seconds = 0;
    ScriptTarget from;
    ScriptTarget to;
    // Expect scene: the number; seed: the seed.
    int number = 0;
    // Expect node: the path; expect log: the text; screenshot: the picture's name.
    std::string text;
    // The line as written, without the comment.
    std::string source;
    // The script the line is in: the included one for a step that came through an include.
    std::string file;
};

// A walk script: a small text format of our own, one step a line; "#" starts a comment, blank
// lines are skipped. Points are design units (x to the right, y up); node paths are as the
// runner reads them ("play", "map/room_3").
//
//     wait SECONDS                      frames for that long
//     tap NODE | tap X Y                a finger down and up again
//     drag FROM to TO [over SECONDS]    FROM and TO: NODE or X Y; 0.5 s by default
//     key back | key menu
//     background SECONDS                away for that long, then back
//     seed N                            the game's random draws start again from N
//     expect scene N [within SECONDS]   frames until the scene shows; 10 s by default
//     expect node PATH [within SECONDS]
//     expect log TEXT                   a log line containing TEXT (the rest of the line)
//     screenshot NAME                   NAME.png in the output folder
//     include NAME                      the steps of the walk NAME, next to this one, in place
//
// Times are at most 300 s (a day for background); a screenshot's name is letters, digits, "-",
// "_" and inner dots, so it stays inside the output folder; an included walk's name follows the
// same rule, so it stays in the including walk's folder. A seed is a whole number from 0 to 10^9;
// each scene seeds the draws again from the clock as it is made, so a walk seeds once the scene
// shows, and plays it the same whatever came before.
class Script {
public:
    static constexpr double DEFAULT_EXPECT_SECONDS = 10;
    static constexpr double DEFAULT_DRAG_SECONDS = 0.5;
    static constexpr double LONGEST_WAIT = 300;
    static constexpr double LONGEST_BACKGROUND = 86400;
    // Includes inside includes: deeper is taken for a cycle.
    static constexpr int DEEPEST_INCLUDE = 8;

    // False at the first line that does not parse, with `error()` naming it ("walk.txt:3: ...").
    bool parse(const std::string& text, const std::string& name);
    bool load(const std::string& path);
    // The steps written in this script itself, without those of its includes.
    std::vector<ScriptStep> ownSteps() const;

    const std::vector<ScriptStep>& steps() const { return parsed; }
    const std::string& error() const { return problem; }
    const std::string& name() const { return scriptName; }

private:
    bool parseAt(const std::string& text, const std::string& name, int depth);
    bool loadAt(const std::string& path, int depth);
    // The steps of the walk `file` next to this one, at the end of the steps so far.
    bool include(const std::string& file, int depth);

    std::vector<ScriptStep> parsed;
    std::string problem;
    std::string scriptName;
};
