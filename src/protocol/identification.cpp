/*
 * Joins the constants of build_info, the word of the rule and the evaluation's description into
 * the quoted fields of one line. The version field comes from engineVersion, so both functions
 * report the same text, and neither prints anything.
 */
#include "protocol/identification.h"

#include "board/evaluation_description.h"
#include "build_info.h"

namespace morrow {

namespace {

constexpr const char* kAuthor = "Morrow developers";
constexpr const char* kCountry = "NL";

const char* ruleWord(Rule rule) {
    switch (rule) {
        case Rule::Freestyle: return "Freestyle";
        case Rule::Renju: return "Renju";
        case Rule::Caro: return "Caro";
        case Rule::ExactFive: break;
    }
    // ExactFive breaks out to here, so a value outside the enumeration gets a word too.
    return "ExactFive";
}

}  // namespace

std::string engineVersion() {
    return std::string(build_info::kVersion) + "-" + build_info::kBranch + "-" + build_info::kRevision;
}

std::string aboutLine(Rule rule, const NetworkUse& evaluation) {
    return std::string("name=\"Morrow\", version=\"") + engineVersion() + "\", build=\"" + build_info::kBuild +
           "\", variant=\"" + ruleWord(rule) + " with " + evaluationOfRule(evaluation, rule) + "\", author=\"" +
           kAuthor + "\", country=\"" + kCountry + "\"";
}

}  // namespace morrow
