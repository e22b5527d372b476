#pragma once

#include "platform/java/InProcessJavaSide.h"
#include "tests/support/PlatformFixture.h"
#include "tests/support/java/JavaSides.h"

#include <memory>
#include <string>
#include <vector>

// The platform as the host sets it up over the test fixtures folder, with an in-process Java side
// and the bridge's native handler installed.
class KXUtilsFixture : public PlatformFixture {
protected:
    void SetUp() override;

    // The in-process Java side that each test starts with as the bridge's Java VM.
    pl::InProcessJavaSide& inProcessJava() { return *java; }

    // Custom events heard so far, one line each: the name, then the user data as the event
    // carries it (a string value, an int value, or a zero-terminated text).
    void listenTo(const std::vector<std::string>& names);
    std::vector<std::string> heard;

private:
    std::unique_ptr<pl::InProcessJavaSide> java;
};
