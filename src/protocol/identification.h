// The ABOUT line: name, version, build, variant, author and country, all
// fixed when the program is built.
#pragma once

#include <string>

namespace morrow {

// Version number, branch and eight hex digits of the source revision.
std::string engineVersion();

std::string aboutLine();

}  // namespace morrow
