// A fresh, uniquely named folder under the system's temporary directory,
// removed with everything in it when the object goes away.
#pragma once

#include <filesystem>
#include <string>

namespace morrow::harness {

class TempDirectory {
public:
    TempDirectory();  // throws std::runtime_error when no folder can be made
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace morrow::harness
