#pragma once

#include "tables/ConfigDataTemplate.h"
#include "tables/ConfigLanguageSetting.h"
#include "tests/support/PlatformFixture.h"

inline void useLanguage(int index) {
    ConfigLanguageSetting::instance()->setCurLanguage(index);
}

// A fresh platform and store; the language setting reads that store again (the reset releases
// it).
class TableFixture : public PlatformFixture {
protected:
    // Puts a table back in its state at start: no rows, not loaded, loaded for "None".
    template <class Row> static void forgetTable() {
        ConfigDataTemplate<Row>::Release();
        ConfigDataTemplate<Row>::isInstance = false;
        ConfigDataTemplate<Row>::lastLoadLanguage = "None";
    }
};

// Language indices of the engine's numbering that the tests use.
enum TestLanguage { kEnglish = 0, kChinese = 1, kFrench = 2, kDutch = 6, kKorean = 8 };
