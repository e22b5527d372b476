#pragma once

#include "platform/base/Log.h"

#include <map>
#include <string>
#include <vector>

// Text helpers the table loaders share to build their cells.

// The number in at least three digits, as "007".
std::string threeDigits(int number);
std::string joinText(const std::vector<std::string>& parts, const std::string& separator);
// Every part between separators, empty parts included; "" gives one empty part.
std::vector<std::string> splitText(const std::string& text, char separator);

struct NumberRange {
    int first;
    int last;
};

// The row of the key in a table being built, or null (and a log line) when there is none.
template <class Row> Row* rowToChange(std::map<std::string, Row>& rows, const std::string& key) {
    auto found = rows.find(key);
    if (found == rows.end()) {
        pl::logPrint(pl::LOG_ERROR, "tables", "No row %s to change", key.c_str());
        return nullptr;
    }
    return &found->second;
}
