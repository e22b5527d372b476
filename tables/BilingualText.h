#pragma once

#include "tables/ConfigDataTemplate.h"

#include <string>

// A row of a two-block table of texts: its key, its Chinese text and the text of every other
// language.
struct BilingualText {
    const char* key;
    const char* chinese;
    const char* other;
};

// Loads a table of (key, text) rows from the block of the current language, in array order.
template <class Row, size_t N>
void loadBilingualTexts(const BilingualText (&rows)[N], std::string Row::*text) {
    ConfigDataTemplate<Row>::load([&rows, text](const std::string& languageName) {
        bool chinese = isChineseLanguageName(languageName);
        for (const BilingualText& source : rows) {
            Row row;
            row.key = source.key;
            row.*text = chinese ? source.chinese : source.other;
            ConfigDataTemplate<Row>::enter(std::move(row));
        }
    });
}
