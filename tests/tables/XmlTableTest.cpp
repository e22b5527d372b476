/*
 * Checks the path from an XML file to typed rows: XmlTable parses files into attribute rows,
 * XmlTableAttributes converts their values, and ConfigDataTemplateXml serves MessageTemplate rows
 * for the current language. Tests named XmlAttributes fill a row by hand and need no files. The
 * others read fixture files, so the search path must be set before the first parse or lookup.
 * Message tests also reset their static table, which would otherwise carry rows from one test to
 * the next.
 */
#include "tables/XmlTable.h"

#include "platform/engine/FileUtils.h"
#include "tables/ConfigDataTemplateXml.h"
#include "tables/MessageTemplate.h"
#include "tests/tables/TableFixture.h"

#include <string>

namespace {

class XmlTableFiles : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        pl::FileUtils::getInstance().setSearchPaths({std::string(GAME_FIXTURES_DIR) + "/tables/"});
    }

    // Returns a marker for a missing row, because a row that merely lacks "Text" already converts
    // to an empty string.
    static std::string text(const XmlTable& table, const std::string& key) {
        const XmlTableAttributes* row = table.queryAttribute(key);
        return row != nullptr ? row->convertToString("Text") : "<no row>";
    }
};

TEST_F(XmlTableFiles, ReadsRowsOfTheFirstTableWithEntitiesAndBlanks) {
    XmlTable table;
    table.parse("valid.xml");
    EXPECT_EQ(table.queryAttributes().size(), 3u);
    EXPECT_EQ(text(table, "greeting"), "Tom & Jerry say \"hi\"");
    EXPECT_EQ(text(table, "spaced"), "  two  blanks  ");
    EXPECT_EQ(text(table, "first-attribute-key"), "keyed by Id");
    EXPECT_EQ(table.queryAttribute("second"), nullptr);
    EXPECT_EQ(table.queryAttribute("outside"), nullptr);
    EXPECT_EQ(table.queryAttribute("second-table"), nullptr);
    EXPECT_EQ(table.queryAttributes().size(), 3u) << "a query adds no row";
}

TEST_F(XmlTableFiles, KeyGivenTwiceKeepsTheFirstRowAcrossFiles) {
    XmlTable table;
    table.parse("valid.xml");
    EXPECT_EQ(text(table, "greeting"), "Tom & Jerry say \"hi\"");
    // A second parse adds to the rows already held: the three from the first file and "added" make
    // four.
    table.parse("more.xml");
    EXPECT_EQ(text(table, "greeting"), "Tom & Jerry say \"hi\"");
    EXPECT_EQ(text(table, "added"), "new in the second file");
    EXPECT_EQ(table.queryAttributes().size(), 4u);
}

TEST_F(XmlTableFiles, ConvertsAttributesLikeTheCFunctions) {
    XmlTable table;
    table.parse("valid.xml");
    const XmlTableAttributes* greeting = table.queryAttribute("greeting");
    const XmlTableAttributes* spaced = table.queryAttribute("spaced");
    ASSERT_NE(greeting, nullptr);
    ASSERT_NE(spaced, nullptr);
    EXPECT_EQ(greeting->convertToInt("Count"), 12);
    EXPECT_EQ(spaced->convertToInt("Count"), -7);
    // Text that does not start with a number converts to 0, and so does a missing attribute. A
    // caller cannot tell either from a stored 0.
    EXPECT_EQ(greeting->convertToInt("Text"), 0);
    EXPECT_EQ(greeting->convertToInt("Missing"), 0);
    EXPECT_FLOAT_EQ(greeting->convertToFloat("Scale"), 0.5f);
    EXPECT_FLOAT_EQ(greeting->convertToFloat("Missing"), 0.0f);
    EXPECT_TRUE(greeting->convertToBool("Flag"));
    EXPECT_FALSE(spaced->convertToBool("Flag"));
    EXPECT_EQ(greeting->convertToString("Missing"), "");
}

TEST(XmlAttributes, BoolIsANonZeroNumberOrExactlyTrue) {
    // Blanks around a number are accepted, so " 3 " is true, but the word must match exactly, so
    // "true " is false. "0x1" is read as decimal and stops after the 0.
    const std::pair<const char*, bool> cases[] = {{"1", true},     {"2", true},     {"-1", true},
                                                  {"true", true},  {"0", false},    {"", false},
                                                  {"TRUE", false}, {"yes", false},  {"0x1", false},
                                                  {" 3 ", true},   {"true ", false}};
    for (const auto& [value, expected] : cases) {
        XmlTableAttributes row;
        row.add("Flag", value);
        EXPECT_EQ(row.convertToBool("Flag"), expected) << '"' << value << '"';
    }
    EXPECT_FALSE(XmlTableAttributes().convertToBool("Flag"));
}

