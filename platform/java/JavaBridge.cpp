/*
 * Calls static Java methods with an action code and a text, and passes calls from Java on to one
 * native handler. Outgoing calls share `callWithText`: it looks up the method through the VM,
 * makes the Java text, and runs a lambda that fills the arguments, calls, and clears what was
 * thrown. Their result tells whether the call was made, not whether Java completed it. Incoming
 * calls enter at the exported function, which converts the text and hands it to
 * `handleNativeCall`. `setJavaVM` must come before any outgoing call.
 */
#include "platform/java/JavaBridge.h"

#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/java/JavaText.h"

#include <atomic>
#include <vector>

namespace pl {

namespace {
const char* const TAG = "pl.java";

std::atomic<JavaVM*> currentVm{nullptr};
// Unlike the VM pointer this is not atomic, so set and call it on one thread.
JavaBridge::NativeHandler nativeHandler;

// Deletes one local reference when it goes.
class LocalRef {
public:
    // Takes over the reference; null is allowed and releases nothing.
    LocalRef(JNIEnv* env, jobject ref) : env(env), ref(ref) {}
    ~LocalRef() {
        if (ref) {
            env->DeleteLocalRef(ref);
        }
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return ref; }

private:
    JNIEnv* env;
    jobject ref;
};

// True when the call threw; the exception is cleared so the next JNI call is legal.
bool clearThrown(JNIEnv* env, const char* className, const char* methodName) {
    if (!env->ExceptionCheck()) {
        return false;
    }
    env->ExceptionClear();
    logPrint(LOG_WARN, TAG, "Java method %s.%s threw; its result is dropped", className,
             methodName);
    return true;
}

// Finds the method, makes the Java text and hands both to `call`; false when nothing was sent.
template <typename Call>
bool callWithText(const char* className, const char* methodName, const char* signature,
                  const char* text, Call call) {
    // Declared before the text, so it is destroyed after it. When the lookup finds the class but
    // not the method, its destructor still releases the class.
    JavaStaticMethod method;
    if (!JavaBridge::findStaticMethod(method, className, methodName, signature)) {
        return false;
    }
    LocalRef javaText(method.env, JavaBridge::newJavaString(method.env, text));
    if (!javaText.get()) {
        // A failed `NewString` leaves an exception pending that would make the next JNI call
        // illegal.
        method.env->ExceptionClear();
        logPrint(LOG_WARN, TAG, "cannot make the text for %s.%s; not called", className,
                 methodName);
        return false;
    }
    call(method, static_cast<jstring>(javaText.get()));
    return true;
}
} // namespace

// Local references belong to the thread of their `env`, so the object must be destroyed on the
// thread that filled it.
JavaStaticMethod::~JavaStaticMethod() {
    if (env && classRef) {
        env->DeleteLocalRef(classRef);
    }
}

namespace {
// Registered during static initialisation. After the reset, outgoing calls return false and
// incoming ones are dropped until both are set again.
const bool bridgeReset = ProcessReset::add(ProcessReset::PLATFORM, "java bridge", [] {
    JavaBridge::setNativeHandler(nullptr);
    JavaBridge::setJavaVM(nullptr);
});
} // namespace

void JavaBridge::setJavaVM(JavaVM* vm) {
    currentVm.store(vm);
}

JavaVM* JavaBridge::getJavaVM() {
    return currentVm.load();
}

// A thread attached here stays attached: the engine thread lives as long as the process.
JNIEnv* JavaBridge::getEnv() {
    JavaVM* vm = currentVm.load();
    if (!vm) {
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // Only a thread unknown to the VM is attached; any other status than success falls through to
    // the warning.
    if (status == JNI_EDETACHED) {
        status = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    }
    if (status != JNI_OK || !env) {
        logPrint(LOG_WARN, TAG, "cannot attach this thread to the Java VM (%d)", int(status));
        return nullptr;
    }
    return env;
}

// Expects a fresh `out`, since a class reference already in it would be overwritten without being
// released. `out` is untouched until the class is found.
bool JavaBridge::findStaticMethod(JavaStaticMethod& out, const char* className,
                                  const char* methodName, const char* signature) {
    if (!className || !methodName || !signature) {
        logPrint(LOG_WARN, TAG, "static method lookup without a class, name or signature");
        return false;
    }
    JNIEnv* env = getEnv();
    if (!env) {
        logPrint(LOG_WARN, TAG, "no Java VM; %s.%s not called", className, methodName);
        return false;
    }
    jclass classRef = env->FindClass(className);
    if (!classRef) {
        env->ExceptionClear();
        logPrint(LOG_WARN, TAG, "Java class %s not found", className);
        return false;
    }
    // Stored before the method lookup, so that the destructor of `out` releases the class if that
    // lookup fails.
    out.env = env;
    out.classRef = classRef;
    out.method = env->GetStaticMethodID(classRef, methodName, signature);
    if (!out.method) {
        env->ExceptionClear();
        logPrint(LOG_WARN, TAG, "Java method %s.%s%s not found", className, methodName, signature);
        return false;
    }
    return true;
}

// Goes through UTF-16 because JNI's `NewStringUTF` expects modified UTF-8, which encodes
// characters such as emoji differently. Null text counts as empty.
jstring JavaBridge::newJavaString(JNIEnv* env, const char* text) {
    std::u16string units = utf8ToUtf16(text ? text : "");
    // One spare unit so the buffer is never empty.
    std::vector<jchar> buffer(units.begin(), units.end());
    buffer.push_back(0);
    // The length leaves out the spare unit: "ab" makes a buffer of three and a length of 2.
    return env->NewString(buffer.data(), jsize(units.size()));
}

std::string JavaBridge::toNativeString(JNIEnv* env, jstring text) {
    if (!env || !text) {
        return "";
    }
    jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return "";
    }
    // Copied by length, as JNI does not promise a closing 0, and before the release, which ends
    // the right to read `chars`.
    std::u16string units(chars, chars + length);
    env->ReleaseStringChars(text, chars);
    std::optional<std::string> utf8 = utf16ToUtf8(units);
    if (!utf8) {
        logPrint(LOG_WARN, TAG, "a text from the Java side is not well-formed; read as empty");
        return "";
    }
    return *utf8;
}

bool JavaBridge::callStaticVoid(const char* className, const char* methodName, int code,
                                const char* text) {
    return callWithText(className, methodName, VOID_SIGNATURE, text,
                        [&](JavaStaticMethod& method, jstring javaText) {
                            // A `jvalue` carries no type, so the order and the fields used here
                            // must match the signature.
                            jvalue args[2];
                            args[0].i = code;
                            args[1].l = javaText;
                            method.env->CallStaticVoidMethodA(method.classRef, method.method, args);
                            clearThrown(method.env, className, methodName);
                        });
}

bool JavaBridge::callStaticVoidWithId(const char* className, const char* methodName, int code,
                                      int requestId, const char* text) {
    return callWithText(className, methodName, VOID_WITH_ID_SIGNATURE, text,
                        [&](JavaStaticMethod& method, jstring javaText) {
                            jvalue args[3];
                            args[0].i = code;
                            args[1].i = requestId;
                            args[2].l = javaText;
                            method.env->CallStaticVoidMethodA(method.classRef, method.method, args);
                            clearThrown(method.env, className, methodName);
                        });
}

// `answer` is empty with a true result when Java returned null, an empty or malformed text, or
// threw. A false result means that the call was not made.
bool JavaBridge::callStaticString(const char* className, const char* methodName, int code,
                                  const char* text, std::string& answer) {
    answer.clear();
    return callWithText(className, methodName, STRING_SIGNATURE, text,
                        [&](JavaStaticMethod& method, jstring javaText) {
                            jvalue args[2];
                            args[0].i = code;
                            args[1].l = javaText;
                            LocalRef result(method.env, method.env->CallStaticObjectMethodA(
                                                            method.classRef, method.method, args));
                            // The exception is cleared before the text is read, because JNI
                            // forbids string functions while one is pending. `result` is released
                            // either way.
                            if (!clearThrown(method.env, className, methodName)) {
                                answer =
                                    toNativeString(method.env, static_cast<jstring>(result.get()));
                            }
                        });
}

void JavaBridge::setNativeHandler(NativeHandler handler) {
    nativeHandler = std::move(handler);
}

void JavaBridge::handleNativeCall(int code, const std::string& text, int type) {
    // A copy, so a handler may replace itself while it runs.
    NativeHandler handler = nativeHandler;
    // Without a handler the call is dropped silently.
    if (handler) {
        handler(code, text, type);
    }
}

} // namespace pl

// The VM finds this function by name, built from package `kx.utils`, class `KXUtils` and method
// `cppcallback`; renaming any of them breaks the link. `extern "C"` keeps the name unmangled.
extern "C" JNIEXPORT void JNICALL Java_kx_utils_KXUtils_cppcallback(JNIEnv* env, jclass, jint code,
                                                                    jstring text, jint type) {
    pl::JavaBridge::handleNativeCall(code, pl::JavaBridge::toNativeString(env, text), type);
}
