/*
 * Turns a stroke held in memory into a JSON text of numbered points and stores it under the
 * writable folder. The caller sets the file name and the points first and then saves: the save
 * builds the text, gives up if that is empty, makes the folder and writes the file. One shared
 * writer keeps name and points between calls, so they must be set anew for each stroke.
 */
#include "games/play/balloons/P008WriteGenerateJsonFiles.h"

#include "games/GamesLog.h"
#include "games/play/balloons/P008ReadParseJsonFile.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/FileUtils.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdio>

std::unique_ptr<P008WriteGenerateJsonFiles> P008WriteGenerateJsonFiles::s_sharedWGJsonFile;

namespace {

// Ties the shared writer to the GAME reset, so the next getInstance after one starts with no name
// and no points.
const bool writerReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "shape template writer", [] {
    P008WriteGenerateJsonFiles::destroyInstance();
});

} // namespace

P008WriteGenerateJsonFiles* P008WriteGenerateJsonFiles::getInstance() {
    if (!s_sharedWGJsonFile) {
        s_sharedWGJsonFile = std::make_unique<P008WriteGenerateJsonFiles>();
    }
    return s_sharedWGJsonFile.get();
}

void P008WriteGenerateJsonFiles::destroyInstance() {
    s_sharedWGJsonFile.reset();
}

std::string P008WriteGenerateJsonFiles::filePath() const {
    return pl::FileUtils::getInstance().getWritablePath() + P008ReadParseJsonFile::TEMPLATE_FOLDER +
           fileName;
}

std::string P008WriteGenerateJsonFiles::toJsonText() const {
    rapidjson::Document document(rapidjson::kObjectType);
    rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
    for (std::size_t i = 0; i < points.size(); ++i) {
        char name[32];
        // Numbering starts at 1: points[0] becomes "p2dPath_1". The prefix takes 8 of the 32
        // bytes, which leaves room for a 20-digit index and the terminator.
        std::snprintf(name, sizeof(name), "p2dPath_%zu", i + 1);
        rapidjson::Value point(rapidjson::kObjectType);
        point.AddMember("pointX", points[i].x, allocator);
        point.AddMember("pointY", points[i].y, allocator);
        // The name is copied into the document: the buffer is reused for the next point.
        document.AddMember(rapidjson::Value(name, allocator), point, allocator);
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    // The writer refuses NaN and infinities, which JSON cannot hold.
    if (!document.Accept(writer)) {
        return std::string();
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool P008WriteGenerateJsonFiles::saveUserToFile() {
    std::string text = toJsonText();
    // A stroke with no points still gives the text of an empty object, so an empty string here
    // means a failed conversion.
    if (text.empty()) {
        GAMES_LOG(pl::LOG_WARN, "%s not written: a point is not a finite number", fileName.c_str());
        return false;
    }
    std::string path = filePath();
    // Keeps the slash at the end: "a/b/c.json" gives "a/b/".
    std::string folder = path.substr(0, path.rfind('/') + 1);
    if (!pl::FileUtils::createDirectories(folder) ||
        !pl::FileUtils::writeFileAtomically(path, text)) {
        GAMES_LOG(pl::LOG_WARN, "%s not written", path.c_str());
        return false;
    }
    return true;
}
