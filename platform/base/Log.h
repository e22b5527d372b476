#pragma once

#include <string>
#include <vector>

namespace pl {

// The Android log's priorities.
enum LogPriority { LOG_VERBOSE = 2, LOG_DEBUG = 3, LOG_INFO = 4, LOG_WARN = 5, LOG_ERROR = 6 };

struct LogEntry {
    int priority;
    std::string tag;
    std::string text;
};

// The one log call of the system, shaped like the Android log's print. Lines go to standard
// error, or to the capture while one is on. Safe from any thread.
void logPrint(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Collects log lines in order instead of printing them, for tests.
class LogCapture {
public:
    static void start();
    static void stop();
    static std::vector<LogEntry> entries();
    static void clear();
    // True when a captured line has exactly this text (any tag).
    static bool contains(const std::string& text);
};

} // namespace pl
