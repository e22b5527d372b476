#include "platform/java/JavaBridge.h"
#include "tests/support/java/TestJvm.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

// This program links libgame and nothing else of the game, so every engine object it reaches is
// the library's own.

namespace {

struct Answer {
    int code;
    std::string text;
    int type;
    bool operator==(const Answer& other) const {
        return std::tie(code, text, type) == std::tie(other.code, other.text, other.type);
    }
};

std::string realPath(const std::string& path) {
    std::error_code error;
    return std::filesystem::canonical(path, error).string();
}

// Calls the test class's static method that takes one text.
bool callJava(JNIEnv* env, const char* method, const std::string& text) {
    jclass utils = env->FindClass(TestJvm::className());
    if (!utils) {
        env->ExceptionDescribe();
        return false;
    }
    jmethodID id = env->GetStaticMethodID(utils, method, "(Ljava/lang/String;)V");
    jstring argument = env->NewStringUTF(text.c_str());
    env->CallStaticVoidMethod(utils, id, argument);
    bool thrown = env->ExceptionCheck();
    if (thrown) {
        env->ExceptionDescribe();
    }
    env->DeleteLocalRef(argument);
    env->DeleteLocalRef(utils);
    return !thrown;
}

} // namespace

TEST(Libgame, ExportsTheGluesEntriesUnmangled) {
    void* library = ::dlopen(GAME_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const char* name :
         {"createApplication", "Java_kx_utils_KXUtils_cppcallback", "JNI_OnLoad"}) {
        SCOPED_TRACE(name);
        void* entry = ::dlsym(library, name);
        ASSERT_NE(entry, nullptr);
        Dl_info info{};
        ASSERT_NE(::dladdr(entry, &info), 0);
        EXPECT_EQ(realPath(info.dli_fname), realPath(GAME_LIBRARY_PATH));
    }
    ::dlclose(library);
}

TEST(Libgame, TheJvmLoadsItAndJavaCallsItsNativeEntry) {
    std::string error;
    if (!TestJvm::runsHere(error)) {
        GTEST_SKIP() << error;
    }
    // Nothing bound: the class's native method is found in whatever library the class loads.
    JavaVM* vm = TestJvm::shared(error, TestJvm::NativeEntry::FoundByJava);
    ASSERT_NE(vm, nullptr) << error;
    JNIEnv* env = nullptr;
    ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);
    pl::JavaBridge::setJavaVM(nullptr);

    // Loading runs the library's JNI_OnLoad, which hands the VM to the bridge.
    ASSERT_TRUE(callJava(env, "loadLibrary", GAME_LIBRARY_PATH));
    EXPECT_EQ(pl::JavaBridge::getJavaVM(), vm);

    std::vector<Answer> answers;
    pl::JavaBridge::setNativeHandler([&](int code, const std::string& text, int type) {
        answers.push_back({code, text, type});
    });
    // The bridge calls Java through that VM; Java answers three times through the native
    // method, which the JVM finds in the library by its name.
    EXPECT_TRUE(pl::JavaBridge::callStaticVoid(TestJvm::className(), "cpp_actionvoid", 9000, ""));
    pl::JavaBridge::setNativeHandler(nullptr);
    pl::JavaBridge::setJavaVM(nullptr);

    const std::vector<Answer> expected = {
        {1, "", 200},
        {2, "", 200},
        {3, "\xF0\x9F\x98\x80 \xE4\xBD\xA0\xE5\xA5\xBD", 200},
    };
    EXPECT_EQ(answers, expected);
}
