#include "tests/framework/utils/KXUtilsJavaSides.h"

#include "framework/utils/KXUtils.h"
#include "platform/base/Value.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/java/JavaBridge.h"

#include <dlfcn.h>

#include <cstdlib>
#include <sstream>

namespace {

const char* const CLASS = "kx/utils/KXUtils";

class InProcessSide : public JavaSide {
public:
    InProcessSide() { side.install(); }
    void answer(int code, const std::string& text, int type) override {
        side.answer(code, text, type);
    }
    std::vector<pl::JavaCall> takeCalls() override {
        std::vector<pl::JavaCall> calls = side.calls();
        side.clearCalls();
        return calls;
    }

private:
    pl::InProcessJavaSide side;
};

// Starts OpenJDK with the test's class on the class path and binds its native method to the
// entry, found by its unmangled name among the program's own symbols.
JavaVM* startJvm(std::string& error) {
    void* library = ::dlopen(PL_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    auto create = library ? reinterpret_cast<jint (*)(JavaVM**, void**, void*)>(
                                ::dlsym(library, "JNI_CreateJavaVM"))
                          : nullptr;
    void* entry = ::dlsym(RTLD_DEFAULT, "Java_kx_utils_KXUtils_cppcallback");
    if (!create || !entry) {
        error = "the JVM library or the native entry cannot be found";
        return nullptr;
    }
    std::string classPath = std::string("-Djava.class.path=") + PL_JAVA_CLASS_DIR;
    JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr},
                              {const_cast<char*>("-Xmx64m"), nullptr}};
    JavaVMInitArgs args{JNI_VERSION_10, jint(std::size(options)), options, JNI_FALSE};
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        error = "the JVM does not start";
        return nullptr;
    }
    jclass utils = env->FindClass(CLASS);
    JNINativeMethod native{const_cast<char*>("cppcallback"),
                           const_cast<char*>("(ILjava/lang/String;I)V"), entry};
    if (!utils || env->RegisterNatives(utils, &native, 1) != JNI_OK) {
        error = "the test's Java class cannot be bound";
        return nullptr;
    }
    env->DeleteLocalRef(utils);
    return vm;
}

// One JVM per process, never destroyed.
JavaVM* theJvm(std::string& error) {
    static std::string startError;
    static JavaVM* vm = startJvm(startError);
    error = startError;
    return vm;
}

// "void CODE POINTS TEXT", "callback ID CODE POINTS TEXT" or "retstring CODE POINTS TEXT".
pl::JavaCall parseJavaLogLine(const std::string& line) {
    std::istringstream in(line);
    std::string shape;
    pl::JavaCall call;
    in >> shape;
    if (shape == "callback") {
        int id = 0;
        in >> id;
        call.requestId = id;
    }
    int points = 0;
    in >> call.code >> points;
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
        takeCalls();
    }
    ~RealJvmSide() override { pl::JavaBridge::setJavaVM(nullptr); }

    void answer(int code, const std::string& text, int type) override {
        JNIEnv* env = pl::JavaBridge::getEnv();
        jclass utils = env->FindClass(CLASS);
        jmethodID entry = env->GetStaticMethodID(utils, "cppcallback", "(ILjava/lang/String;I)V");
        jstring javaText = pl::JavaBridge::newJavaString(env, text.c_str());
        env->CallStaticVoidMethod(utils, entry, code, javaText, type);
        env->DeleteLocalRef(javaText);
        env->DeleteLocalRef(utils);
    }

    std::vector<pl::JavaCall> takeCalls() override {
        JNIEnv* env = pl::JavaBridge::getEnv();
        jclass utils = env->FindClass(CLASS);
        jmethodID take = env->GetStaticMethodID(utils, "takeCalls", "()Ljava/lang/String;");
        auto log = static_cast<jstring>(env->CallStaticObjectMethod(utils, take));
        std::istringstream lines(pl::JavaBridge::toNativeString(env, log));
        env->DeleteLocalRef(log);
        env->DeleteLocalRef(utils);
        std::vector<pl::JavaCall> calls;
        for (std::string line; std::getline(lines, line);) {
            calls.push_back(parseJavaLogLine(line));
        }
        return calls;
    }
};

std::string describe(void* userData, const std::string& name) {
    if (!userData) {
        return "";
    }
    if (name == "ovMoreGameEvent") {
        return static_cast<const char*>(userData);
    }
    return static_cast<pl::Value*>(userData)->asString();
}

} // namespace

std::unique_ptr<JavaSide> makeJavaSide(JavaSideKind kind, std::string& skip) {
    if (kind == JavaSideKind::InProcess) {
        return std::make_unique<InProcessSide>();
    }
#ifdef PL_JAVA_UNDER_SANITIZER
    constexpr bool underSanitizer = true;
#else
    constexpr bool underSanitizer = false;
#endif
    if (underSanitizer) {
        skip = "the JVM's threads and signal handlers break LeakSanitizer's check at exit";
        return nullptr;
    }
    JavaVM* vm = theJvm(skip);
    return vm ? std::make_unique<RealJvmSide>(vm) : nullptr;
}

std::string javaSideName(JavaSideKind kind) {
    return kind == JavaSideKind::InProcess ? "InProcess" : "RealJvm";
}

void KXUtilsFixture::SetUp() {
    PlatformFixture::SetUp();
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    pl::FileUtils::getInstance().setAssetRoot(GAME_FIXTURES_DIR);
    java = std::make_unique<pl::InProcessJavaSide>();
    java->install();
    KXUtils::resetServicesForTests();
}

void KXUtilsFixture::listenTo(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        pl::Director::getInstance().getEventDispatcher()->addCustomEventListener(
            name, [this, name](pl::EventCustom* event) {
                heard.push_back(name + " " + describe(event->getUserData(), name));
            });
    }
}
