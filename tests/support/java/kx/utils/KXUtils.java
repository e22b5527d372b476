package kx.utils;

// The real-JVM test's own Java side: it records each call in a log that the test reads, answers
// "cpp_action_retstring" from what it was sent, and calls the native entry back the way the
// app's Java side answers its requests.
public class KXUtils {
    static final int SEND_AWKWARD_ANSWERS = 9000;
    static final int RETURN_NULL = 9001;
    static final int THROW = 9002;

    private static final StringBuilder calls = new StringBuilder();

    public static native void cppcallback(int code, String text, int type);

    public static void cpp_actionvoid(int code, String text) {
        log("void", code, text);
        if (code == SEND_AWKWARD_ANSWERS) {
            cppcallback(1, null, 200);
            cppcallback(2, "a\uD800", 200);
            cppcallback(3, "\uD83D\uDE00 \u4F60\u597D", 200);
        } else if (code == THROW) {
            throw new IllegalStateException("thrown on purpose");
        }
    }

    // Answers at once with the request id as the code and the action code as the type, as a
    // message box does once it is closed.
    public static void cpp_actionvoid_callback(int code, int requestId, String text) {
        log("callback " + requestId, code, text);
        cppcallback(requestId, "Y:" + text, code);
    }

    public static String cpp_action_retstring(int code, String text) {
        log("retstring", code, text);
        return code == RETURN_NULL ? null : "echo:" + text;
    }

    // One line per call: the shape, the code, the text's length in code points, the text.
    private static void log(String shape, int code, String text) {
        int points = text == null ? -1 : text.codePointCount(0, text.length());
        calls.append(shape).append(' ').append(code).append(' ').append(points).append(' ')
                .append(text).append('\n');
    }

    // Loads a native library as the app loads the game's: its entries then serve this class's
    // native method.
    public static void loadLibrary(String path) {
        System.load(path);
    }

    public static String takeCalls() {
        String taken = calls.toString();
        calls.setLength(0);
        return taken;
    }
}
