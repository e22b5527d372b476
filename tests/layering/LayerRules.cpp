/*
 * Decides whether one file may include another from nothing but their two paths, and applies that
 * decision to a source tree. check() walks the layer folders, picks the quoted includes out of
 * each source file line by line and hands every pair to refusal(). That splits both paths into
 * parts, ranks them by layer and returns the reason for the first rule broken, or an empty string.
 */
#include "tests/layering/LayerRules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// The order is the rule: a layer's index is its rank, and refusal() compares ranks. It also names
// platform as 0 and games as 4, so inserting or moving an entry means changing those numbers too.
const std::vector<std::string> LAYERS = {"platform", "framework", "tables",
                                         "core",     "games",     "host"};

// What each platform folder may include besides itself.
const std::map<std::string, std::set<std::string>> PLATFORM_LINKS = {
    {"base", {}},
    {"engine", {"base"}},
    {"render", {"base", "engine"}},
    {"audio", {"base", "engine"}},
    {"java", {"base", "engine"}},
    {"skeleton", {"base", "engine", "render"}},
    {"timeline", {"base", "engine", "render", "skeleton"}},
};

// The file name is a part as well: "games/play/spa/P014.h" gives four.
std::vector<std::string> partsOf(const std::string& path) {
    std::vector<std::string> parts;
    for (const fs::path& part : fs::path(path)) {
        parts.push_back(part.string());
    }
    return parts;
}

// Gives -1 for a path outside the layers, such as "rapidjson/document.h", and for an empty one.
int layerOf(const std::vector<std::string>& parts) {
    auto found = std::find(LAYERS.begin(), LAYERS.end(), parts.empty() ? "" : parts[0]);
    return found == LAYERS.end() ? -1 : int(found - LAYERS.begin());
}

// "games/dressing", "games/play/spa"; empty for the shared headers at games/ itself.
std::string activityOf(const std::vector<std::string>& parts) {
    if (parts.size() < 3) {
        return "";
    }
    // play/ only groups activities, so the name lies one folder deeper; a file directly in play/
    // has three parts and counts as shared.
    if (parts[1] == "play") {
        return parts.size() < 4 ? "" : "games/play/" + parts[2];
    }
    return "games/" + parts[1];
}

bool isSource(const fs::path& path) {
    std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp";
}

} // namespace

std::string LayerRules::refusal(const std::string& file, const std::string& included) {
    std::vector<std::string> from = partsOf(file);
    std::vector<std::string> to = partsOf(included);
    int fromLayer = layerOf(from);
    int toLayer = layerOf(to);
    if (fromLayer < 0 || toLayer < 0) {
        return "";
    }
    if (toLayer > fromLayer) {
        return LAYERS[fromLayer] + " may not include " + LAYERS[toLayer];
    }
    // More than two parts means the file lies in a platform folder; headers directly in platform/
    // are not held to the links.
    if (fromLayer == 0 && toLayer == 0 && from.size() > 2 && to.size() > 2 && from[1] != to[1]) {
        auto links = PLATFORM_LINKS.find(from[1]);
        // A folder without an entry in the table may include no other platform folder.
        if (links == PLATFORM_LINKS.end() || links->second.count(to[1]) == 0) {
            return "platform/" + from[1] + " may not include platform/" + to[1];
        }
    }
    if (fromLayer == 4 && toLayer == 4) {
        std::string fromActivity = activityOf(from);
        std::string toActivity = activityOf(to);
        // Shared headers are open to all activities, but a shared header that includes an activity
        // is refused, since its own activity is empty.
        if (!toActivity.empty() && toActivity != fromActivity) {
            return (fromActivity.empty() ? std::string("games/") : fromActivity) +
                   " may not include another activity, " + toActivity;
        }
    }
    return "";
}

std::vector<LayerRules::Violation> LayerRules::check(const std::string& root) {
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Violation> found;
    for (const std::string& layer : LAYERS) {
        fs::path folder = fs::path(root) / layer;
        // A tree may hold only some of the layers.
        if (!fs::is_directory(folder)) {
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && isSource(entry.path())) {
                files.push_back(entry.path());
            }
        }
        // Directory iteration has no fixed order; sorting makes the report the same on each run.
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            std::string file = fs::relative(path, root).string();
            std::ifstream in(path);
            std::string text;
            std::smatch match;
            for (int line = 1; std::getline(in, text); ++line) {
                if (std::regex_search(text, match, include)) {
                    std::string why = refusal(file, match[1]);
                    if (!why.empty()) {
                        found.push_back({file, line, match[1], why});
                    }
                }
            }
        }
    }
    return found;
}
