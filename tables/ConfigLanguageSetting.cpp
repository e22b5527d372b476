#include "tables/ConfigLanguageSetting.h"

#include "platform/base/ProcessReset.h"
#include "platform/engine/UserDefault.h"

namespace {

const char* const kLanguageKey = "LanguageType";
const int kNoLanguageSaved = -1;
const int kEnglish = 0;

// The device's language in the engine's numbering. The platform layer has no query for it yet,
// so a device without a saved choice runs in English.
int deviceLanguage() {
    return kEnglish;
}

} // namespace

std::unique_ptr<ConfigLanguageSetting> ConfigLanguageSetting::s_pInstance;

namespace {
// The language is read from the store again on the next use.
const bool languageReset = pl::ProcessReset::add(pl::ProcessReset::SERVICES, "language",
                                                 [] { ConfigLanguageSetting::release(); });
} // namespace

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (!s_pInstance) {
        s_pInstance.reset(new ConfigLanguageSetting());
        s_pInstance->queryUsedLanguage();
    }
    return s_pInstance.get();
}

void ConfigLanguageSetting::release() {
    s_pInstance.reset();
}

int ConfigLanguageSetting::queryUsedLanguage() {
    int index = pl::UserDefault::getInstance().getIntegerForKey(kLanguageKey, kNoLanguageSaved);
    if (index == kNoLanguageSaved) {
        index = deviceLanguage();
    }
    apply(index);
    return index;
}

void ConfigLanguageSetting::setCurLanguage(int index) {
    pl::UserDefault& store = pl::UserDefault::getInstance();
    store.setIntegerForKey(kLanguageKey, index);
    store.flush();
    apply(index);
}

std::string ConfigLanguageSetting::calcLanguageName(int index) {
    // Index 6 (Dutch) has no name of its own and shares "Default" with every unknown index.
    static const char* const names[] = {"English",   "Chinese",    "French",  "Italian", "German",
                                        "Spanish",   "Default",    "Russian", "Korean",  "Japanese",
                                        "Hungarian", "Portuguese", "Arabic"};
    const int count = static_cast<int>(sizeof(names) / sizeof(names[0]));
    return index >= 0 && index < count ? names[index] : "Default";
}

void ConfigLanguageSetting::apply(int index) {
    languageIndex = index;
    languageName = calcLanguageName(index);
}
