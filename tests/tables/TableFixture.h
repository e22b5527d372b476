#pragma once

#include "tables/ConfigLanguageSetting.h"
#include "tests/support/PlatformFixture.h"

// A fresh platform and store, and a language setting that reads that store again.
class TableFixture : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        ConfigLanguageSetting::release();
    }
    void TearDown() override {
        ConfigLanguageSetting::release();
        PlatformFixture::TearDown();
    }

    static void useLanguage(int index) { ConfigLanguageSetting::instance()->setCurLanguage(index); }
};

// Language indices of the engine's numbering that the tests use.
enum TestLanguage { kEnglish = 0, kChinese = 1, kFrench = 2, kDutch = 6, kKorean = 8 };
