/*
 * Turns the text of a walk into a flat list of steps. `parseAt` cuts comments, handles `include`
 * lines itself and gives each other non-blank line to a fresh `LineReader`, which picks a read
 * method by the first word and hands its step over only on success. An include is parsed by a
 * separate `Script`, one level deeper, and its steps are appended where the line stood. The first
 * bad line ends the parse with an empty step list and a message that gives the place.
 */
#include "host/program/Script.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Names `include` too, though `LineReader::read` has no case for it: `parseAt` takes such lines
// first.
const char* const STEP_NAMES =
    "wait, tap, drag, key, background, seed, expect, screenshot, include";

// Splitting at white space also drops the "\r" of a file with Windows line ends, which `loadAt`
// reads unchanged. Blank text gives no words.
std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The whole word must be a number: for "5s" `strtod` stops at the "s" and the word is refused. The
// finite test turns away "inf", "nan" and overflows such as "1e999". `value` may be overwritten
// even when the result is false.
bool readNumber(const std::string& word, double& value) {
    // `strtod` would stop at the end of an empty word at once, which the test below would take for
    // a valid 0.
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return *end == '\0' && std::isfinite(value);
}

// Reads through a double, so "5.0" and "1e3" count as whole numbers and "5.5" does not. The 1e9
// limit keeps the cast within an int; on failure `value` is left as it was.
bool readInteger(const std::string& word, int& value) {
    double number = 0;
    if (!readNumber(word, number) || number != std::floor(number) || std::fabs(number) > 1e9) {
        return false;
    }
    value = int(number);
    return true;
}