TEST(XmlAttributes, NumbersOutOfRangeAreClampedNotUndefined) {
    XmlTableAttributes row;
    row.add("Big", "99999999999999999999");
    row.add("Small", "-99999999999999999999");
    row.add("Huge", "1e300");
    EXPECT_EQ(row.convertToInt("Big"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int.
    EXPECT_EQ(row.convertToInt("Small"), -2147483647 - 1);
    EXPECT_TRUE(std::isinf(row.convertToFloat("Huge")));
}

// The XML parser rejects an element that repeats an attribute name, and with it the document.
TEST_F(XmlTableFiles, RepeatedAttributeNameRejectsTheDocument) {
    expectLog("XML table duplicate_attribute.xml is malformed: Error=XML_ERROR_PARSING_ATTRIBUTE "
              "ErrorID=7 (");
    XmlTable table;
    table.parse("duplicate_attribute.xml");
    EXPECT_TRUE(table.queryAttributes().empty());
}

// Repeated names are harmless when a row is filled through add(): the first value stays and no
// second entry appears.
TEST(XmlAttributes, RepeatedNameKeepsTheFirstValue) {
    XmlTableAttributes row;
    row.add("Text", "first");
    row.add("Text", "second");
    EXPECT_EQ(row.convertToString("Text"), "first");
    EXPECT_EQ(row.values().size(), 1u);
}

TEST_F(XmlTableFiles, FilesWithoutATableGiveNoRows) {
    expectLog(
        "XML table malformed.xml is malformed: Error=XML_ERROR_PARSING_ATTRIBUTE ErrorID=7 (");
    for (const char* file : {"missing_root.xml", "malformed.xml", "empty.xml", "absent.xml"}) {
        // A new table for each file, so that rows from one file could not hide or cause a failure
        // in the next.
        XmlTable table;
        table.parse(file);
        EXPECT_TRUE(table.queryAttributes().empty()) << file;
    }
}

TEST_F(XmlTableFiles, MalformedFileIsLogged) {
    expectLog(
        "XML table malformed.xml is malformed: Error=XML_ERROR_PARSING_ATTRIBUTE ErrorID=7 (");
    XmlTable table;
    table.parse("malformed.xml");
    bool logged = false;
    for (const pl::LogEntry& entry : pl::LogCapture::entries()) {
        // Any one matching entry is enough; the flag stays true once set, whatever is logged
        // afterwards.
        logged = logged || entry.text.find("malformed.xml is malformed") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(XmlTableFiles, RowWithoutAttributesIsSkipped) {
    expectLog("XML table no_attributes.xml: row <Row> without attributes skipped");
    XmlTable table;
    table.parse("no_attributes.xml");
    // Only the bare row is dropped; reading goes on and the rows after it are kept.
    EXPECT_EQ(table.queryAttributes().size(), 2u);
    EXPECT_EQ(text(table, "after"), "kept");
    // Key and text are the same string here, as happens when "Text" is the first attribute and so
    // supplies the key.
    EXPECT_EQ(text(table, "no key attribute first"), "no key attribute first");
    EXPECT_EQ(table.queryAttribute(""), nullptr);
}

using Messages = ConfigDataTemplateXml<MessageTemplate>;

class MessageTable : public XmlTableFiles {
protected:
    void SetUp() override {
        XmlTableFiles::SetUp();
        // The table is static and remembers its language. Without this reset, English rows loaded
        // by one test could still answer in MissingFileGivesAnEmptyTable, which also uses English.
        forgetTable<MessageTemplate>();
    }
    static std::string message(const std::string& key) {
        const MessageTemplate* row = Messages::Tem(key);
        return row != nullptr ? row->text : "<no row>";
    }
};

TEST_F(MessageTable, ReadsTheFileOfTheLanguage) {
    useLanguage(kChinese);
    EXPECT_EQ(message("welcome"), "欢迎！");
    EXPECT_EQ(message("bye"), "<no row>");
    useLanguage(kKorean);
    EXPECT_EQ(message("welcome"), "환영합니다!");
    // Switching language replaces the rows: only the Korean one is left.
    EXPECT_EQ(Messages::mapdata.size(), 1u);
    useLanguage(kDutch);
    // Dutch gets the English wording, and "bye" is found again although the Chinese table had no
    // such row.
    EXPECT_EQ(message("welcome"), "Welcome!");
    EXPECT_EQ(message("bye"), "Bye!");
}

TEST_F(MessageTable, FileNamesFollowTheLanguageName) {
    EXPECT_EQ(MessageTemplate::fileForLanguage("Chinese"), "configXml/MessageTemplate_Chinese.xml");
    EXPECT_EQ(MessageTemplate::fileForLanguage("Korean"), "configXml/MessageTemplate_Korean.xml");
    EXPECT_EQ(MessageTemplate::fileForLanguage("Default"), "configXml/MessageTemplate.xml");
    EXPECT_EQ(MessageTemplate::fileForLanguage("English"), "configXml/MessageTemplate.xml");
}

TEST_F(MessageTable, RowsWithoutKeyShareTheEmptyKeyOnce) {
    useLanguage(kEnglish);
    EXPECT_EQ(message(""), "another without key");
    // Rows without a key are stored under the empty string, and however many there are, they add
    // one entry to the three.
    EXPECT_EQ(Messages::mapdata.size(), 3u);
}

TEST_F(MessageTable, MissingFileGivesAnEmptyTable) {
    // The path must change before message() is called, since that lookup triggers the load.
    pl::FileUtils::getInstance().setSearchPaths({std::string(GAME_FIXTURES_DIR) + "/none/"});
    useLanguage(kEnglish);
    EXPECT_EQ(message("welcome"), "<no row>");
    EXPECT_TRUE(Messages::mapdata.empty());
    // An absent file still counts as loaded, which sets this state apart from the one forgetTable
    // leaves, where the table is empty and isInstance is false.
    EXPECT_TRUE(Messages::isInstance);
}

} // namespace
