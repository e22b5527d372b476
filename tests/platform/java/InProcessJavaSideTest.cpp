/*
 * Drives JavaBridge's static calls against an in-process Java side and checks both directions:
 * what native code sends, and what comes back as return values or through the native handler. The
 * fixture installs the side, starts log capture and collects handler answers in a vector. A test
 * then sets answers or marks names as missing, calls through the bridge and compares the recorded
 * calls, the answers and the log. Teardown adds a check on local references and faults, so a test
 * can fail there even when its own expectations held.
 */
#include "platform/java/InProcessJavaSide.h"

#include "platform/base/Log.h"
#include "platform/java/JavaBridge.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using pl::JavaBridge;
using pl::JavaCall;

const char* const CLASS = "kx/utils/KXUtils";

struct Answer {
    int code;
    std::string text;
    int type;
    // EXPECT_EQ on two vectors of answers needs this operator; std::tie compares the three fields
    // in turn.
    bool operator==(const Answer& other) const {
        return std::tie(code, text, type) == std::tie(other.code, other.text, other.type);
    }
};

class InProcessJavaSideTest : public testing::Test {
protected:
    void SetUp() override {
        side.install();
        pl::LogCapture::start();
        JavaBridge::setNativeHandler([this](int code, const std::string& text, int type) {
            answers.push_back({code, text, type});
        });
    }
    void TearDown() override {
        // The handler captures the fixture, so it has to be taken out before the fixture is
        // destroyed.
        JavaBridge::setNativeHandler(nullptr);
        pl::LogCapture::stop();
        // A local reference still alive after the test body, or a recorded fault, fails the test
        // here, with both counts in the message.
        EXPECT_TRUE(side.isBalanced())
            << side.liveLocalRefs() << " local refs alive, " << side.faults() << " faults";
    }

    // Starting from "unset" tells an answer that was written as empty from an output that the call
    // never touched.
    std::string retString(int code, const char* text) {
        std::string answer = "unset";
        EXPECT_TRUE(
            JavaBridge::callStaticString(CLASS, "cpp_action_retstring", code, text, answer));
        return answer;
    }

    pl::InProcessJavaSide side;
    std::vector<Answer> answers;
};

TEST_F(InProcessJavaSideTest, RecordsEveryCallInOrder) {
    EXPECT_TRUE(JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 1, "http://example.org/"));
    EXPECT_TRUE(
        JavaBridge::callStaticVoidWithId(CLASS, "cpp_actionvoid_callback", 3, 12, "Title|Yes?"));
    EXPECT_EQ(retString(33, ""), "");
    // A null text is recorded as an empty string, as the fourth expected entry shows.
    EXPECT_TRUE(JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 43, nullptr));
    // The id -1 must arrive as a real id, distinct from the nullopt of calls that carry none. The
    // emoji takes four bytes in UTF-8, which JNI's modified UTF-8 encodes differently, so equal
    // bytes show that the text stays standard UTF-8 on the whole trip.
    EXPECT_TRUE(JavaBridge::callStaticVoidWithId(CLASS, "cpp_actionvoid_callback", 7, -1,
                                                 "h\xC3\xA9llo \xF0\x9F\x98\x80"));

    const std::vector<JavaCall> expected = {
        {"cpp_actionvoid", 1, std::nullopt, "http://example.org/"},
        {"cpp_actionvoid_callback", 3, 12, "Title|Yes?"},
        {"cpp_action_retstring", 33, std::nullopt, ""},
        {"cpp_actionvoid", 43, std::nullopt, ""},
        {"cpp_actionvoid_callback", 7, -1, "h\xC3\xA9llo \xF0\x9F\x98\x80"},
    };
    EXPECT_EQ(side.calls(), expected);
}

