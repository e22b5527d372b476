#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pl {

// The Android log's priorities.
enum LogPriority { LOG_VERBOSE = 2, LOG_DEBUG = 3, LOG_INFO = 4, LOG_WARN = 5, LOG_ERROR = 6 };

struct LogEntry {
    int priority;
    std::string tag;
    std::string text;
    // Set once a test looked the line up with `LogCapture::contains` or `containsPart`.
    bool examined = false;
};

// "V", "D", "I", "W", "E" as the Android log prints them; "?" for another value.
const char* logPriorityLetter(int priority);

// The one log call of the system, shaped like the Android log's print. Lines go to standard
// error, or to the capture while one is on. Safe from any thread.
void logPrint(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// One line as "function: text", the form of lines that name the function they come from.
void logFrom(int priority, const char* tag, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The engine's general log: debug priority, tag ENGINE_LOG_TAG, the text as formatted.
inline constexpr const char* ENGINE_LOG_TAG = "pl.engine";
void engineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Collects log lines in order instead of printing them, for tests.
class LogCapture {
public:
    static void start();
    static void stop();
    static std::vector<LogEntry> entries();
    // The lines from index `first` on, and how many there are, so a reader that follows the log
    // frame by frame copies only what is new.
    static std::vector<LogEntry> entriesFrom(std::size_t first);
    static std::size_t count();
    // Empties `entries`; `history` keeps every line since `start`.
    static void clear();
    static std::vector<LogEntry> history();
    // True when a line of `entries` has exactly this text (any tag); the lines found count as
    // examined.
    static bool contains(const std::string& text);
    // The same for lines that contain `part`.
    static bool containsPart(const std::string& part);

private:
    static bool markMatching(const std::function<bool(const std::string&)>& matches);
};

} // namespace pl

// Logs "function: text" with the calling function's name.
#define PL_LOG(priority, tag, ...) ::pl::logFrom(priority, tag, __func__, __VA_ARGS__)

// The guard of a refused misuse: true when `condition` holds; otherwise logs the message at error
// priority with the calling function's name and answers false. The message's arguments are
// evaluated only when it is logged. `if (!PL_CHECK(child, TAG, "no child")) return;`
#define PL_CHECK(condition, tag, ...)                                                              \
    ((condition) ? true : (::pl::logFrom(::pl::LOG_ERROR, tag, __func__, __VA_ARGS__), false))
