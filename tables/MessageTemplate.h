#pragma once

#include <string>

// One message of the XML message table, read from "configXml/MessageTemplate_Chinese.xml",
// "configXml/MessageTemplate_Korean.xml" or "configXml/MessageTemplate.xml" by the language
// name. Each row of the file has the attributes "Key" and "Text", "Key" first.
struct MessageTemplate {
    std::string key;
    std::string text;

    // The file the table is read from for a language name.
    static std::string fileForLanguage(const std::string& languageName);
    static void InitData();
};
