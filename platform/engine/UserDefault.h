#pragma once

#include "platform/base/Value.h"

#include <string>

namespace pl {

// The key-value store of saved progress and settings: one property-list file in the writable
// folder ("UserDefault.xml"). Changes are kept in memory until `flush`, which writes the whole
// store atomically. A damaged file found at start is set aside under a new name, logged, and the
// store starts empty. Engine thread only.
class UserDefault {
public:
    static UserDefault& getInstance();

    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    float getFloatForKey(const std::string& key, float defaultValue = 0);
    double getDoubleForKey(const std::string& key, double defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);

    // Writes the store; false (and a log line) when the file cannot be written.
    bool flush();
    // Forgets what is in memory and reads the file again, as a relaunch of the app would.
    void reload();
    std::string getFilePath() const;

private:
    UserDefault() = default;
    void ensureLoaded();
    const Value* find(const std::string& key);

    bool loaded = false;
    ValueMap values;
};

} // namespace pl
