#pragma once

#include "platform/base/Log.h"

#include <string>
#include <vector>

// What a test lets the log say. Every warning or error line must contain a part the test
// expected or allowed, or have been examined (looked up with `LogCapture::contains` or
// `containsPart`); every expected part must turn up in some line, of any priority. Debug and info
// lines need no declaration.
class LogExpectations {
public:
    // A line containing `part` must be logged before the check.
    void expect(const std::string& part);
    // A warning or error line containing `part` may be logged.
    void allow(const std::string& part);
    // Adds a test failure for each warning or error line that no part covers and for each
    // expected part that no line contains; then forgets the parts.
    void verify(const std::vector<pl::LogEntry>& lines);

private:
    std::vector<std::string> expected;
    std::vector<std::string> allowed;
};
