#include "platform/java/JavaBridge.h"

#include <jni.h>

// A JVM calls this once, when the app's Java side loads the library: from then on the bridge
// speaks to that VM, as the activity's glue arranges on a device.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    pl::JavaBridge::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
