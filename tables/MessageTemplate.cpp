/*
 * Fills the message table from the XML file chosen by language name, entering one row per parsed
 * element; a repeated key keeps its first text.
 */
#include "tables/MessageTemplate.h"

#include "tables/ConfigDataTemplateXml.h"
#include "tables/XmlTable.h"

// Only these two names have their own file; "English", "Default" and the rest share the one
// without suffix.
std::string MessageTemplate::fileForLanguage(const std::string& languageName) {
    if (languageName == "Chinese" || languageName == "Korean") {
        return "configXml/MessageTemplate_" + languageName + ".xml";
    }
    return "configXml/MessageTemplate.xml";
}

void MessageTemplate::InitData() {
    using MessageTable = ConfigDataTemplateXml<MessageTemplate>;
    MessageTable::load([](const std::string& languageName) {
        XmlTable file;
        file.parse(fileForLanguage(languageName));
        for (const auto& [key, attributes] : file.queryAttributes()) {
            MessageTemplate row;
            row.key = attributes->convertToString("Key");
            row.text = attributes->convertToString("Text");
            MessageTable::enter(std::move(row));
        }
    });
}
