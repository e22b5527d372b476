/*
 * Works by comparing two snapshots of a folder tree: a path counts as changed when the earlier
 * snapshot lacks it or holds another stamp for it, and a deleted path goes unreported.
 */
#include "host/runner/FolderWatch.h"

namespace fs = std::filesystem;

FolderWatch::FolderWatch(std::string folder) : folder(std::move(folder)) {
    known = look();
}

std::vector<std::string> FolderWatch::changes() {
    std::map<std::string, Stamp> now = look();
    std::vector<std::string> changed;
    for (const auto& [path, stamp] : now) {
        auto before = known.find(path);
        if (before == known.end() || !(before->second == stamp)) {
            changed.push_back(path);
        }
    }
    // The new snapshot becomes the baseline, so each change is reported once.
    known = std::move(now);
    return changed;
}

std::map<std::string, FolderWatch::Stamp> FolderWatch::look() const {
    std::map<std::string, Stamp> stamps;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, error);
    // A missing folder or a failed step ends the walk without an exception.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) {
            continue;
        }
        Stamp stamp{it->file_size(fileError), it->last_write_time(fileError)};
        if (!fileError) {
            stamps[fs::relative(it->path(), folder, fileError).string()] = stamp;
        }
    }
    return stamps;
}
