#pragma once

#include <jni.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pl {

// One call that reached the Java side.
struct JavaCall {
    std::string method;
    int code = 0;
    std::optional<int> requestId;
    std::string text;

    bool operator==(const JavaCall& other) const {
        return method == other.method && code == other.code && requestId == other.requestId &&
               text == other.text;
    }
};

// A Java side inside the process, for the host and the tests: it implements JNI's function
// tables (the part the bridge uses) over its own class "kx/utils/KXUtils" with the three static
// methods "cpp_actionvoid", "cpp_actionvoid_callback" and "cpp_action_retstring". It records
// every call in order, answers "cpp_action_retstring" per action code (an empty text when no
// answer is set), can play a missing class or method, and sends answers into the native entry
// as the app's Java side does. It also counts misuse of the JNI rules it can see: local
// references never released or released twice, texts not given back, calls made while an
// exception is pending. Engine thread only.
class InProcessJavaSide {
public:
    static constexpr const char* CLASS_NAME = "kx/utils/KXUtils";

    InProcessJavaSide();
    // Detaches the bridge when this side is still the one installed.
    ~InProcessJavaSide();
    InProcessJavaSide(const InProcessJavaSide&) = delete;
    InProcessJavaSide& operator=(const InProcessJavaSide&) = delete;

    // Makes this side the bridge's Java VM.
    void install();

    const std::vector<JavaCall>& calls() const { return recorded; }
    void clearCalls() { recorded.clear(); }

    // Answers of "cpp_action_retstring" for one action code: a text, null, or one made from the
    // text sent.
    void setAnswer(int code, const std::string& answer);
    void setNullAnswer(int code);
    using AnswerFunction = std::function<std::optional<std::string>(const std::string& text)>;
    void setAnswerFunction(int code, AnswerFunction answer);
    void clearAnswers() { answers.clear(); }

    void setClassMissing(bool missing) { classMissing = missing; }
    void setMethodMissing(const std::string& method, bool missing);

    // Calls Java_kx_utils_KXUtils_cppcallback as the app's Java side does. The UTF-16 form can
    // carry what UTF-8 cannot (an unpaired surrogate).
    void answer(int code, const std::string& text, int type);
    void answerUtf16(int code, const std::u16string& text, int type);
    void answerNull(int code, int type);

    // Local references alive now (texts and classes that JNI's caller must release).
    std::size_t liveLocalRefs() const { return strings.size() + classes.size(); }
    // Broken JNI rules seen so far.
    int faults() const { return faultCount; }
    // No reference alive, no text lent out, no rule broken.
    bool isBalanced() const;

private:
    struct Method;
    struct JavaClass;
    struct JavaString;

    static const Method* methodTable();
    static constexpr std::size_t METHOD_COUNT = 3;
    static InProcessJavaSide& of(JNIEnv* env);
    static InProcessJavaSide& of(JavaVM* vm);
    static void fillTables(JNINativeInterface_& functions, JNIInvokeInterface_& invoke);

    // JNI's functions, as far as the bridge uses them.
    static jint getEnv(JavaVM* vm, void** env, jint version);
    static jint attachCurrentThread(JavaVM* vm, void** env, void* args);
    static jint detachCurrentThread(JavaVM* vm);
    static jclass findClass(JNIEnv* env, const char* name);
    static jmethodID getStaticMethodID(JNIEnv* env, jclass classRef, const char* name,
                                       const char* signature);
    static jboolean exceptionCheck(JNIEnv* env);
    static void exceptionClear(JNIEnv* env);
    static jstring newString(JNIEnv* env, const jchar* units, jsize length);
    static jsize getStringLength(JNIEnv* env, jstring text);
    static const jchar* getStringChars(JNIEnv* env, jstring text, jboolean* isCopy);
    static void releaseStringChars(JNIEnv* env, jstring text, const jchar* chars);
    static void callStaticVoidMethodA(JNIEnv* env, jclass classRef, jmethodID method,
                                      const jvalue* args);
    static jobject callStaticObjectMethodA(JNIEnv* env, jclass classRef, jmethodID method,
                                           const jvalue* args);
    static void deleteLocalRef(JNIEnv* env, jobject ref);

    bool checkNoPendingException();
    void fault();
    jstring makeString(const std::u16string& units);
    const JavaString* findString(jobject ref);
    std::string textOf(jobject ref);
    const Method* findMethod(jclass classRef, jmethodID method);
    void record(const Method& method, const jvalue* args);
    jobject answerFor(int code, const std::string& text);
    void sendToNativeEntry(int code, jstring text, int type);

    JNINativeInterface_ functions{};
    JNIInvokeInterface_ invoke{};
    JNIEnv jniEnv{};
    JavaVM vm{};

    std::vector<JavaCall> recorded;
    std::map<int, AnswerFunction> answers;
    bool classMissing = false;
    std::set<std::string> missingMethods;
    bool exceptionPending = false;
    int faultCount = 0;
    int lentTexts = 0;
    std::map<jobject, std::unique_ptr<JavaString>> strings;
    std::map<jobject, std::unique_ptr<JavaClass>> classes;
};

} // namespace pl
