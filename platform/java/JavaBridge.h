#pragma once

#include <jni.h>

#include <functional>
#include <string>

namespace pl {

// A static Java method found by class, name and signature. It holds the local reference to the
// class and releases it when it goes.
class JavaStaticMethod {
public:
    JavaStaticMethod() = default;
    ~JavaStaticMethod();
    JavaStaticMethod(const JavaStaticMethod&) = delete;
    JavaStaticMethod& operator=(const JavaStaticMethod&) = delete;

    JNIEnv* env = nullptr;
    jclass classRef = nullptr;
    jmethodID method = nullptr;
};

// The road to the app's Java side, in JNI's terms: it finds static methods anew for each call
// (attaching the calling thread to the VM), converts texts, makes the call and releases every
// local reference it made. When the VM, the class or the method is missing nothing is sent and
// the failure is logged under "pl.java".
//
// The VM is the real one (Android, or a JVM started through the invocation API) or an in-process
// Java side (pl::InProcessJavaSide) that speaks the same function tables. Calls are made on the
// calling thread; the engine makes them from its own thread only.
class JavaBridge {
public:
    // Signatures of the three call shapes.
    static constexpr const char* VOID_SIGNATURE = "(ILjava/lang/String;)V";
    static constexpr const char* VOID_WITH_ID_SIGNATURE = "(IILjava/lang/String;)V";
    static constexpr const char* STRING_SIGNATURE = "(ILjava/lang/String;)Ljava/lang/String;";

    // The VM is not owned; null detaches the bridge from any Java side.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment, attaching the thread first when needed; null without a
    // VM or when attaching fails.
    static JNIEnv* getEnv();

    // False (a pending Java exception cleared, a log line) when the class or the method is
    // missing.
    static bool findStaticMethod(JavaStaticMethod& out, const char* className,
                                 const char* methodName, const char* signature);

    // A new local reference to a Java copy of a UTF-8 text (null reads as empty; malformed
    // bytes become U+FFFD). The caller releases it.
    static jstring newJavaString(JNIEnv* env, const char* text);
    // The Java text as UTF-8; "" for a null reference or a text that is not well-formed UTF-16.
    static std::string toNativeString(JNIEnv* env, jstring text);

    // The three call shapes on static methods (int code, text); false when nothing was sent.
    static bool callStaticVoid(const char* className, const char* methodName, int code,
                               const char* text);
    static bool callStaticVoidWithId(const char* className, const char* methodName, int code,
                                     int requestId, const char* text);
    // The answer is "" when the call was not sent, threw, or returned null.
    static bool callStaticString(const char* className, const char* methodName, int code,
                                 const char* text, std::string& answer);

    // Receives what the Java side sends into Java_kx_utils_KXUtils_cppcallback. Engine thread.
    using NativeHandler = std::function<void(int code, const std::string& text, int type)>;
    static void setNativeHandler(NativeHandler handler);
    static void handleNativeCall(int code, const std::string& text, int type);
};

} // namespace pl

// The native entry of class "kx/utils/KXUtils" ("cppcallback", "(ILjava/lang/String;I)V"). The
// Java side must call it on the engine thread; it forwards to the bridge's native handler.
extern "C" JNIEXPORT void JNICALL Java_kx_utils_KXUtils_cppcallback(JNIEnv* env, jclass classRef,
                                                                    jint code, jstring text,
                                                                    jint type);
