#pragma once

#include <string>
#include <vector>

// The include rule of the repository: platform <- framework <- tables <- core <- games <- host.
// A source file may include headers of its own layer and of the layers before it, never of a
// later one. Within platform/ each folder includes only the folders its library links
// (base; engine on base; render, audio and java on engine; skeleton on render; timeline on
// skeleton). Within games/ an activity (dressing, cooking, or one folder of play/) includes no
// other activity; the headers at games/ itself are shared by all.
class LayerRules {
public:
    struct Violation {
        std::string file;
        int line;
        std::string included;
        std::string why;
    };

    // Every quoted include of the project's folders under `root` (platform, framework, tables,
    // core, games, host) that breaks the rule, in file order.
    static std::vector<Violation> check(const std::string& root);
    // Why `file` may not include `included` (both relative to the root), or empty when it may.
    static std::string refusal(const std::string& file, const std::string& included);
};
