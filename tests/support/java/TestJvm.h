#pragma once

#include <jni.h>

#include <string>

// The one JVM of a test program, started through the invocation API with the tests' own class
// "kx/utils/KXUtils" (tests/support/java/kx/utils/KXUtils.java) on the class path. JNI allows
// one VM per process: the first call starts it, later calls answer the same one, and it is never
// destroyed. Raw JNI only, so a program that links nothing of the platform can use it too.
class TestJvm {
public:
    // How the class's native method `cppcallback` reaches native code.
    enum class NativeEntry {
        // Bound to "Java_kx_utils_KXUtils_cppcallback" among the program's own symbols (the
        // program exports them: game_java_tests in tests/support/java/JavaSupport.cmake).
        BoundFromProgram,
        // Left to the JVM, which finds it in a library the class loads.
        FoundByJava,
    };

    TestJvm() = delete;

    // Null, with the reason in `error`, when the JVM does not start or cannot run here. The
    // first call's `entry` holds for the process.
    static JavaVM* shared(std::string& error, NativeEntry entry = NativeEntry::BoundFromProgram);
    // False, with the reason, where a JVM must not run: under the sanitizers, whose check at
    // exit the JVM's threads and signal handlers break.
    static bool runsHere(std::string& reason);
    static const char* className() { return "kx/utils/KXUtils"; }
};
