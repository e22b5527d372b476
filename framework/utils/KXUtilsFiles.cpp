/*
 * Builds numbered file names, takes paths apart, and creates, copies, deletes and lists files and
 * folders, holding no state between calls. Writable subfolders are made step by step when asked
 * for, unless a ".." step would lead out. Listing goes one of two ways by the folder's prefix:
 * read directly from the file system, or asked of the Java side, whose names are checked before
 * they join the result.
 */
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/utils/KXUtilsState.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include <dirent.h>

namespace {

// Action 28: the Java side lists a folder that the file system here cannot.
const char* const NATIVE_FOLDER_PREFIX = "/data/data/";

std::string text(const char* value) {
    // Constructing a std::string from a null pointer is undefined, so null is turned into an empty
    // text first.
    return value ? value : "";
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    // A missing path counts as no directory; stat follows links, so a link to a folder counts as
    // one.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A step of ".." would leave the writable folder.
bool climbsOut(const std::string& subfolder) {
    std::vector<std::string> steps;
    KXUtils::split(subfolder, "/", steps);
    // Only a whole step counts: "a/../b" is refused, "a..b" is not.
    return std::find(steps.begin(), steps.end(), "..") != steps.end();
}

// A name from the Java side must stay inside the folder it lists.
bool isPlainName(const std::string& name) {
    // Stricter than climbsOut: ".." is refused anywhere, even in "a..b.png".
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos;
}

void listThroughJava(const std::string& folder, const std::string& extension,
                     std::vector<std::string>& out) {
    std::string answer =
        KXUtils::callaction_retstr(KXJavaAction::LIST_FOLDER, (folder + "|" + extension).c_str());
    std::size_t begin = 0;
    for (std::size_t bar = answer.find('|'); bar != std::string::npos;
         begin = bar + 1, bar = answer.find('|', begin)) {
        // A name is taken when its closing '|' is found, so "a.png|b.png|" yields two names.
        std::string name = answer.substr(begin, bar - begin);
        if (!isPlainName(name)) {
            pl::logPrint(pl::LOG_DEBUG, "KXUtils", "getFolderFiles: refused the name %s in %s",
                         name.c_str(), folder.c_str());
            continue;
        }
        out.push_back(folder + "/" + name);
    }
}

void listFileSystem(const std::string& folder, const char* extension,
                    std::vector<std::string>& out) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) {
        // A folder that cannot be opened adds nothing and is not reported.
        return;
    }
    while (const dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        // The leading dot rules out "." and ".." as well as hidden files.
        if (name[0] == '.' || isDirectory(folder + "/" + name) ||
            !KXUtils::endWith(name, extension)) {
            continue;
        }
        out.push_back(folder + "/" + name);
    }
    ::closedir(directory);
}

// False when the file cannot be opened or a read fails (a folder, a device error).
bool readWholeFile(const char* path, std::string& data) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        return false;
    }
    char chunk[64 * 1024];
    std::size_t count = 0;
    // Only the bytes read are appended, zero bytes included. A file of 150000 bytes arrives as
    // 65536, 65536 and 18928, then a count of 0 ends the loop.
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        data.append(chunk, count);
    }
    // A count of 0 means either the end or an error; ferror tells which and must be asked before
    // the file is closed.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

} // namespace

std::vector<std::string> KXUtils::createFileList(const char* prefix, int count, int first,
                                                 int digits) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // Three names from first = 5 carry the numbers 5, 6 and 7; the null suffix gives them
        // ".png".
        names.push_back(createFileName(prefix, first + i, digits, nullptr));
    }
    return names;
}

void KXUtils::deleteFileList(std::vector<std::string>& texts, int) {
    // Swapping with an empty temporary gives the memory back, which clear() need not do.
    std::vector<std::string>().swap(texts);
}

std::string KXUtils::createFileName(const char* prefix, int number, int digits,
                                    const char* suffix) {
    // Null means ".png"; an empty suffix leaves the name without an extension.
    return stringAddInt(prefix, number, digits) + (suffix ? suffix : ".png");
}

