/*
 * Starts the process's single JVM and keeps it, or the reason it failed, for the rest of the run.
 * The JVM library is opened at run time, the program's own native entry is looked up, the VM is
 * created, and the entry is then bound to the tests' class. The build check comes first, so a
 * sanitizer build never opens the library.
 */
#include "tests/support/java/TestJvm.h"

#include <dlfcn.h>

#include <iterator>

namespace {

JavaVM* start(TestJvm::NativeEntry entry, std::string& error) {
    void* library = ::dlopen(PL_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    using CreateJavaVm = jint (*)(JavaVM**, void**, void*);
    auto create =
        library ? reinterpret_cast<CreateJavaVm>(::dlsym(library, "JNI_CreateJavaVM")) : nullptr;
    if (!create) {
        error = std::string("no JNI_CreateJavaVM in ") + PL_JVM_LIBRARY;
        return nullptr;
    }
    void* native = nullptr;
    // Looked up before the VM is created: a missing export then fails without leaving behind a VM
    // that nobody can use or start again.
    if (entry == TestJvm::NativeEntry::BoundFromProgram) {
        native = ::dlsym(RTLD_DEFAULT, "Java_kx_utils_KXUtils_cppcallback");
        if (!native) {
            error = "the program does not export its native entry";
            return nullptr;
        }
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
    // An option the JVM does not know makes the creation fail instead of being skipped silently.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        error = "JNI_CreateJavaVM failed";
        return nullptr;
    }
    // Registering ties the method to the address found above, so the class needs no library of its
    // own for it.
    if (native) {
        jclass utils = env->FindClass(TestJvm::className());
        JNINativeMethod method{const_cast<char*>("cppcallback"),
                               const_cast<char*>("(ILjava/lang/String;I)V"), native};
        if (!utils || env->RegisterNatives(utils, &method, 1) != JNI_OK) {
            // Prints the pending Java exception, which tells the cause that the message below
            // leaves out.
            env->ExceptionDescribe();
            error = "the tests' class kx/utils/KXUtils cannot be loaded or bound";
            return nullptr;
        }
        env->DeleteLocalRef(utils);
    }
    return vm;
}

} // namespace

JavaVM* TestJvm::shared(std::string& error, NativeEntry entry) {
    if (!runsHere(error)) {
        return nullptr;
    }
    static std::string startError;
    // The initialiser runs on the first call only. A failed start is kept too: later calls answer
    // null with the same stored text and do not try again.
    static JavaVM* vm = start(entry, startError);
    error = startError;
    return vm;
}

bool TestJvm::runsHere(std::string& reason) {
#ifdef PL_JAVA_UNDER_SANITIZER
    reason = "the JVM's threads and signal handlers break LeakSanitizer's check at exit; the "
             "build without sanitizers runs this test";
    return false;
#else
    (void)reason;
    return true;
#endif
}
