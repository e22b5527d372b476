/*
 * Looks up, reads, writes and renames files on a POSIX file system. A read turns a name into a
 * full path under the mutex, then reads the file with the mutex released. The mutex guards the
 * asset root, search paths and two folder names; it is not recursive, so code that holds it must
 * not call a public method that locks. Saving is static and touches none of that state: data goes
 * to a temporary file, is synced, then renamed over the target.
 */
#include "platform/engine/FileUtils.h"

#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pl {

namespace {
const char* const TAG = "pl.files";

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty prefix matches nothing. Otherwise an empty writable or temporary path would claim every
// name, and the search paths would never be tried.
bool startsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// Flushes what is written to the file or folder at `path` to the disk.
bool syncToDisk(const std::string& path, int flags) {
    int descriptor = ::open(path.c_str(), flags);
    if (descriptor < 0) {
        return false;
    }
    bool synced = ::fsync(descriptor) == 0;
    // The close comes first in the condition so that the descriptor is released even when fsync
    // failed.
    return ::close(descriptor) == 0 && synced;
}
} // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

namespace {
// The constant exists for its initialiser, which registers the callback at start-up. The reset
// restores the single search path "" and leaves the asset root and the two folders as they are.
const bool searchPathsReset = ProcessReset::add(
    ProcessReset::PLATFORM, "search paths", [] { FileUtils::getInstance().setSearchPaths({""}); });
} // namespace

FileUtils::FileUtils() : assetRoot("assets/"), searchPaths{""} {
    // Until the host or the app names its folders: folders of no particular program.
    std::string unnamed = "/tmp/pl-files-" + std::to_string(::getuid());
    // The user id in the name keeps the default folders of two users of one machine apart.
    writablePath = withSlash(unnamed + "/writable");
    temporaryPath = withSlash(unnamed + "/temp");
}

// "zh-cn" becomes "zh-cn/", but "" stays "": a slash there would turn the search path that means
// the asset root into the root of the file system.
std::string FileUtils::withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

void FileUtils::setAssetRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex);
    assetRoot = withSlash(folder);
}

std::string FileUtils::getAssetRoot() const {
    std::lock_guard<std::mutex> lock(mutex);
    return assetRoot;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex);
    searchPaths.clear();
    for (const std::string& path : paths) {
        searchPaths.push_back(withSlash(path));
    }
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex);
    return searchPaths;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex);
    std::string folder = withSlash(path);
    searchPaths.insert(front ? searchPaths.begin() : searchPaths.end(), folder);
}

// Reads assetRoot without locking, so the caller must hold the mutex. With the root "assets/",
// "zh-cn/" gives "assets/zh-cn/" and "" gives "assets/".
std::string FileUtils::resolveSearchPath(const std::string& searchPath) const {
    return isAbsolutePath(searchPath) ? searchPath : assetRoot + searchPath;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) {
        return "";
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Such names are final: when the file is missing the answer is "", with no fall-back to the
    // search paths.
    if (isAbsolutePath(name) || startsWith(name, writablePath) || startsWith(name, temporaryPath)) {
        return isRegularFile(name) ? name : "";
    }
    for (const std::string& searchPath : searchPaths) {
        std::string candidate = resolveSearchPath(searchPath) + name;
        // The first match wins, so the order of searchPaths decides which variant is used. A
        // folder of the same name does not count.
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A missing, an unreadable and an empty file all give an empty result; use isFileExist to tell a
// missing one apart.
std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        return {};
    }
    // Block reads: a character iterator costs as much as parsing the file.
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data;
    char block[1 << 16];
    // The last, short block makes read() fail yet still delivers bytes, hence the gcount() test. A
    // file of 100000 bytes comes as 65536, then 34464 with a failed read, then 0, which ends the
    // loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        data.insert(data.end(), block, block + in.gcount());
    }
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<unsigned char> data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data) {
    std::string temporary = path + ".tmp";
    {
        // The inner scope closes the stream before the file is synced and renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            logPrint(LOG_ERROR, TAG, "cannot write %s", temporary.c_str());
            return false;
        }
        out.write(data.data(), std::streamsize(data.size()));
        // Hands the buffered bytes to the system now, so that a full disk shows in the check below
        // and not in the destructor, which reports nothing.
        out.flush();
        if (!out) {
            logPrint(LOG_ERROR, TAG, "cannot write %s", temporary.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    return replaceWithTemporary(temporary, path);
}

bool FileUtils::replaceWithTemporary(const std::string& temporary, const std::string& path) {
    // Must come before the rename: otherwise a power loss could leave the new name on disk with
    // its data not yet written.
    if (!syncToDisk(temporary, O_RDONLY)) {
        logPrint(LOG_ERROR, TAG, "cannot flush %s to the disk", temporary.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    if (!renameFile(temporary, path)) {
        std::remove(temporary.c_str());
        return false;
    }
    // The rename is an entry in the folder, so the folder needs its own sync. "saves/a.dat" gives
    // "saves/", and a bare "a.dat" gives ".".
    std::size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (!syncToDisk(folder, O_RDONLY | O_DIRECTORY)) {
        // The new file is in place; only its survival of a power loss is uncertain.
        logPrint(LOG_WARN, TAG, "cannot flush the folder of %s to the disk", path.c_str());
    }
    return true;
}

bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath) {
    if (std::rename(oldPath.c_str(), newPath.c_str()) != 0) {
        logPrint(LOG_ERROR, TAG, "cannot rename %s to %s: %s", oldPath.c_str(), newPath.c_str(),
                 std::strerror(errno));
        return false;
    }
    return true;
}

bool FileUtils::renameFile(const std::string& folder, const std::string& oldName,
                           const std::string& newName) {
    std::string base = withSlash(folder);
    return renameFile(base + oldName, base + newName);
}

bool FileUtils::createDirectories(const std::string& path) {
    // Makes each parent before its child: "/tmp/a/b" tries "/tmp", "/tmp/a", then the whole path.
    // The search starts at 1 so that a leading slash does not yield an empty prefix.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

void FileUtils::setWritablePath(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex);
    writablePath = withSlash(folder);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex);
    // Done on each call, so a folder deleted since the last one is made again.
    createDirectories(writablePath);
    return writablePath;
}

void FileUtils::setTemporaryPath(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex);
    temporaryPath = withSlash(folder);
}

std::string FileUtils::getTemporaryPath() const {
    std::lock_guard<std::mutex> lock(mutex);
    createDirectories(temporaryPath);
    return temporaryPath;
}

} // namespace pl
