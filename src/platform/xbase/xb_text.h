#pragma once
// Text at the table edge: a table's code-page byte decides how its bytes turn
// into the program's UTF-8 and back.
#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

std::string FileToUtf8(std::string_view bytes, uint8_t codePage);
// The same, keeping the text itself when it is ASCII (the rule): no copy.
std::string FileToUtf8(std::string &&bytes, uint8_t codePage);
std::string Utf8ToFile(std::string_view utf8, uint8_t codePage);
// Upper / lower case of table bytes (the code page's letters; ASCII at least).
std::string UpperBytes(std::string_view bytes, uint8_t codePage);
std::string LowerBytes(std::string_view bytes, uint8_t codePage);

// The log line for engine faults the caller does not see otherwise.
void LogEngineError(std::string_view text);
// The log line for what the engine mends on its own (a step of a repair).
void LogEngineNote(std::string_view text);

// A host path of a table (backslashes, any case, ".DBF" implied) as a file path.
std::string ResolveTableFile(std::string_view hostPath);

}  // namespace xbase
