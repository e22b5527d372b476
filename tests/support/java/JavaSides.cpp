/*
 * Gives the bridge tests two interchangeable Java sides behind one interface. The in-process side
 * forwards to a recorder object of the platform. The JVM side calls static methods of the tests'
 * class through JNI and turns that class's text log back into call records. The JVM side hands its
 * VM to the bridge before anything else, because the JNI calls here take their environment from
 * the bridge.
 */
#include "tests/support/java/JavaSides.h"

#include "platform/java/JavaBridge.h"
#include "tests/support/java/TestJvm.h"

#include <sstream>

namespace {

class InProcessSide : public JavaSide {
public:
    InProcessSide() { side.install(); }
    void answer(int code, const std::string& text, int type) override {
        side.answer(code, text, type);
    }
    std::vector<pl::JavaCall> takeCalls() override {
        // Copied before the clear, so a call is handed out once and the next take starts empty.
        std::vector<pl::JavaCall> calls = side.calls();
        side.clearCalls();
        return calls;
    }

private:
    pl::InProcessJavaSide side;
};

// "void CODE POINTS TEXT", "callback ID CODE POINTS TEXT" or "retstring CODE POINTS TEXT".
pl::JavaCall parseJavaLogLine(const std::string& line) {
    std::istringstream in(line);
    std::string shape;
    pl::JavaCall call;
    in >> shape;
    // Only this shape carries an id before the code: "callback 7 12 5 hello" gives request id 7,
    // code 12 and the text "hello".
    if (shape == "callback") {
        int id = 0;
        in >> id;
        call.requestId = id;
    }
    int points = 0;
    in >> call.code >> points;
    // Drops the one space after POINTS. Without this the text would start with it, while skipping
    // all white space would eat spaces that belong to the text.
    in.get();
    std::getline(in, call.text);
    call.method = shape == "void"       ? "cpp_actionvoid"
                  : shape == "callback" ? "cpp_actionvoid_callback"
                                        : "cpp_action_retstring";
    return call;
}

class RealJvmSide : public JavaSide {
public:
    explicit RealJvmSide(JavaVM* vm) {
        pl::JavaBridge::setJavaVM(vm);
        // The JVM and its class outlive this object, so calls logged by an earlier test are thrown
        // away here. The VM must already be set, as the log is read through the bridge.
        takeCalls();
    }
    ~RealJvmSide() override { pl::JavaBridge::setJavaVM(nullptr); }

    void answer(int code, const std::string& text, int type) override {
        JNIEnv* env = pl::JavaBridge::getEnv();
        jclass utils = env->FindClass(TestJvm::className());
        jmethodID entry = env->GetStaticMethodID(utils, "cppcallback", "(ILjava/lang/String;I)V");
        jstring javaText = pl::JavaBridge::newJavaString(env, text.c_str());
        env->CallStaticVoidMethod(utils, entry, code, javaText, type);
        env->DeleteLocalRef(javaText);
        env->DeleteLocalRef(utils);
    }

    std::vector<pl::JavaCall> takeCalls() override {
        std::istringstream lines(takeJavaCallLog());
        std::vector<pl::JavaCall> calls;
        for (std::string line; std::getline(lines, line);) {
            calls.push_back(parseJavaLogLine(line));
        }
        return calls;
    }
};

} // namespace

std::unique_ptr<JavaSide> makeJavaSide(JavaSideKind kind, std::string& skip) {
    if (kind == JavaSideKind::InProcess) {
        return std::make_unique<InProcessSide>();
    }
    JavaVM* vm = TestJvm::shared(skip);
    // A null VM comes with its reason already written to `skip` by TestJvm.
    return vm ? std::make_unique<RealJvmSide>(vm) : nullptr;
}

std::string javaSideName(JavaSideKind kind) {
    return kind == JavaSideKind::InProcess ? "InProcess" : "RealJvm";
}

std::string takeJavaCallLog() {
    JNIEnv* env = pl::JavaBridge::getEnv();
    jclass utils = env->FindClass(TestJvm::className());
    jmethodID take = env->GetStaticMethodID(utils, "takeCalls", "()Ljava/lang/String;");
    auto log = static_cast<jstring>(env->CallStaticObjectMethod(utils, take));
    std::string text = pl::JavaBridge::toNativeString(env, log);
    env->DeleteLocalRef(log);
    env->DeleteLocalRef(utils);
    return text;
}