TEST_F(InProcessJavaSideTest, RetStringAnswersFromTheTablePerCode) {
    side.setAnswer(64, "Y");
    side.setAnswer(114, "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80");
    side.setNullAnswer(33);
    // This answer is computed from the call's text: in "/tmp/pics|.png" the bar is at index 9, so
    // substr keeps "/tmp/pics" and the result is "/tmp/pics/a.png|".
    side.setAnswerFunction(28, [](const std::string& text) {
        return std::optional<std::string>(text.substr(0, text.find('|')) + "/a.png|");
    });
    struct Case {
        int code;
        const char* text;
        std::string answer;
    };
    // Code 33 has a null answer and code 80 has none set; both read as an empty string, and the
    // call still reports success.
    const Case cases[] = {
        {64, "", "Y"}, {114, "hello", "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80"},
        {33, "", ""},  {28, "/tmp/pics|.png", "/tmp/pics/a.png|"},
        {80, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(retString(c.code, c.text), c.answer);
    }
    // Clearing the answers leaves the recorded calls alone, so the count is the five cases plus
    // this one.
    side.clearAnswers();
    EXPECT_EQ(retString(64, ""), "");
    EXPECT_EQ(side.calls().size(), std::size(cases) + 1);
}

TEST_F(InProcessJavaSideTest, MissingClassOrMethodSendsNothingAndLogs) {
    struct Case {
        const char* missing; // nullptr: the class
        const char* logLine;
    };
    const Case cases[] = {
        {nullptr, "Java class kx/utils/KXUtils not found"},
        {"cpp_actionvoid", "Java method kx/utils/KXUtils.cpp_actionvoid(ILjava/lang/String;)V "
                           "not found"},
        {"cpp_actionvoid_callback", "Java method "
                                    "kx/utils/KXUtils.cpp_actionvoid_callback(IILjava/lang/"
                                    "String;)V not found"},
        {"cpp_action_retstring", "Java method "
                                 "kx/utils/KXUtils.cpp_action_retstring(ILjava/lang/String;)"
                                 "Ljava/lang/String; not found"},
    };
    // One thing is taken away per pass, the class or a single method, and the calls that don't
    // depend on it must still get through.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing ? c.missing : "class");
        side.clearCalls();
        pl::LogCapture::clear();
        // From the second pass on this receives false, which brings back the class hidden in the
        // first pass. Method flags are reset at the end of their own pass.
        side.setClassMissing(!c.missing);
        if (c.missing) {
            side.setMethodMissing(c.missing, true);
        }
        side.setAnswer(5, "/album/");
        std::string answer = "unset";
        bool sentVoid = JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 1, "a");
        bool sentWithId =
            JavaBridge::callStaticVoidWithId(CLASS, "cpp_actionvoid_callback", 3, 4, "b");
        bool sentString =
            JavaBridge::callStaticString(CLASS, "cpp_action_retstring", 5, "c", answer);
        // With the class missing, c.missing is null and all three expectations are false. With
        // "cpp_actionvoid" missing, only sentVoid is false, so two calls are recorded.
        EXPECT_EQ(sentVoid, c.missing && std::string(c.missing) != "cpp_actionvoid");
        EXPECT_EQ(sentWithId, c.missing && std::string(c.missing) != "cpp_actionvoid_callback");
        EXPECT_EQ(sentString, c.missing && std::string(c.missing) != "cpp_action_retstring");
        // A call that could not be sent still overwrites "unset" with an empty string.
        EXPECT_EQ(answer, sentString ? "/album/" : "");
        EXPECT_EQ(side.calls().size(), std::size_t(sentVoid + sentWithId + sentString));
        EXPECT_TRUE(pl::LogCapture::contains(c.logLine));
        // Checked inside the loop so that a leaked reference is reported under the case that
        // caused it.
        EXPECT_EQ(side.liveLocalRefs(), 0u);
        if (c.missing) {
            side.setMethodMissing(c.missing, false);
        }
    }
}

TEST_F(InProcessJavaSideTest, UnknownMethodOrSignatureIsMissing) {
    // The method exists, but it returns a string. The lookup includes the return type, so asking
    // for a void version finds nothing.
    EXPECT_FALSE(JavaBridge::callStaticVoid(CLASS, "cpp_action_retstring", 1, ""));
    EXPECT_FALSE(JavaBridge::callStaticVoid("kx/utils/Other", "cpp_actionvoid", 1, ""));
    EXPECT_FALSE(JavaBridge::callStaticVoid(CLASS, nullptr, 1, ""));
    EXPECT_TRUE(side.calls().empty());
    // A valid call straight after three failed ones shows that a failed lookup leaves nothing
    // behind that blocks the next call.
    EXPECT_TRUE(JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 2, "after"));
    EXPECT_EQ(side.calls().size(), 1u);
}

TEST_F(InProcessJavaSideTest, WithoutAJavaVmNothingIsSent) {
    JavaBridge::setJavaVM(nullptr);
    std::string answer = "unset";
    // Without a VM no lookup is possible, yet the output is still emptied and the skipped call is
    // named in the log.
    EXPECT_FALSE(JavaBridge::callStaticString(CLASS, "cpp_action_retstring", 33, "", answer));
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(pl::LogCapture::contains("no Java VM; kx/utils/KXUtils.cpp_action_retstring "
                                         "not called"));
    EXPECT_TRUE(side.calls().empty());
}

TEST_F(InProcessJavaSideTest, AnswersReachTheNativeHandler) {
    side.answer(12, "Y", 3);
    side.answerNull(0, 90);
    // 0xD800 is a high surrogate with no low one after it. The whole text is dropped, including
    // the valid 'a', while the code and type still reach the handler.
    side.answerUtf16(30, std::u16string{u'a', char16_t(0xD800)}, 30);
    side.answer(15, "\xF0\x9F\x98\x80|\xE4\xBD\xA0", 56);
    side.answerUtf16(1, u"\U0001F600", 200);
    const std::vector<Answer> expected = {
        {12, "Y", 3},
        {0, "", 90},
        {30, "", 30},
        {15, "\xF0\x9F\x98\x80|\xE4\xBD\xA0", 56},
        {1, "\xF0\x9F\x98\x80", 200},
    };
    EXPECT_EQ(answers, expected);
    EXPECT_TRUE(pl::LogCapture::contains("a text from the Java side is not well-formed; read as "
                                         "empty"));
}

TEST_F(InProcessJavaSideTest, AnswerWithoutHandlerIsDropped) {
    JavaBridge::setNativeHandler(nullptr);
    side.answer(12, "Y", 3);
    EXPECT_TRUE(answers.empty());
}

TEST_F(InProcessJavaSideTest, HandlerMayCallTheJavaSideAndReplaceItself) {
    // The handler removes itself first and goes on using its text argument, so both the running
    // function and the text must outlive the replacement.
    JavaBridge::setNativeHandler([this](int code, const std::string& text, int) {
        JavaBridge::setNativeHandler(nullptr);
        JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", code, text.c_str());
    });
    side.answer(17, "/tmp/a.png", 200);
    // No handler is left by now, so this answer causes no call and only code 17 is recorded.
    side.answer(18, "ignored", 200);
    const std::vector<JavaCall> expected = {{"cpp_actionvoid", 17, std::nullopt, "/tmp/a.png"}};
    EXPECT_EQ(side.calls(), expected);
}

} // namespace