// The set has no path separator and a dot may not stand at either end, so "a/b" and ".." are
// refused while "room.2" passes.
bool isSafeName(const std::string& name) {
    if (name.empty() || name.front() == '.' || name.back() == '.') {
        return false;
    }
    for (char c : name) {
        // The cast matters: `isalnum` is undefined for a negative char, which a byte of UTF-8 text
        // can be.
        bool allowed =
            std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// Reads the steps of one line; `problem` says what is wrong when a read fails.
class LineReader {
public:
    // `source` arrives with its comment already cut; it is kept whole beside the words because
    // `readExpect` needs the original spacing.
    LineReader(const std::string& source, int line) : words(splitWords(source)) {
        step.line = line;
        step.source = source;
    }

    bool empty() const { return words.empty(); }
    bool read(ScriptStep& out);
    const std::string& error() const { return problem; }

private:
    bool fail(const std::string& message) {
        problem = message;
        return false;
    }
    bool readSeconds(const std::string& word, double longest, double& seconds);
    // A node path (one word) or a point (two numbers) from words[first, last).
    bool readTarget(std::size_t first, std::size_t last, ScriptTarget& target);
    bool readOptionalTime(std::size_t at, const char* keyword, double fallback);
    bool readWait();
    bool readTap();
    bool readDrag();
    bool readKey();
    bool readBackground();
    bool readSeed();
    bool readExpect();
    bool readShot();

    std::vector<std::string> words;
    ScriptStep step;
    std::string problem;
};

// Needs at least one word, so the caller must ask `empty()` first. `out` is written only when the
// line was read in full.
bool LineReader::read(ScriptStep& out) {
    const std::string& verb = words[0];
    bool ok = verb == "wait"         ? readWait()
              : verb == "tap"        ? readTap()
              : verb == "drag"       ? readDrag()
              : verb == "key"        ? readKey()
              : verb == "background" ? readBackground()
              : verb == "seed"       ? readSeed()
              : verb == "expect"     ? readExpect()
              : verb == "screenshot"
                  ? readShot()
                  : fail("unknown step \"" + verb + "\"; the steps are " + STEP_NAMES);
    if (ok) {
        out = step;
    }
    return ok;
}

bool LineReader::readSeconds(const std::string& word, double longest, double& seconds) {
    if (!readNumber(word, seconds) || seconds < 0) {
        return fail("\"" + word + "\" is not a number of seconds");
    }
    // The limit itself is allowed: 300 passes for a wait, 300.5 does not.
    if (seconds > longest) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", longest);
        return fail("\"" + word + "\" seconds is longer than the " + limit + " s a step may last");
    }
    return true;
}

// The range is half open: "tap 100 200" arrives as words[1, 3). One word is a node, two numbers
// are a point, and anything else fails, including the empty range that "drag a to over 1" leaves
// for its end.
bool LineReader::readTarget(std::size_t first, std::size_t last, ScriptTarget& target) {
    if (last - first == 1) {
        double ignored = 0;
        // A lone number is taken for a point with its y forgotten, so a node whose whole path
        // reads as a number cannot be a target.
        if (readNumber(words[first], ignored)) {
            return fail("a point needs two numbers, x and y");
        }
        target.node = words[first];
        return true;
    }
    double x = 0;
    double y = 0;
    if (last - first == 2 && readNumber(words[first], x) && readNumber(words[first + 1], y)) {
        target.point = pl::Vec2(float(x), float(y));
        return true;
    }
    return fail("expected a node name or a point \"X Y\"");
}

// `keyword SECONDS` at words[at], or nothing there.
bool LineReader::readOptionalTime(std::size_t at, const char* keyword, double fallback) {
    // Set before the checks, so a line that ends here keeps the default.
    step.seconds = fallback;
    if (words.size() == at) {
        return true;
    }
    if (words.size() != at + 2 || words[at] != keyword) {
        return fail(std::string("expected the end of the line or \"") + keyword + " SECONDS\"");
    }
    return readSeconds(words[at + 1], Script::LONGEST_WAIT, step.seconds);
}

bool LineReader::readWait() {
    step.kind = ScriptStep::Kind::Wait;
    if (words.size() != 2) {
        return fail("wait takes a number of seconds");
    }
    return readSeconds(words[1], Script::LONGEST_WAIT, step.seconds);
}

bool LineReader::readTap() {
    step.kind = ScriptStep::Kind::Tap;
    if (words.size() < 2) {
        return fail("tap takes a node name or a point \"X Y\"");
    }
    return readTarget(1, words.size(), step.from);
}

// Finds the two keywords first and reads the ranges between them. In "drag 10 20 to map/door over
// 2", `to` is 3 and `over` is 5, so the start is words[1, 3) and the end words[4, 5).
bool LineReader::readDrag() {
    step.kind = ScriptStep::Kind::Drag;
    std::size_t to = 1;
    while (to < words.size() && words[to] != "to") {
        ++to;
    }
    // The first test catches a missing start; the second catches a missing end as well as a line
    // without "to".
    if (to == 1 || to + 1 >= words.size()) {
        return fail("drag takes \"FROM to TO\", each a node name or a point \"X Y\"");
    }
    std::size_t over = to + 1;
    // Without "over" this stops at `words.size()`, which `readOptionalTime` takes as no time
    // given.
    while (over < words.size() && words[over] != "over") {
        ++over;
    }
    return readTarget(1, to, step.from) && readTarget(to + 1, over, step.to) &&
           readOptionalTime(over, "over", Script::DEFAULT_DRAG_SECONDS);
}

bool LineReader::readKey() {
    step.kind = ScriptStep::Kind::Key;
    if (words.size() != 2 || (words[1] != "back" && words[1] != "menu")) {
        return fail("key takes \"back\" or \"menu\"");
    }
    step.text = words[1];
    return true;
}

bool LineReader::readBackground() {
    step.kind = ScriptStep::Kind::Background;
    if (words.size() != 2) {
        return fail("background takes a number of seconds");
    }
    return readSeconds(words[1], Script::LONGEST_BACKGROUND, step.seconds);
}

bool LineReader::readSeed() {
    step.kind = ScriptStep::Kind::Seed;
    // `readInteger` has already held the size to 1e9, so only the sign is left to check.
    if (words.size() != 2 || !readInteger(words[1], step.number) || step.number < 0) {
        return fail("seed takes a whole number from 0 to 1000000000");
    }
    return true;
}

bool LineReader::readExpect() {
    if (words.size() < 3) {
        return fail("expect takes \"scene N\", \"node PATH\" or \"log TEXT\"");
    }
    if (words[1] == "scene") {
        step.kind = ScriptStep::Kind::ExpectScene;
        if (!readInteger(words[2], step.number) || step.number < 1) {
            return fail("\"" + words[2] + "\" is not a scene number");
        }
        return readOptionalTime(3, "within", Script::DEFAULT_EXPECT_SECONDS);
    }
    if (words[1] == "node") {
        step.kind = ScriptStep::Kind::ExpectNode;
        step.text = words[2];
        return readOptionalTime(3, "within", Script::DEFAULT_EXPECT_SECONDS);
    }
    if (words[1] == "log") {
        step.kind = ScriptStep::Kind::ExpectLog;
        // Taken from the source, not the words, so that blanks inside the text survive. "expect"
        // does not contain "log", so the first match is the keyword, and the check for three words
        // ensures there is text after it. A "within 5" at the end becomes part of the text, hence
        // the fixed time below.
        std::size_t start = step.source.find("log") + 3;
        std::size_t first = step.source.find_first_not_of(" \t", start);
        std::size_t last = step.source.find_last_not_of(" \t\r");
        step.text = step.source.substr(first, last + 1 - first);
        step.seconds = Script::DEFAULT_EXPECT_SECONDS;
        return true;
    }
    return fail("expect takes \"scene N\", \"node PATH\" or \"log TEXT\"");
}

bool LineReader::readShot() {
    step.kind = ScriptStep::Kind::Shot;
    if (words.size() != 2 || !isSafeName(words[1])) {
        return fail("screenshot takes one name of letters, digits, \"-\", \"_\" and inner dots");
    }
    step.text = words[1];
    return true;
}

} // namespace

