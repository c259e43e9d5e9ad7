// A fresh, uniquely named folder under the system's temporary directory,
// removed with everything in it when the object goes away.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace morrow::test {

class TempDirectory {
public:
    TempDirectory() {
        // A random name, retried while it is taken; create_directory reports
        // whether this call made the folder, so no two objects share one.
        std::random_device seed;
        std::mt19937_64 rng(seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = base / ("morrow-test-" + std::to_string(rng()));
            if (std::filesystem::create_directory(path_)) return;
        }
        throw std::runtime_error("cannot create a temporary directory");
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace morrow::test