std::string KXUtils::createFileNameSuffix(const char* prefix, int first, int second, int digits) {
    std::string name = stringAddInt(prefix, first, digits);
    name += '-';
    // This overload appends to name itself, unlike the one above that returns a new text.
    stringAddInt(name, second, digits);
    return name + ".png";
}

std::string KXUtils::getFilePath(const char* path) {
    std::string whole = text(path);
    std::size_t slash = whole.rfind('/');
    // Keeps the slash, so this result followed by getFileName's is the whole path again:
    // "a/b/c.png" splits into "a/b/" and "c.png".
    return slash == std::string::npos ? std::string() : whole.substr(0, slash + 1);
}

std::string KXUtils::getFileName(const char* path) {
    std::string whole = text(path);
    std::size_t slash = whole.rfind('/');
    return slash == std::string::npos ? whole : whole.substr(slash + 1);
}

int KXUtils::getFileNameNo(const char* path) {
    std::string whole = text(path);
    std::size_t slash = whole.rfind('/');
    std::size_t dot = whole.rfind('.');
    // Both a slash and a dot are required, so a bare "12.png" gives -1, while "img/12.png" passes
    // "12" on.
    if (slash == std::string::npos || dot == std::string::npos) {
        return -1;
    }
    // A "." in a folder name is not the extension's: the name then runs to the end.
    std::size_t end = dot > slash ? dot : whole.size();
    return KXUtilsState::leadingInt(whole.substr(slash + 1, end - slash - 1).c_str());
}

bool KXUtils::fileExists(const char* path) {
    return path && pl::FileUtils::getInstance().isFileExist(path);
}

std::string KXUtils::getWritableFolderPath(const char* subfolder) {
    std::string result = pl::FileUtils::getInstance().getWritablePath();
    std::string steps = text(subfolder);
    if (steps.empty()) {
        return result;
    }
    if (climbsOut(steps)) {
        pl::logPrint(pl::LOG_DEBUG, "KXUtils", "getWritableFolderPath: refused the subfolder %s",
                     steps.c_str());
        // A refused subfolder yields the writable folder itself, not an empty path.
        return result;
    }
    // The loop below handles only steps that end in a slash; without this one the last folder
    // would be left out.
    if (steps.back() != '/') {
        steps += '/';
    }
    for (std::size_t begin = 0, slash = steps.find('/'); slash != std::string::npos;
         begin = slash + 1, slash = steps.find('/', begin)) {
        // mkdir makes one level at a time, so parents come first: "a/b/" creates "a/" and then
        // "a/b/".
        result += steps.substr(begin, slash + 1 - begin);
        if (!isDirectory(result)) {
            ::mkdir(result.c_str(), 0755);
        }
    }
    return result;
}

std::string KXUtils::getCachesFolderPath(const char* subfolder) {
    return getWritableFolderPath(subfolder);
}

int KXUtils::deleteFile(const char* path) {
    // 0 means deleted; other values, such as the -1 for null, mean failure.
    return path ? std::remove(path) : -1;
}

bool KXUtils::copyFile(const char* from, const char* to) {
    std::string data;
    // The source is read in full before the target is touched, so an unreadable source changes
    // nothing.
    if (!from || !to || !readWholeFile(from, data)) {
        pl::logPrint(pl::LOG_DEBUG, "KXUtils", "copyFile: cannot read %s", text(from).c_str());
        return false;
    }
    // Through a temporary file and a rename: a failed copy leaves the old target whole.
    return pl::FileUtils::writeFileAtomically(to, data);
}

void KXUtils::getFolderFiles(const char* folder, std::vector<std::string>& out,
                             const char* extension, int order) {
    std::string where = text(folder);
    if (!startWith(where, NATIVE_FOLDER_PREFIX)) {
        listThroughJava(where, text(extension), out);
    } else {
        listFileSystem(where, extension, out);
    }
    // New entries are appended to out, but ordering covers all of it, earlier entries included. 1
    // sorts by character, which puts "10.png" before "2.png"; 2 reverses the order found without
    // sorting; other values leave it alone.
    if (order == 1) {
        std::sort(out.begin(), out.end());
    } else if (order == 2) {
        std::reverse(out.begin(), out.end());
    }
}
