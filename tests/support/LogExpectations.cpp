/*
 * Compares a test's captured log lines with the parts it declared, in two passes. The first looks
 * for warnings and errors that nothing accounts for, the second for expected parts that never
 * turned up. Failures are non-fatal, so one check reports all of them.
 */
#include "tests/support/LogExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Plain substring search, with no patterns; an empty list matches nothing.
bool containsAny(const std::string& text, const std::vector<std::string>& parts) {
    return std::any_of(parts.begin(), parts.end(), [&text](const std::string& part) {
        return text.find(part) != std::string::npos;
    });
}

// Called just for lines at warning level or above, so whatever is below error is a warning.
const char* priorityName(int priority) {
    return priority >= pl::LOG_ERROR ? "error" : "warning";
}

} // namespace

void LogExpectations::expect(const std::string& part) {
    expected.push_back(part);
}

void LogExpectations::allow(const std::string& part) {
    allowed.push_back(part);
}

void LogExpectations::verify(const std::vector<pl::LogEntry>& lines) {
    for (const pl::LogEntry& line : lines) {
        // An expected part excuses a warning as well as demanding a line, so it need not be
        // allowed too.
        if (line.priority >= pl::LOG_WARN && !line.examined && !containsAny(line.text, expected) &&
            !containsAny(line.text, allowed)) {
            ADD_FAILURE() << "unexpected " << priorityName(line.priority) << " line [" << line.tag
                          << "] " << line.text
                          << "\n  (declare it with expectLog or allowLog if the test provokes it)";
        }
    }
    for (const std::string& part : expected) {
        // One line can satisfy several expected parts, and the same part declared twice still
        // needs a single line.
        bool seen = std::any_of(lines.begin(), lines.end(), [&part](const pl::LogEntry& line) {
            return line.text.find(part) != std::string::npos;
        });
        if (!seen) {
            ADD_FAILURE() << "expected a log line containing \"" << part << "\"; none came";
        }
    }
    expected.clear();
    allowed.clear();
}
