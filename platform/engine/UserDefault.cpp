/*
 * Loads the store on first use and serves it from one in-memory map. Readers go through `find`,
 * writers change `values` directly, and both call `ensureLoaded` first, so no caller has to load
 * anything. Only `flush` writes the map back to the file.
 */
#include "platform/engine/UserDefault.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/PropertyList.h"

#include <cstdio>

namespace pl {

namespace {
const char* const TAG = "pl.store";
}

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

std::string UserDefault::getFilePath() const {
    return FileUtils::getInstance().getWritablePath() + "UserDefault.xml";
}

// The map is cleared here because `ensureLoaded` leaves `values` untouched when the file gives no
// text. Changes not flushed are lost.
void UserDefault::reload() {
    loaded = false;
    values.clear();
    ensureLoaded();
}

namespace {
const bool storeReset =
    ProcessReset::add(ProcessReset::PLATFORM, "store", [] { UserDefault::getInstance().reload(); });
} // namespace

void UserDefault::ensureLoaded() {
    if (loaded) {
        return;
    }
    // Set before the read, so an empty or damaged file is not read again at each access.
    loaded = true;
    std::string path = getFilePath();
    std::string text = FileUtils::getInstance().getStringFromFile(path);
    if (text.empty()) {
        return;
    }
    Value root = PropertyList::parse(text);
    if (root.getType() == Value::Type::MAP) {
        values = root.asValueMap();
        return;
    }
    // The rename keeps the next `flush` from writing over the damaged file; the time in the name
    // keeps earlier ones apart.
    std::string aside = path + ".damaged-" + std::to_string(Clock::milliseconds());
    std::rename(path.c_str(), aside.c_str());
    logPrint(LOG_ERROR, TAG, "damaged store set aside as %s; starting empty", aside.c_str());
}

// Null when the key is absent. The pointer leads into `values`, so use it before the store
// changes.
const Value* UserDefault::find(const std::string& key) {
    ensureLoaded();
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

// The default stands in only for an absent key; a value stored as another type goes through the
// conversion of `Value`. The other getters work the same way.
int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const Value* value = find(key);
    return value ? value->asInt() : defaultValue;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const Value* value = find(key);
    return value ? value->asBool() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const Value* value = find(key);
    return value ? value->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    const Value* value = find(key);
    return value ? value->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Value* value = find(key);
    return value ? value->asString() : defaultValue;
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    ensureLoaded();
    values[key] = Value(value);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    ensureLoaded();
    values[key] = Value(value);
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    ensureLoaded();
    values[key] = Value(value);
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    ensureLoaded();
    values[key] = Value(value);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    ensureLoaded();
    values[key] = Value(value);
}

bool UserDefault::hasKey(const std::string& key) {
    return find(key) != nullptr;
}

void UserDefault::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    values.erase(key);
}

// Loading first matters: a flush before any other access would otherwise replace the saved file
// with an empty map.
bool UserDefault::flush() {
    ensureLoaded();
    return PropertyList::writeFile(Value(values), getFilePath());
}

} // namespace pl
