// A folder of the fuzz harness's own for the files an input makes, in memory
// when the system has a memory file system; removed when the fuzzer exits.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace morrow::fuzzing {

inline std::filesystem::path makeScratchFolder(std::string_view name) {
    struct Remover {
        std::filesystem::path path;
        ~Remover() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    static Remover remover;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    remover.path = base / (std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(remover.path);
    return remover.path;
}

}  // namespace morrow::fuzzing
