/*
 * Plays the Java VM for the bridge by filling JNI's function tables with static functions that
 * find their object through `reserved0`. A call passes through `findClass`, `getStaticMethodID`
 * and `newString`, then one of the two call functions, which check the method, record the call
 * and, for the string method, make an answer. The references handed out live in `strings` and
 * `classes` until `deleteLocalRef` erases them. A failed lookup leaves an exception pending, as in
 * JNI, and further lookups and calls count as faults until it is cleared. Traffic the other way
 * starts in `sendToNativeEntry`.
 */
#include "platform/java/InProcessJavaSide.h"

#include "platform/java/JavaBridge.h"
#include "platform/java/JavaText.h"

#include <cstring>

namespace pl {

// One row of the method table. Its address doubles as the `jmethodID` given to the caller.
struct InProcessJavaSide::Method {
    const char* name;
    const char* signature;
    // Moves the text argument from `args[1]` to `args[2]`, behind the id.
    bool hasRequestId;
    bool returnsString;
};

// Carries no data: its address is the reference. Each lookup makes a new one, so every unreleased
// class reference shows up in the count.
struct InProcessJavaSide::JavaClass : _jclass {};

// The units end with a 0 that is not part of the text, so even an empty text lends a pointer.
struct InProcessJavaSide::JavaString : _jstring {
    std::vector<jchar> units;
    // Cannot wrap below zero, because `makeString` puts the closing 0 into every object it makes.
    std::size_t length() const { return units.size() - 1; }
    std::u16string text() const { return std::u16string(units.begin(), units.end() - 1); }
};

// The table is static, so a row's address stays the same for all instances and can be compared in
// `findMethod`.
const InProcessJavaSide::Method* InProcessJavaSide::methodTable() {
    static const Method table[METHOD_COUNT] = {
        {"cpp_actionvoid", JavaBridge::VOID_SIGNATURE, false, false},
        {"cpp_actionvoid_callback", JavaBridge::VOID_WITH_ID_SIGNATURE, true, false},
        {"cpp_action_retstring", JavaBridge::STRING_SIGNATURE, false, true},
    };
    return table;
}

InProcessJavaSide::InProcessJavaSide() {
    fillTables(functions, invoke);
    // These back pointers are how `of` gets from an `env` or `vm` to this object. They and the
    // table pointers below refer to the object itself, so it must stay at its address while
    // installed.
    functions.reserved0 = this;
    invoke.reserved0 = this;
    jniEnv.functions = &functions;
    vm.functions = &invoke;
}

InProcessJavaSide::~InProcessJavaSide() {
    if (JavaBridge::getJavaVM() == &vm) {
        JavaBridge::setJavaVM(nullptr);
    }
}

void InProcessJavaSide::install() {
    JavaBridge::setJavaVM(&vm);
}

// Entries not set here stay null from the members' initialisers. A bridge that begins to use
// another JNI function needs its entry added here first.
void InProcessJavaSide::fillTables(JNINativeInterface_& functions, JNIInvokeInterface_& invoke) {
    invoke.GetEnv = &getEnv;
    invoke.AttachCurrentThread = &attachCurrentThread;
    invoke.AttachCurrentThreadAsDaemon = &attachCurrentThread;
    invoke.DetachCurrentThread = &detachCurrentThread;
    functions.FindClass = &findClass;
    functions.GetStaticMethodID = &getStaticMethodID;
    functions.ExceptionCheck = &exceptionCheck;
    functions.ExceptionClear = &exceptionClear;
    functions.NewString = &newString;
    functions.GetStringLength = &getStringLength;
    functions.GetStringChars = &getStringChars;
    functions.ReleaseStringChars = &releaseStringChars;
    functions.CallStaticVoidMethodA = &callStaticVoidMethodA;
    functions.CallStaticObjectMethodA = &callStaticObjectMethodA;
    functions.DeleteLocalRef = &deleteLocalRef;
}

InProcessJavaSide& InProcessJavaSide::of(JNIEnv* env) {
    return *static_cast<InProcessJavaSide*>(env->functions->reserved0);
}

InProcessJavaSide& InProcessJavaSide::of(JavaVM* vm) {
    return *static_cast<InProcessJavaSide*>(vm->functions->reserved0);
}

void InProcessJavaSide::setAnswer(int code, const std::string& answer) {
    answers[code] = [answer](const std::string&) { return std::optional<std::string>(answer); };
}

// An empty optional becomes a null reference in `answerFor`, unlike a code without an answer,
// which gives an empty text.
void InProcessJavaSide::setNullAnswer(int code) {
    answers[code] = [](const std::string&) { return std::optional<std::string>(); };
}

void InProcessJavaSide::setAnswerFunction(int code, AnswerFunction answer) {
    answers[code] = std::move(answer);
}

// Only `getStaticMethodID` looks at this set; an id handed out earlier keeps working.
void InProcessJavaSide::setMethodMissing(const std::string& method, bool missing) {
    if (missing) {
        missingMethods.insert(method);
    } else {
        missingMethods.erase(method);
    }
}

void InProcessJavaSide::answer(int code, const std::string& text, int type) {
    answerUtf16(code, utf8ToUtf16(text), type);
}

// The reference is released here after the native entry returns. An entry that released it too
// would cause a fault.
void InProcessJavaSide::answerUtf16(int code, const std::u16string& text, int type) {
    jstring javaText = makeString(text);
    sendToNativeEntry(code, javaText, type);
    deleteLocalRef(&jniEnv, javaText);
}

void InProcessJavaSide::answerNull(int code, int type) {
    sendToNativeEntry(code, nullptr, type);
}

void InProcessJavaSide::sendToNativeEntry(int code, jstring text, int type) {
    auto javaClass = std::make_unique<JavaClass>();
    // The raw reference is taken before the move, since the map needs it as key while the object
    // goes in as value.
    jclass classRef = javaClass.get();
    classes.emplace(classRef, std::move(javaClass));
    Java_kx_utils_KXUtils_cppcallback(&jniEnv, classRef, code, text, type);
    deleteLocalRef(&jniEnv, classRef);
}

bool InProcessJavaSide::isBalanced() const {
    return liveLocalRefs() == 0 && lentTexts == 0 && faultCount == 0;
}

void InProcessJavaSide::fault() {
    ++faultCount;
}

// Guards the functions JNI forbids while an exception is pending. `exceptionCheck`,
// `exceptionClear`, `releaseStringChars` and `deleteLocalRef` skip it, because cleanup is allowed
// then.
bool InProcessJavaSide::checkNoPendingException() {
    if (exceptionPending) {
        fault();
        return false;
    }
    return true;
}

// Makes a live local reference that counts until `deleteLocalRef`. The text "ab" is stored as
// three units, and its length reads as 2.
jstring InProcessJavaSide::makeString(const std::u16string& units) {
    auto javaString = std::make_unique<JavaString>();
    javaString->units.assign(units.begin(), units.end());
    javaString->units.push_back(0);
    jstring ref = javaString.get();
    strings.emplace(ref, std::move(javaString));
    return ref;
}

// A reference that is null, already released or not a text is a fault. Only the map is searched;
// the reference itself is never followed.
const InProcessJavaSide::JavaString* InProcessJavaSide::findString(jobject ref) {
    auto entry = strings.find(ref);
    if (entry == strings.end()) {
        fault();
        return nullptr;
    }
    return entry->second.get();
}

// Null is a legal argument and reads as empty without a fault. Text that is not well-formed UTF-16
// also reads as empty.
std::string InProcessJavaSide::textOf(jobject ref) {
    const JavaString* text = ref ? findString(ref) : nullptr;
    if (!text) {
        return "";
    }
    return utf16ToUtf8(text->text()).value_or("");
}

// Compares addresses and never follows the id, so a wild one is only a fault. The class reference
// must still be alive, so a call made after releasing it fails too.
const InProcessJavaSide::Method* InProcessJavaSide::findMethod(jclass classRef, jmethodID method) {
    const Method* known = methodTable();
    for (std::size_t i = 0; i < METHOD_COUNT; ++i) {
        if (reinterpret_cast<jmethodID>(const_cast<Method*>(&known[i])) == method &&
            classes.count(classRef)) {
            return &known[i];
        }
    }
    fault();
    return nullptr;
}

void InProcessJavaSide::record(const Method& method, const jvalue* args) {
    JavaCall call;
    call.method = method.name;
    call.code = args[0].i;
    if (method.hasRequestId) {
        call.requestId = args[1].i;
    }
    // With a request id the arguments are code, id, text; without one they are code, text.
    call.text = textOf(args[method.hasRequestId ? 2 : 1].l);
    recorded.push_back(std::move(call));
}

jobject InProcessJavaSide::answerFor(int code, const std::string& text) {
    auto entry = answers.find(code);
    // An answer function gets the text sent and is run at each call.
    std::optional<std::string> answer = entry == answers.end() ? "" : entry->second(text);
    return answer ? makeString(utf8ToUtf16(*answer)) : nullptr;
}

// Reports any thread as attached, whatever version is asked for, so the bridge does not need to
// attach.
jint InProcessJavaSide::getEnv(JavaVM* vm, void** env, jint) {
    *env = &of(vm).jniEnv;
    return JNI_OK;
}

jint InProcessJavaSide::attachCurrentThread(JavaVM* vm, void** env, void*) {
    *env = &of(vm).jniEnv;
    return JNI_OK;
}

jint InProcessJavaSide::detachCurrentThread(JavaVM*) {
    return JNI_OK;
}

jclass InProcessJavaSide::findClass(JNIEnv* env, const char* name) {
    InProcessJavaSide& side = of(env);
    if (!side.checkNoPendingException()) {
        return nullptr;
    }
    // An unknown name is not a fault but a pending exception with a null result, which the caller
    // must clear before its next lookup.
    if (side.classMissing || !name || std::strcmp(name, CLASS_NAME) != 0) {
        side.exceptionPending = true;
        return nullptr;
    }
    auto javaClass = std::make_unique<JavaClass>();
    jclass ref = javaClass.get();
    side.classes.emplace(ref, std::move(javaClass));
    return ref;
}

jmethodID InProcessJavaSide::getStaticMethodID(JNIEnv* env, jclass classRef, const char* name,
                                               const char* signature) {
    InProcessJavaSide& side = of(env);
    if (!side.checkNoPendingException()) {
        return nullptr;
    }
    if (!side.classes.count(classRef)) {
        side.fault();
        return nullptr;
    }
    const Method* known = methodTable();
    for (std::size_t i = 0; i < METHOD_COUNT; ++i) {
        // Name and signature must both match, so a known name with a wrong signature counts as not
        // found. The id is no reference and needs no release.
        if (std::strcmp(known[i].name, name) == 0 &&
            std::strcmp(known[i].signature, signature) == 0 &&
            !side.missingMethods.count(known[i].name)) {
            return reinterpret_cast<jmethodID>(const_cast<Method*>(&known[i]));
        }
    }
    side.exceptionPending = true;
    return nullptr;
}

jboolean InProcessJavaSide::exceptionCheck(JNIEnv* env) {
    return of(env).exceptionPending ? JNI_TRUE : JNI_FALSE;
}

void InProcessJavaSide::exceptionClear(JNIEnv* env) {
    of(env).exceptionPending = false;
}

jstring InProcessJavaSide::newString(JNIEnv* env, const jchar* units, jsize length) {
    InProcessJavaSide& side = of(env);
    if (!side.checkNoPendingException()) {
        return nullptr;
    }
    // A null pointer is accepted with length 0, as no unit is read then.
    if (length < 0 || (length > 0 && !units)) {
        side.fault();
        return nullptr;
    }
    return side.makeString(std::u16string(units, units + length));
}

jsize InProcessJavaSide::getStringLength(JNIEnv* env, jstring text) {
    InProcessJavaSide& side = of(env);
    const JavaString* found = side.checkNoPendingException() ? side.findString(text) : nullptr;
    return found ? jsize(found->length()) : 0;
}

// Lends the stored units themselves, not a copy, so the pointer dies with the reference. Each loan
// must be given back through `releaseStringChars`.
const jchar* InProcessJavaSide::getStringChars(JNIEnv* env, jstring text, jboolean* isCopy) {
    InProcessJavaSide& side = of(env);
    const JavaString* found = side.checkNoPendingException() ? side.findString(text) : nullptr;
    if (!found) {
        return nullptr;
    }
    if (isCopy) {
        *isCopy = JNI_FALSE;
    }
    ++side.lentTexts;
    return found->units.data();
}

// Give the units back before deleting the reference: afterwards the text is no longer found, and
// `lentTexts` stays raised.
void InProcessJavaSide::releaseStringChars(JNIEnv* env, jstring text, const jchar* chars) {
    InProcessJavaSide& side = of(env);
    const JavaString* found = side.findString(text);
    if (!found || found->units.data() != chars || side.lentTexts == 0) {
        side.fault();
        return;
    }
    --side.lentTexts;
}

void InProcessJavaSide::callStaticVoidMethodA(JNIEnv* env, jclass classRef, jmethodID method,
                                              const jvalue* args) {
    InProcessJavaSide& side = of(env);
    const Method* found =
        side.checkNoPendingException() ? side.findMethod(classRef, method) : nullptr;
    if (!found) {
        return;
    }
    // The string method called through the void function is a fault and is not recorded; the
    // object function refuses void methods likewise.
    if (found->returnsString) {
        side.fault();
        return;
    }
    side.record(*found, args);
}

jobject InProcessJavaSide::callStaticObjectMethodA(JNIEnv* env, jclass classRef, jmethodID method,
                                                   const jvalue* args) {
    InProcessJavaSide& side = of(env);
    const Method* found =
        side.checkNoPendingException() ? side.findMethod(classRef, method) : nullptr;
    if (!found) {
        return nullptr;
    }
    if (!found->returnsString) {
        side.fault();
        return nullptr;
    }
    // Recording comes first, because the answer is made from the text just recorded.
    side.record(*found, args);
    return side.answerFor(args[0].i, side.recorded.back().text);
}

void InProcessJavaSide::deleteLocalRef(JNIEnv* env, jobject ref) {
    InProcessJavaSide& side = of(env);
    if (!ref) {
        return;
    }
    // A reference is in one of the two maps while alive, so a second release finds it in neither
    // and is a fault.
    if (side.strings.erase(ref) == 0 && side.classes.erase(ref) == 0) {
        side.fault();
    }
}

} // namespace pl
