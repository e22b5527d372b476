/*
 * Loads numbered JSON stroke files into a single shared store that the stroke matcher copies its
 * templates from. readAllGraphicsFile walks the file numbers and hands each text to parsePoints,
 * which either fills the current points with one complete stroke or leaves them empty; complete
 * strokes are then copied into the template list. The store begins empty, so the files have to be
 * read before a matcher loads from it.
 */
#include "games/play/balloons/P008ReadParseJsonFile.h"

#include "games/GamesLog.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/FileUtils.h"
#include "platform/skeleton/JsonLookup.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <utility>

std::unique_ptr<P008ReadParseJsonFile> P008ReadParseJsonFile::instance;

namespace {

// The constant exists for its initialiser, which registers the store's destruction with the
// process reset while the program's statics are being set up.
const bool storeReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "shape templates",
                                              [] { P008ReadParseJsonFile::destroyInstance(); });

std::string pointMemberName(int number) {
    char name[32];
    std::snprintf(name, sizeof(name), "p2dPath_%d", number);
    return name;
}

// The member of that exact name, or null.
const rapidjson::Value* memberNamed(const rapidjson::Value& object, const std::string& name) {
    // StringRef points at the caller's characters without copying them, which is enough because
    // the name outlives the lookup.
    auto found = object.FindMember(rapidjson::StringRef(name.data(), name.size()));
    return found == object.MemberEnd() ? nullptr : &found->value;
}

} // namespace

P008ReadParseJsonFile* P008ReadParseJsonFile::getInstance() {
    if (!instance) {
        instance = std::make_unique<P008ReadParseJsonFile>();
    }
    return instance.get();
}

void P008ReadParseJsonFile::destroyInstance() {
    // Pointers obtained from getInstance earlier dangle after this, so callers should fetch the
    // store anew.
    instance.reset();
}

std::string P008ReadParseJsonFile::templateFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof(name), "Graphics_%d.json", number);
    return name;
}

int P008ReadParseJsonFile::readAllGraphicsFile() {
    pl::FileUtils& files = pl::FileUtils::getInstance();
    int added = 0;
    for (int number = 1;; ++number) {
        std::string name = templateFileName(number);
        std::string path = std::string(TEMPLATE_FOLDER) + name;
        std::string text = files.getStringFromFile(path);
        // An empty text is the end mark, so the numbering must have no gaps: with files 1, 2 and
        // 4, file 4 is never read.
        if (text.empty()) {
            return added;
        }
        if (parsePoints(path, text)) {
            // The id is the file number, not the position in the list: if file 2 is rejected, the
            // list holds ids 1 and 3. Calling again appends the same templates a second time.
            templates.push_back({name, currentPoints, number});
            ++added;
        }
    }
}

bool P008ReadParseJsonFile::readGraphicsFile(const std::string& path) {
    return parsePoints(path, pl::FileUtils::getInstance().getStringFromFile(path));
}

bool P008ReadParseJsonFile::parsePoints(const std::string& path, const std::string& text) {
    // Cleared first and filled only at the very end, so that a rejected file leaves neither an
    // earlier stroke nor half of its own.
    currentPoints.clear();
    rapidjson::Document document;
    std::string error;
    if (!pl::jsonParse(document, text, error)) {
        GAMES_LOG(pl::LOG_WARN, "shape template %s left out: %s", path.c_str(), error.c_str());
        return false;
    }
    if (!document.IsObject()) {
        GAMES_LOG(pl::LOG_WARN, "shape template %s left out: not an object", path.c_str());
        return false;
    }
    FingerRecognizer::Path2D points;
    for (int number = 1;; ++number) {
        std::string name = pointMemberName(number);
        const rapidjson::Value* point = memberNamed(document, name);
        // The first number without an object ends the stroke quietly; the count check below then
        // decides. A file lacking p2dPath_57 yields 56 points and is rejected there.
        if (!point || !point->IsObject()) {
            break;
        }
        const rapidjson::Value* x = memberNamed(*point, "pointX");
        const rapidjson::Value* y = memberNamed(*point, "pointY");
        if (!x || !y || !x->IsNumber() || !y->IsNumber()) {
            GAMES_LOG(pl::LOG_WARN, "shape template %s left out: %s is not two numbers",
                      path.c_str(), name.c_str());
            return false;
        }
        points.push_back({x->GetDouble(), y->GetDouble()});
    }
    if (points.size() != std::size_t(FingerRecognizer::P008GeometricRecognizer::POINT_COUNT)) {
        GAMES_LOG(pl::LOG_WARN, "shape template %s left out: %zu points instead of %d",
                  path.c_str(), points.size(),
                  FingerRecognizer::P008GeometricRecognizer::POINT_COUNT);
        return false;
    }
    for (const FingerRecognizer::Point2D& p : points) {
        pl::engineLog("pox:%f,poy:%f\n", p.x, p.y);
    }
    currentPoints = std::move(points);
    return true;
}
