#include "platform/base/Log.h"
#include "platform/java/JavaBridge.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <thread>
#include <tuple>

namespace {

using pl::JavaBridge;

const char* const CLASS = "kx/utils/KXUtils";

struct Answer {
    int code;
    std::string text;
    int type;
    bool operator==(const Answer& other) const {
        return std::tie(code, text, type) == std::tie(other.code, other.text, other.type);
    }
};

// Starts OpenJDK with the test's own class on the class path, and binds the class's native
// method to the entry found by its unmangled name among the program's symbols.
JavaVM* createJvm(std::string& error) {
    void* library = ::dlopen(PL_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        error = ::dlerror();
        return nullptr;
    }
    using CreateJavaVm = jint (*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<CreateJavaVm>(::dlsym(library, "JNI_CreateJavaVM"));
    void* entry = ::dlsym(RTLD_DEFAULT, "Java_kx_utils_KXUtils_cppcallback");
    if (!create || !entry) {
        error = "JNI_CreateJavaVM or the native entry is not exported";
        return nullptr;
    }
    std::string classPath = std::string("-Djava.class.path=") + PL_JAVA_CLASS_DIR;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = jint(std::size(options));
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        error = "JNI_CreateJavaVM failed";
        return nullptr;
    }
    jclass utils = env->FindClass(CLASS);
    JNINativeMethod native{const_cast<char*>("cppcallback"),
                           const_cast<char*>("(ILjava/lang/String;I)V"), entry};
    if (!utils || env->RegisterNatives(utils, &native, 1) != JNI_OK) {
        env->ExceptionDescribe();
        error = "the test's class kx/utils/KXUtils cannot be loaded or bound";
        return nullptr;
    }
    env->DeleteLocalRef(utils);
    return vm;
}

// JNI allows one VM per process, and it is never destroyed.
JavaVM* sharedJvm(std::string& error) {
    static std::string startError;
    static JavaVM* vm = createJvm(startError);
    error = startError;
    return vm;
}

class RealJvmTest : public testing::Test {
protected:
    void SetUp() override {
#ifdef PL_JAVA_UNDER_SANITIZER
        GTEST_SKIP() << "the JVM's threads and signal handlers break LeakSanitizer's check at "
                        "exit; the build without sanitizers runs this test";
#endif
        std::string error;
        JavaVM* vm = sharedJvm(error);
        ASSERT_NE(vm, nullptr) << error;
        JavaBridge::setJavaVM(vm);
        JavaBridge::setNativeHandler([this](int code, const std::string& text, int type) {
            answers.push_back({code, text, type});
        });
        pl::LogCapture::start();
        takeJavaLog();
    }
    void TearDown() override {
        pl::LogCapture::stop();
        JavaBridge::setNativeHandler(nullptr);
        JavaBridge::setJavaVM(nullptr);
    }

    // What the Java side logged since the last take, through plain JNI.
    std::string takeJavaLog() {
        JNIEnv* env = JavaBridge::getEnv();
        jclass utils = env->FindClass(CLASS);
        jmethodID take = env->GetStaticMethodID(utils, "takeCalls", "()Ljava/lang/String;");
        auto log = static_cast<jstring>(env->CallStaticObjectMethod(utils, take));
        EXPECT_FALSE(env->ExceptionCheck());
        std::string text = JavaBridge::toNativeString(env, log);
        env->DeleteLocalRef(log);
        env->DeleteLocalRef(utils);
        return text;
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
    EXPECT_TRUE(JavaBridge::callStaticString(CLASS, "cpp_action_retstring", 9001, "", answer));
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 9002, ""));
    EXPECT_TRUE(pl::LogCapture::contains(
        "Java method kx/utils/KXUtils.cpp_actionvoid threw; its result is dropped"));
    EXPECT_TRUE(JavaBridge::callStaticString(CLASS, "cpp_action_retstring", 33, "x", answer));
    EXPECT_EQ(answer, "echo:x");
}

TEST_F(RealJvmTest, MissingClassOrMethodSendsNothing) {
    std::string answer = "unset";
    EXPECT_FALSE(JavaBridge::callStaticVoid("kx/utils/Missing", "cpp_actionvoid", 1, ""));
    EXPECT_FALSE(JavaBridge::callStaticVoid(CLASS, "cpp_no_such_action", 1, ""));
    EXPECT_FALSE(JavaBridge::callStaticString(CLASS, "cpp_actionvoid", 1, "", answer));
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(pl::LogCapture::contains("Java class kx/utils/Missing not found"));
    EXPECT_TRUE(pl::LogCapture::contains(
        "Java method kx/utils/KXUtils.cpp_no_such_action(ILjava/lang/String;)V not found"));
    EXPECT_EQ(takeJavaLog(), "");
    EXPECT_TRUE(JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 2, "after"));
    EXPECT_EQ(takeJavaLog(), "void 2 5 after\n");
}

TEST_F(RealJvmTest, AnotherThreadIsAttachedForItsCall) {
    bool sent = false;
    std::thread worker([&sent] {
        sent = JavaBridge::callStaticVoid(CLASS, "cpp_actionvoid", 46, "worker");
        JavaBridge::getJavaVM()->DetachCurrentThread();
    });
    worker.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(takeJavaLog(), "void 46 6 worker\n");
}

} // namespace
