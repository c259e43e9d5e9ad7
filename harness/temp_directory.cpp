#include "harness/temp_directory.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace morrow::harness {

TempDirectory::TempDirectory() {
    // A random name, retried while it is taken; create_directory reports
    // whether this call made the folder, so no two objects share one.
    std::random_device seed;
    std::mt19937_64 rng(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = base / ("morrow-" + std::to_string(rng()));
        if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace morrow::harness
