#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace pl {

// Finds and reads the game's files. Relative names are looked up under each search path in
// order (a language folder such as "zh-cn/" can be put first), each resolved against the asset
// root; absolute names, and names inside the writable or temporary folder (which may be
// relative), are used as they are. The writable folder keeps saved data; the
// temporary folder holds files handed to the Java side. Safe from worker threads.
class FileUtils {
public:
    static FileUtils& getInstance();

    // The folder the packaged assets are read from; ends with "/".
    void setAssetRoot(const std::string& folder);
    std::string getAssetRoot() const;
    // Search paths are relative to the asset root unless absolute. "" is the root itself.
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;
    void addSearchPath(const std::string& path, bool front = false);

    // The full path of an existing file, or "" when no search path holds it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& path) const;
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // Writes through a temporary file beside `path`, then `replaceWithTemporary`.
    static bool writeFileAtomically(const std::string& path, const std::string& data);
    // Moves a file in one step, replacing a file of the new name: nobody ever sees the new name
    // missing or half written. False and a log line when it fails (no such file, a folder in
    // the way, another file system), and then nothing has changed.
    static bool renameFile(const std::string& oldPath, const std::string& newPath);
    // The same for two names in one folder.
    static bool renameFile(const std::string& folder, const std::string& oldName,
                           const std::string& newName);
    // Puts a finished temporary file in the place of `path`: its data is flushed to the disk,
    // it is renamed over `path`, and the folder is flushed, so that a crash or a power loss
    // leaves the old file or the new one, never a part. The temporary file is removed on failure.
    static bool replaceWithTemporary(const std::string& temporary, const std::string& path);

    // Both end with "/"; created when missing.
    void setWritablePath(const std::string& folder);
    std::string getWritablePath() const;
    void setTemporaryPath(const std::string& folder);
    std::string getTemporaryPath() const;

    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    static bool createDirectories(const std::string& path);

private:
    FileUtils();
    static std::string withSlash(std::string folder);
    std::string resolveSearchPath(const std::string& searchPath) const;

    mutable std::mutex mutex;
    std::string assetRoot;
    std::vector<std::string> searchPaths;
    std::string writablePath;
    std::string temporaryPath;
};

} // namespace pl
