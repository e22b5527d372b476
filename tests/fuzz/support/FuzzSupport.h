#pragma once

#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// What the fuzz targets share. Each input runs inside an InputScope; targets whose parsers make
// textures call startGraphics() first. One thread, as libFuzzer runs inputs.
namespace fuzz {

// Headless GL on Mesa's software rasteriser, brought up once per process.
void startGraphics();

std::string text(const std::uint8_t* data, std::size_t size);

// The dictionary under `key` of a dictionary; empty when either is something else.
const pl::ValueMap& dictionary(const pl::Value& root, const char* key);

// Writes the input to a file of that name in a folder of this process's own, which also holds
// copies of the named fixture files (paths relative to the fixtures folder, copied once), so that
// a parser that reads files beside its own finds them. Returns the file's full path.
std::string writeInput(const std::uint8_t* data, std::size_t size, const std::string& name,
                       std::initializer_list<const char*> besides = {});

// Captures the log lines of one input (bad files log, and printing them slows the run down) and
// afterwards empties the release pool and every cache an input can fill, so that no input sees
// what an earlier one left.
class InputScope {
public:
    InputScope();
    ~InputScope();
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;
};

} // namespace fuzz
