// The engine program of this build as a child process of a test, and
// whether the tests run under the sanitizers. POSIX.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness/child_process.h"

namespace morrow::test {

// Whether the tests run under the sanitizers (slower engine: fewer and
// shorter games, wider tolerances and deadlines).
inline bool sanitizedBuild() {
    const char* flag = std::getenv("MORROW_SANITIZED");
    return flag != nullptr && std::string_view(flag) == "1";
}

// The engine program of this build, with the given arguments, in the given
// working directory (see harness::startChildProcess).
inline harness::EngineChild startEngineChild(const std::filesystem::path& workingDirectory,
                                             std::vector<std::string> arguments = {},
                                             std::uint64_t addressSpaceBytes = 0) {
    arguments.insert(arguments.begin(), MORROW_ENGINE_PATH);
    harness::ChildOptions options;
    options.addressSpaceBytes = addressSpaceBytes;
    return harness::startChildProcess(std::move(arguments), workingDirectory, options);
}

}  // namespace morrow::test
