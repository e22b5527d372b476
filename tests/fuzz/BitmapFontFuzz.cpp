// Bitmap fonts (".fnt" text and the page pictures it names) and the labels drawn with them.
#include "platform/render/Label.h"
#include "tests/fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startGraphics();
    fuzz::InputScope scope;
    std::string font = fuzz::writeInput(data, size, "font.fnt", {"nodes/digits.png"});
    for (const char* text : {"0123456789", "12\n34 56", ""}) {
        pl::Label::createWithBMFont(font, text, pl::TextHAlignment::CENTER, 12);
    }
    return 0;
}
