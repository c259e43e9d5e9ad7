// What the program says about itself when a person rather than a board
// manager runs it: --version, and the line for a terminal on standard input.
#pragma once

#include <string>

namespace morrow {

// Name and version, then the build (type, system, processor and the
// instruction level it needs) and the evaluation in use, a line each.
std::string versionText(const std::string& evaluation);

// One line for standard error: what the program is and what it reads.
std::string terminalNotice();

}  // namespace morrow
