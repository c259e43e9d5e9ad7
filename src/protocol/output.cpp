#include "protocol/output.h"

#include <cstdio>

namespace morrow {

void writeLine(std::string line) {
    line.push_back('\n');
    // One locked stdio call for the whole line keeps it in one piece.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace morrow
