/*
 * Runs the bridge against a real JVM in the test process, covering both call directions, Java
 * exceptions, failed lookups and calls from a second thread. The fixture hands the shared JVM to
 * JavaBridge and collects the native handler's answers. Tests compare those answers with the text
 * log that the Java class keeps of the calls it received. Since the JVM is shared between tests,
 * the Java log is emptied during setup.
 */
#include "platform/base/Log.h"
#include "platform/java/JavaBridge.h"
#include "tests/support/java/JavaSides.h"
#include "tests/support/java/TestJvm.h"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>

namespace {

using pl::JavaBridge;

// Initialised with the other globals, before a test has handed a JVM to the bridge.
const char* const CLASS = TestJvm::className();

struct Answer {
    int code;
    std::string text;
    int type;
    bool operator==(const Answer& other) const {
        return std::tie(code, text, type) == std::tie(other.code, other.text, other.type);
    }
};

class RealJvmTest : public testing::Test {
protected:
    // A machine that cannot run a JVM skips the test, while a JVM that should start but doesn't
    // fails it. GoogleTest calls TearDown in both cases, so the resets there must also work when
    // nothing was set up.
    void SetUp() override {
        std::string error;
        if (!TestJvm::runsHere(error)) {
            GTEST_SKIP() << error;
        }
        JavaVM* vm = TestJvm::shared(error);
        ASSERT_NE(vm, nullptr) << error;
        JavaBridge::setJavaVM(vm);
        JavaBridge::setNativeHandler([this](int code, const std::string& text, int type) {
            answers.push_back({code, text, type});
        });
        pl::LogCapture::start();
        // Drops lines that an earlier test left in the shared JVM's log.
        takeJavaLog();
    }
    void TearDown() override {
        pl::LogCapture::stop();
        JavaBridge::setNativeHandler(nullptr);
        JavaBridge::setJavaVM(nullptr);
    }

    // What the Java side logged since the last take.
    static std::string takeJavaLog() {
        std::string log = takeJavaCallLog();
        // A Java exception still pending on this thread would upset later JNI calls, so taking the
        // log also checks for one.
        EXPECT_FALSE(JavaBridge::getEnv()->ExceptionCheck());
        return log;
    }

    std::vector<Answer> answers;
};

TEST_F(RealJvmTest, EachCallShapeReachesJavaAndBack) {
    const char* greeting = "h\xC3\xA9llo \xF0\x9F\x98\x80";
    std::string answer;
    EXPECT_TRUE(JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 1, "http://example.org/"));
    EXPECT_TRUE(
        JavaBridge::callStaticVoidWithId(CLASS, "cpp_actionvoid_callback", 3, 12, "Title|Yes?"));
    EXPECT_TRUE(JavaBridge::callStaticString(CLASS, "cpp_action_retstring", 114, greeting, answer));
    EXPECT_TRUE(JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 13, nullptr));

    // In the log, the number before the text is its length: 19 for the URL and 0 for the null
    // text. The callback's two numbers change places: sent as code 3 with id 12, it is logged as
    // "12 3" and answered with code 12 and type 3.
    EXPECT_EQ(answer, std::string("echo:") + greeting);
    // The emoji arrives in Java as one code point: seven in all.
    EXPECT_EQ(takeJavaLog(), std::string("void 1 19 http://example.org/\n"
                                         "callback 12 3 10 Title|Yes?\n"
                                         "retstring 114 7 ") +
                                 greeting + "\nvoid 13 0 \n");
    const std::vector<Answer> expected = {{12, "Y:Title|Yes?", 3}};
    EXPECT_EQ(answers, expected);
}

TEST_F(RealJvmTest, JavaCallsTheNativeEntryWithAwkwardTexts) {
    // Code 9000 makes Java call the native entry three times. The answers are compared as soon as
    // the call returns, so they must arrive while it is still running.
    EXPECT_TRUE(JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 9000, ""));
    const std::vector<Answer> expected = {
        {1, "", 200},
        {2, "", 200},
        {3, "\xF0\x9F\x98\x80 \xE4\xBD\xA0\xE5\xA5\xBD", 200},
    };
    EXPECT_EQ(answers, expected);
}

TEST_F(RealJvmTest, NullAnswerAndJavaExceptionsReadAsEmpty) {
    std::string answer = "unset";
    // Success means that the call was made, not that Java produced a result, so 9001 and the
    // throwing 9002 both return true.
    EXPECT_TRUE(JavaBridge::callStaticString(CLASS, "cpp_action_retstring", 9001, "", answer));
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 9002, ""));
    EXPECT_TRUE(pl::LogCapture::contains(
        "Java method kx/utils/KXUtils.cpp_actionvoid threw; its result is dropped"));
    // This works only if the exception thrown for 9002 was cleared and not left pending.
    EXPECT_TRUE(JavaBridge::callStaticString(CLASS, "cpp_action_retstring", 33, "x", answer));
    EXPECT_EQ(answer, "echo:x");
}

TEST_F(RealJvmTest, MissingClassOrMethodSendsNothing) {
    std::string answer = "unset";
    EXPECT_FALSE(JavaBridge::callStaticVoid("kx/utils/Missing", "cpp_actionvoid", 1, ""));
    EXPECT_FALSE(JavaBridge::callStaticVoid(CLASS, "cpp_no_such_action", 1, ""));
    // The method exists but returns void; the requested signature ends in a string return type, so
    // the lookup fails and the answer is emptied.
    EXPECT_FALSE(JavaBridge::callStaticString(CLASS, "cpp_actionvoid", 1, "", answer));
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(pl::LogCapture::contains("Java class kx/utils/Missing not found"));
    EXPECT_TRUE(pl::LogCapture::contains(
        "Java method kx/utils/KXUtils.cpp_no_such_action(ILjava/lang/String;)V not found"));
    EXPECT_EQ(takeJavaLog(), "");
    // A failed JNI lookup raises a Java exception, so a good call afterwards shows that it was
    // cleared.
    EXPECT_TRUE(JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 2, "after"));
    EXPECT_EQ(takeJavaLog(), "void 2 5 after\n");
}

TEST_F(RealJvmTest, AnotherThreadIsAttachedForItsCall) {
    bool sent = false;
    // The thread starts unattached and relies on the bridge to attach it. JNI requires an attached
    // native thread to detach before it ends, hence the last call. Reading sent is free of races
    // because join comes first.
    std::thread worker([&sent] {
        sent = JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 46, "worker");
        JavaBridge::getJavaVM()->DetachCurrentThread();
    });
    worker.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(takeJavaLog(), "void 46 6 worker\n");
}

} // namespace
