#pragma once

#include <memory>
#include <string>

// The game language: an index in the engine's language numbering (0 English, 1 Chinese, 2 French,
// ...) and the name the tables compare to decide when to rebuild. The index is saved under
// "LanguageType" in the key-value store; without a saved index the device language is used.
// Engine thread only.
class ConfigLanguageSetting {
public:
    static ConfigLanguageSetting* instance();
    static void release();

    // Reads the saved index (or the device language when none was saved) and sets both fields.
    int queryUsedLanguage();
    int getCurLanguage() const { return languageIndex; }
    std::string getCurLanguageName() const { return languageName; }
    // Saves the index, flushes the store, and sets both fields.
    void setCurLanguage(int index);

    static std::string calcLanguageName(int index);

private:
    ConfigLanguageSetting() = default;
    void apply(int index);

    std::string languageName;
    int languageIndex = 0;

    static std::unique_ptr<ConfigLanguageSetting> s_pInstance;
};
