#include "protocol/identification.h"

#include "build_info.h"

namespace morrow {

namespace {

constexpr const char* kVariant = "ExactFive";  // the default rule; INFO RULE chooses the others
constexpr const char* kAuthor = "Morrow developers";
constexpr const char* kCountry = "NL";

}  // namespace

std::string engineVersion() {
    return std::string(build_info::kVersion) + "-" + build_info::kBranch + "-" + build_info::kRevision;
}

std::string aboutLine() {
    return std::string("name=\"Morrow\", version=\"") + engineVersion() + "\", build=\"" + build_info::kBuild +
           "\", variant=\"" + kVariant + "\", author=\"" + kAuthor + "\", country=\"" + kCountry + "\"";
}

}  // namespace morrow
