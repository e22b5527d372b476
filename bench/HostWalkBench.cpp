// Peak resident memory of the host through a walk of the game on the placeholder pack, against
// the peak of the start alone (launch, no step). Each runs in a child process of its own, whose
// peak the kernel reports when it ends. The target: the walk stays under 150 MB.

#include "host/program/Script.h"
#include "host/program/ScriptPlayer.h"
#include "host/runner/GameRunner.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Starts the game and plays the walk (none: the start alone); the exit code says whether it
// passed.
int play(bool walk) {
    Script script;
    if (walk && !script.load(GAME_START_WALK)) {
        return 2;
    }
    char folder[] = "/tmp/host-walk-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        return 2;
    }
    GameRunner runner;
    runner.setFailureHandler([](const std::string&) {});
    bool passed = runner.start() && ScriptPlayer(runner, folder).play(script);
    return passed ? 0 : 1;
}

// The child's peak resident set in megabytes; negative when it failed.
double peakOfChild(bool walk) {
    pid_t child = ::fork();
    if (child == 0) {
        std::_Exit(play(walk));
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return double(usage.ru_maxrss) / 1024;
}

void HostWalk(benchmark::State& state) {
    bool walk = state.range(0) != 0;
    double peak = 0;
    for (auto _ : state) {
        peak = peakOfChild(walk);
    }
    if (peak < 0) {
        state.SkipWithError("the game did not start or the walk failed");
    }
    state.counters["peak_MB"] = peak;
}

} // namespace

// 0: the start alone; 1: the start-up walk.
BENCHMARK(HostWalk)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
