#pragma once

#include "platform/java/InProcessJavaSide.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The two Java sides the bridge tests run against: the in-process one, and the tests' own class
// "kx/utils/KXUtils" in the real JVM of TestJvm. The JVM's class answers each callback request at
// once with the request id as the code, "Y:" and the text, and the action code as the type, and
// answers "cpp_action_retstring" with "echo:" and the text.
enum class JavaSideKind { InProcess, RealJvm };

// Test names and failure messages show the side by name.
inline void PrintTo(JavaSideKind kind, std::ostream* out) {
    *out << (kind == JavaSideKind::InProcess ? "InProcess" : "RealJvm");
}

std::string javaSideName(JavaSideKind kind);

// One side, installed as the bridge's Java VM while it lives.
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

// What the tests' Java class logged since the last take, one line per call: "void CODE POINTS
// TEXT", "callback ID CODE POINTS TEXT" or "retstring CODE POINTS TEXT", POINTS being the text's
// length in code points. Through the bridge's JVM, which must be the TestJvm.
std::string takeJavaCallLog();
