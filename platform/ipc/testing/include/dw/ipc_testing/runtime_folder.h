#pragma once
// A runtime folder of the test's own, so that the sockets a test makes and finds are its own.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace dw::ipc_testing {

/// A fresh temporary folder whose "rt" is the runtime folder (DW_IPC_DIR) while the object
/// lives; the folder and the setting go with it.
class OwnRuntimeFolder {
public:
    explicit OwnRuntimeFolder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        path_ = ::mkdtemp(pattern.data());
        ::setenv("DW_IPC_DIR", (path_ / "rt").c_str(), 1);
    }
    OwnRuntimeFolder(const OwnRuntimeFolder&) = delete;
    OwnRuntimeFolder& operator=(const OwnRuntimeFolder&) = delete;
    ~OwnRuntimeFolder() {
        ::unsetenv("DW_IPC_DIR");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    /// The temporary folder (the runtime folder is its "rt").
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace dw::ipc_testing
