/*
 * Formats printf-style messages into strings and passes each to one writer, which stores it while
 * capturing and prints it to standard error otherwise. The public log calls differ in the
 * priority, tag and prefix they supply. One mutex guards the capture state shared by the writer
 * and LogCapture. Messages are formatted before the lock is taken, so only storing or printing is
 * serialised.
 */
#include "platform/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace pl {

namespace {
std::mutex logMutex;
bool capturing = false;
// Every line since `start`; `entries` are those from `visibleFrom` on.
std::vector<LogEntry> captured;
// An index into `captured` that never exceeds its size: start resets it to 0 and clear moves it to
// the end.
std::size_t visibleFrom = 0;

} // namespace

const char* logPriorityLetter(int priority) {
    switch (priority) {
    case LOG_VERBOSE:
        return "V";
    case LOG_DEBUG:
        return "D";
    case LOG_INFO:
        return "I";
    case LOG_WARN:
        return "W";
    case LOG_ERROR:
        return "E";
    default:
        return "?";
    }
}

namespace {
std::string formatted(const char* format, va_list args) {
    va_list copy;
    // Measuring uses up a va_list, so it runs on a copy and leaves `args` for the writing pass.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length reports a formatting error and gives an empty text.
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    if (length > 0) {
        // The extra byte is for the terminating null, which lands on the string's own terminator:
        // "abc" has length 3 and needs 4.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    return text;
}

void write(int priority, const char* tag, std::string text) {
    std::lock_guard<std::mutex> lock(logMutex);
    if (capturing) {
        captured.push_back({priority, tag ? tag : "", std::move(text)});
    } else {
        std::fprintf(stderr, "%s/%s: %s\n", logPriorityLetter(priority), tag ? tag : "",
                     text.c_str());
    }
}
} // namespace

void logPrint(int priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatted(format, args);
    va_end(args);
    write(priority, tag, std::move(text));
}

void logFrom(int priority, const char* tag, const char* function, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = std::string(function ? function : "") + ": " + formatted(format, args);
    va_end(args);
    write(priority, tag, std::move(text));
}

void engineLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatted(format, args);
    va_end(args);
    write(LOG_DEBUG, ENGINE_LOG_TAG, std::move(text));
}

void LogCapture::start() {
    std::lock_guard<std::mutex> lock(logMutex);
    capturing = true;
    captured.clear();
    visibleFrom = 0;
}

// Lines captured so far stay readable until the next start discards them.
void LogCapture::stop() {
    std::lock_guard<std::mutex> lock(logMutex);
    capturing = false;
}

std::vector<LogEntry> LogCapture::entries() {
    std::lock_guard<std::mutex> lock(logMutex);
    return std::vector<LogEntry>(captured.begin() + std::ptrdiff_t(visibleFrom), captured.end());
}

std::vector<LogEntry> LogCapture::entriesFrom(std::size_t first) {
    std::lock_guard<std::mutex> lock(logMutex);
    std::size_t begin = visibleFrom + first;
    // An index at or past the end gives an empty list instead of an invalid iterator range.
    if (begin >= captured.size()) {
        return {};
    }
    return std::vector<LogEntry>(captured.begin() + std::ptrdiff_t(begin), captured.end());
}

std::size_t LogCapture::count() {
    std::lock_guard<std::mutex> lock(logMutex);
    return captured.size() - visibleFrom;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(logMutex);
    visibleFrom = captured.size();
}

std::vector<LogEntry> LogCapture::history() {
    std::lock_guard<std::mutex> lock(logMutex);
    return captured;
}

bool LogCapture::contains(const std::string& text) {
    return markMatching([&text](const std::string& line) { return line == text; });
}

bool LogCapture::containsPart(const std::string& part) {
    return markMatching(
        [&part](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Takes the lock itself, so its callers must not hold it. `matches` runs under that lock and must
// not log, because the mutex is not recursive.
bool LogCapture::markMatching(const std::function<bool(const std::string&)>& matches) {
    std::lock_guard<std::mutex> lock(logMutex);
    bool found = false;
    for (std::size_t i = visibleFrom; i < captured.size(); ++i) {
        if (matches(captured[i].text)) {
            // The loop goes on after a hit, so every duplicate is marked. The mark is set on the
            // stored line; copies handed out earlier do not change.
            captured[i].examined = true;
            found = true;
        }
    }
    return found;
}

} // namespace pl
