// The program `game`: the game on Linux, headless on a walk script or in a window.

#include "host/program/RandomPlay.h"
#include "host/program/Script.h"
#include "host/program/ScriptPlayer.h"
#include "host/program/WindowLoop.h"
#include "host/runner/GameRunner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Goes to standard output for `--help` and to standard error after an unknown argument. The
// defaults are written out by hand, so a change in `ProgramOptions` has to be repeated here.
const char* const USAGE =
    "usage: game [--headless | --window] [--script FILE | --random SECONDS [--seed N]] [--out "
    "DIR]\n"
    "            [--size WxH] [--assets DIR]\n"
    "  --headless      play a walk script without a window (the default without a display)\n"
    "  --window        play in a window (the default with a display); with --script, play the\n"
    "                  script in the window and end\n"
    "  --script FILE   the walk script; headless the start-up walk by default\n"
    "  --random SECONDS  taps, drags, pinches, back keys and trips to the background at random\n"
    "                  for that many seconds of game time, then the memory of each scene's visits\n"
    "  --seed N        the random play's seed (default 1): the same seed plays the same game\n"
    "  --out DIR       where the screenshots and log.txt go (default build/run)\n"
    "  --size WxH      the window's size in pixels (default 1363x768)\n"
    "  --assets DIR    the generated asset pack (default: the build's)\n";

// Exit codes: the walk passed, a step failed, the program could not start it.
enum Exit { PASSED = 0, STEP_FAILED = 1, CANNOT_START = 2 };

// What the command line settles before anything starts. An empty `script` or `assets` means none
// was given, and `window` is replaced by the result of `hasDisplay` before the arguments are read.
struct ProgramOptions {
    bool window = false;
    std::string script;
    std::string out = "build/run";
    int width = 1363;
    int height = 768;
    std::string assets;
    // Random play instead of a script, for that long; 0 for none.
    double randomSeconds = 0;
    unsigned seed = 1;
};

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as no display.
        if (value && *value) {
            return true;
        }
    }
    return false;
}

// The `%c` is there to catch leftovers: "1363x768" converts two fields and passes, "1363x768p"
// converts three and is refused. Both sides must lie between 1 and 8192. The outputs may already
// be changed on failure, which is harmless only because the caller then gives up.
bool readSize(const std::string& text, int& width, int& height) {
    char extra = 0;
    return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2 && width > 0 &&
           height > 0 && width <= 8192 && height <= 8192;
}

// False (and a message) on an argument it does not know.
bool parseArguments(int argc, char** argv, ProgramOptions& options) {
    // Set before the loop so that `--headless` and `--window` override it; if both are given, the
    // later one wins.
    options.window = hasDisplay();
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // An option that lacks its value matches none of the branches below and is reported as an
        // unknown argument.
        bool hasValue = i + 1 < argc;
        if (argument == "--help" || argument == "-h") {
            std::printf("%s", USAGE);
            std::exit(PASSED);
        } else if (argument == "--headless") {
            options.window = false;
        } else if (argument == "--window") {
            options.window = true;
        } else if (argument == "--script" && hasValue) {
            // Stepping `i` consumes the value, so the next word is taken as it is, even if it
            // begins with "--".
            options.script = argv[++i];
        } else if (argument == "--out" && hasValue) {
            options.out = argv[++i];
        } else if (argument == "--assets" && hasValue) {
            options.assets = argv[++i];
        } else if (argument == "--random" && hasValue) {
            char* end = nullptr;
            options.randomSeconds = std::strtod(argv[++i], &end);
            // The range is written as a negated "inside" test so that "nan", for which both
            // comparisons are false, is refused too. An empty value reads as 0 and fails the same
            // way.
            if (*end != '\0' || !(options.randomSeconds > 0 && options.randomSeconds <= 86400)) {
                std::fprintf(stderr, "game: --random takes a number of seconds up to 86400\n");
                return false;
            }
        } else if (argument == "--seed" && hasValue) {
            char* end = nullptr;
            unsigned long seed = std::strtoul(argv[++i], &end, 10);
            // `strtoul` accepts "-1" and turns it into a large unsigned number, hence the look at
            // the first character. The upper bound keeps the cast below from cutting off digits.
            if (*end != '\0' || argv[i][0] == '-' || seed > 0xffffffffUL) {
                std::fprintf(stderr, "game: --seed takes a whole number from 0 to 4294967295\n");
                return false;
            }
            options.seed = unsigned(seed);
        } else if (argument == "--size" && hasValue) {
            if (!readSize(argv[++i], options.width, options.height)) {
                std::fprintf(stderr, "game: --size takes WIDTHxHEIGHT, as 1363x768\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "game: unknown argument \"%s\"\n%s", argument.c_str(), USAGE);
            return false;
        }
    }
    // Waits until the loop is done, so the order of the two options does not matter.
    if (options.randomSeconds > 0 && !options.script.empty()) {
        std::fprintf(stderr, "game: --random and --script do not go together\n");
        return false;
    }
    // Headless play needs something to do and an end. After this a run without a window has either
    // a script or a random time, so `play` gets to `WindowLoop` only when there is a window.
    if (!options.window && options.script.empty() && options.randomSeconds == 0) {
        options.script = GAME_START_WALK;
    }
    return true;
}

