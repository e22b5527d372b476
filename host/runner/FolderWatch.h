#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Notices the files that appear or change (in size or modification time) below one folder, for
// the runner's record of files written. A file written and removed between two looks is not
// seen, so the temporary half of an atomic write never shows.
class FolderWatch {
public:
    // Files there now count as seen.
    explicit FolderWatch(std::string folder);

    // The files new or changed since the last look, relative to the folder, in name order.
    std::vector<std::string> changes();

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        bool operator==(const Stamp& other) const {
            return size == other.size && modified == other.modified;
        }
    };
    std::map<std::string, Stamp> look() const;

    std::string folder;
    std::map<std::string, Stamp> known;
};
