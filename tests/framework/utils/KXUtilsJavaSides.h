#pragma once

#include <ostream>

#include "platform/java/InProcessJavaSide.h"
#include "tests/support/PlatformFixture.h"

#include <memory>
#include <string>
#include <vector>

// The two Java sides the bridge tests run against: the in-process one, and the test's own class
// "kx/utils/KXUtils" in a real JVM. The JVM's class answers each callback request at once with
// the request id as the code, "Y:" and the text, and the action code as the type, and answers
// "cpp_action_retstring" with "echo:" and the text.
enum class JavaSideKind { InProcess, RealJvm };

// Test names and failure messages show the side by name.
inline void PrintTo(JavaSideKind kind, std::ostream* out) {
    *out << (kind == JavaSideKind::InProcess ? "InProcess" : "RealJvm");
}

class JavaSide {
public:
    virtual ~JavaSide() = default;
    // Sends an answer into the native entry the way the app's Java side does.
    virtual void answer(int code, const std::string& text, int type) = 0;
    // The calls that reached the Java side since the last take, in order.
    virtual std::vector<pl::JavaCall> takeCalls() = 0;
};

// Null with the reason in `skip` when that side cannot run here.
std::unique_ptr<JavaSide> makeJavaSide(JavaSideKind kind, std::string& skip);

std::string javaSideName(JavaSideKind kind);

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