bool writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A stream that failed to open stays failed through the write, so this one test covers the
    // opening as well.
    return bool(out);
}

RunnerOptions runnerOptionsFor(const ProgramOptions& options) {
    RunnerOptions runnerOptions;
    runnerOptions.window = options.window;
    runnerOptions.frameWidth = options.width;
    runnerOptions.frameHeight = options.height;
    // Random play looks at no picture: headless, its frames need not be drawn.
    runnerOptions.drawFrames = options.window || options.randomSeconds == 0;
    // Without `--assets` the runner's own default root stays in place.
    if (!options.assets.empty()) {
        runnerOptions.assetRoot = options.assets;
    }
    return runnerOptions;
}

// Random play, the script or the window, on the started game; false with the reason in
// `failure` when a step failed.
bool play(GameRunner& runner, const ProgramOptions& options, const Script& script,
          std::string& failure) {
    // Random play is asked first, then the script, then the open window. A script given together
    // with `--window` is therefore played by `ScriptPlayer`, and the window loop does not run.
    if (options.randomSeconds > 0) {
        RandomPlay randomPlay(runner, options.seed);
        bool passed = randomPlay.play(options.randomSeconds);
        // Copied out before `randomPlay` goes away. The report below is printed for a failed play
        // too, so the scene figures are not lost.
        failure = randomPlay.failure();
        std::printf("game: random play, seed %u: %i actions in %g s\n%s", options.seed,
                    randomPlay.actions(), options.randomSeconds, randomPlay.report().c_str());
        return passed;
    }
    if (!options.script.empty()) {
        ScriptPlayer player(runner, options.out);
        bool passed = player.play(script);
        failure = player.failure();
        return passed;
    }
    // The loop gives no verdict: closing the window counts as passed, and `failure` stays empty.
    WindowLoop(runner, options.width, options.height).run();
    return true;
}

// Takes the steps in order of cost: the script is parsed and the output folder made before the
// runner is created, so a typing error in a walk is reported without starting the game. Once the
// runner exists, the paths below also write the record to log.txt.
int run(const ProgramOptions& options) {
    Script script;
    if (!options.script.empty() && !script.load(options.script)) {
        std::fprintf(stderr, "game: %s\n", script.error().c_str());
        return CANNOT_START;
    }
    std::error_code error;
    // A folder that is already there sets no error, so repeated runs can share one.
    std::filesystem::create_directories(options.out, error);
    if (error) {
        std::fprintf(stderr, "game: cannot make the output folder %s: %s\n", options.out.c_str(),
                     error.message().c_str());
        return CANNOT_START;
    }

    GameRunner runner(runnerOptionsFor(options));
    // Failures are reported once, with the script's line, below.
    runner.setFailureHandler([](const std::string&) {});
    if (options.window) {
        runner.setEventListener(
            [](const RunEvent& event) { std::printf("%s\n", event.line().c_str()); });
    }
    std::filesystem::path logFile = std::filesystem::path(options.out) / "log.txt";
    if (!runner.start()) {
        std::fprintf(stderr, "game: %s\n", runner.failure().c_str());
        // The result is not looked at, since the exit code is `CANNOT_START` either way.
        writeText(logFile, runner.record().text() + "FAILED " + runner.failure() + "\n");
        return CANNOT_START;
    }

    std::string failure;
    bool passed = play(runner, options, script, failure);
    // Fetched after the play has ended, so that it covers the whole run; a failure is then added
    // as its last line.
    std::string record = runner.record().text();
    if (!passed) {
        record += "FAILED " + failure + "\n";
        // Printed here for script and random play alike; the handler set above keeps the runner
        // from reporting the same failure itself.
        std::fprintf(stderr, "game: %s\n", failure.c_str());
    } else if (!options.script.empty()) {
        std::printf("game: %s passed: %zu steps; screenshots and log.txt in %s\n",
                    script.name().c_str(), script.steps().size(), options.out.c_str());
    }
    // A log that cannot be written decides the exit code, even over a walk that passed.
    if (!writeText(logFile, record)) {
        std::fprintf(stderr, "game: cannot write %s\n", logFile.c_str());
        return CANNOT_START;
    }
    return passed ? PASSED : STEP_FAILED;
}

} // namespace

// A refused command line ends with code 2, like any other failure to start, so a script that calls
// the program can tell it from a failed step, which gives 1.
int main(int argc, char** argv) {
    ProgramOptions options;
    if (!parseArguments(argc, argv, options)) {
        return CANNOT_START;
    }
    return run(options);
}
