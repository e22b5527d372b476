// XML tables: the message tables are read at run time from the pack's files.
#include "tables/XmlTable.h"
#include "tests/fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScope scope;
    XmlTable table;
    table.parse(fuzz::writeInput(data, size, "table.xml"));
    for (auto& [key, row] : table.queryAttributes()) {
        for (const auto& [name, value] : row->values()) {
            row->convertToInt(name);
            row->convertToFloat(name);
            row->convertToBool(name);
        }
        table.queryAttribute(key);
    }
    return 0;
}
