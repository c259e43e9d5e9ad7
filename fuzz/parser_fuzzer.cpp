// Fuzzes the number and coordinate parsers and the readers built on them.
// Beyond staying inside its input, each one is held to what its callers rely
// on: readDecimal reads what strtoll reads, a coordinate pair lies on the
// board, trimming leaves no trim character at either end, an INFO key or a
// command word found begins the text it was found in.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "protocol/command_table.h"
#include "protocol/info_command.h"
#include "protocol/parsing.h"
#include "protocol/settings.h"

using namespace morrow;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool isTrimCharacter(char c) { return kTrimCharacters.find(c) != std::string_view::npos; }

void checkDecimal(std::string_view text) {
    const std::string terminated(text);
    errno = 0;
    char* end = nullptr;
    const long long expected = std::strtoll(terminated.c_str(), &end, 10);
    const std::optional<std::int64_t> number = readDecimal(text);
    require(number.has_value() == (end != terminated.c_str()));
    if (number) require(*number == expected);
}

void checkNumberList(std::string_view text, std::string_view delimiters) {
    const std::vector<std::int64_t> numbers = parseNumberList(text, delimiters);
    require(numbers.size() <= text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes choose a board of any size up to 255 x 255, the
    // rest is the text.
    if (size < 2) return 0;
    const int width = data[0];
    const int height = data[1];
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

    checkDecimal(text);
    checkNumberList(text, ",");
    checkNumberList(text, " ,");

    if (const std::optional<Coordinates> pair = parseCoordinates(text, width, height))
        require(pair->x >= 0 && pair->x < width && pair->y >= 0 && pair->y < height);

    const std::string_view trimmed = trimWhitespace(text);
    require(trimmed.empty() || (!isTrimCharacter(trimmed.front()) && !isTrimCharacter(trimmed.back())));
    require(trimWhitespace(trimmed) == trimmed);

    std::string upper(text);
    upperCaseAscii(upper);
    const CommandLine command = lookupCommand(upper);
    require(upper.starts_with(command.word));
    const InfoSplit split = splitInfoKey(command.argument);
    for (const InfoKeyWord& entry : kInfoKeyTable)
        if (entry.key == split.key) require(command.argument.starts_with(entry.word));
    if (const std::optional<InfoSetting> info = readInfo(command.argument)) require(info->key != InfoKey::None);

    TuningParameters tuning;
    applyTuningText(tuning, text);
    require(tuning.bits < (1u << 24));
    for (int i = 0; i < kTuningParameterCount; ++i)
        require(tuning.values[static_cast<std::size_t>(i)] < (1u << kTuningParameterTable[i].bits));

    std::vector<std::string> words;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        words.emplace_back(rest.substr(0, blank));
        rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
    }
    const CommandLineOptions options = parseCommandLine(words);
    require(options.threads != 0 && options.multiPV != 0);
    return 0;
}