std::string ScriptTarget::text() const {
    if (isNode()) {
        return node;
    }
    char text[64];
    // `%g` drops trailing zeros, so the point (100, 62.5) comes out as "100 62.5", a form
    // `readTarget` accepts.
    std::snprintf(text, sizeof text, "%g %g", point.x, point.y);
    return text;
}

bool Script::parse(const std::string& text, const std::string& name) {
    return parseAt(text, name, 0);
}

bool Script::load(const std::string& path) {
    return loadAt(path, 0);
}

// Relies on `parseAt` stamping each step with the name it was parsed under: steps from an include
// carry the included walk's path instead of `scriptName`.
std::vector<ScriptStep> Script::ownSteps() const {
    std::vector<ScriptStep> own;
    for (const ScriptStep& step : parsed) {
        if (step.file == scriptName) {
            own.push_back(step);
        }
    }
    return own;
}

bool Script::parseAt(const std::string& text, const std::string& name, int depth) {
    parsed.clear();
    problem.clear();
    // Must be set before the loop, since `include` finds its folder from this name.
    scriptName = name;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Cuts at the first "#" wherever it stands, so the text of an `expect log` cannot contain
        // one.
        std::size_t comment = line.find('#');
        if (comment != std::string::npos) {
            line.erase(comment);
        }
        std::vector<std::string> words = splitWords(line);
        if (!words.empty() && words[0] == "include") {
            if (words.size() != 2 || !isSafeName(words[1])) {
                problem = name + ":" + std::to_string(number) +
                          ": include takes one walk name of letters, digits, \"-\", \"_\" and "
                          "inner dots";
            } else if (depth >= DEEPEST_INCLUDE) {
                problem = name + ":" + std::to_string(number) + ": includes nest deeper than " +
                          std::to_string(DEEPEST_INCLUDE) + " walks; do they include each other?";
            }
            // `problem` was cleared at the start, so text in it here means one of the two checks
            // above failed, and the file is then not opened. The top walk has depth 0; a walk at
            // depth 8 may exist but may not include another, which is what ends a cycle.
            if (!problem.empty() || !include(words[1], depth)) {
                parsed.clear();
                return false;
            }
            continue;
        }
        LineReader reader(line, number);
        if (reader.empty()) {
            continue;
        }
        ScriptStep step;
        if (!reader.read(step)) {
            problem = name + ":" + std::to_string(number) + ": " + reader.error();
            parsed.clear();
            return false;
        }
        step.file = name;
        parsed.push_back(step);
    }
    return true;
}

bool Script::include(const std::string& file, int depth) {
    // For a script named without a folder the parent path is empty, and the included name is then
    // looked up in the working directory.
    std::filesystem::path folder = std::filesystem::path(scriptName).parent_path();
    Script included;
    if (!included.loadAt((folder / file).string(), depth + 1)) {
        // Passed on unchanged, so the message names the line in the included walk, not the
        // `include` line that led there.
        problem = included.error();
        return false;
    }
    parsed.insert(parsed.end(), included.parsed.begin(), included.parsed.end());
    return true;
}

bool Script::loadAt(const std::string& path, int depth) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // `parseAt` is not reached on this path, so the state of an earlier load is replaced here.
        parsed.clear();
        scriptName = path;
        problem = path + ": the script cannot be read";
        return false;
    }
    std::ostringstream text;
    // An empty file inserts nothing and leaves `text` in a failed state, but `str()` still gives
    // "", which parses to no steps.
    text << in.rdbuf();
    return parseAt(text.str(), path, depth);
}
