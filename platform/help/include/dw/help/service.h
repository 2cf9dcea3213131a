#pragma once
// Opens help topics for the program: every help request (a page's Help button, a menu entry,
// F1 in a message box) comes here with the help file and the topic number.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "dw/forms/application.h"
#include "dw/help/help_file.h"

namespace dw::help {

class HelpViewer;

class HelpService {
public:
    /// Registers the viewer window (HelpViewer::kName) with the application.
    explicit HelpService(forms::Application& app);
    HelpService(const HelpService&) = delete;
    HelpService& operator=(const HelpService&) = delete;

    /// Shows the topic in the viewer window, loading the help file when it is new or has
    /// changed on disk. A missing or unreadable file, or one without topics, is reported in
    /// a message box and false returned; the program goes on.
    bool show(const std::filesystem::path& helpFile, int32_t context);

    /// show() in the shape of forms::Backend::showHelp, for a backend to call.
    std::function<void(const std::string&, int)> handler();

    /// The message shown when the file cannot be used.
    static std::string missingFileMessage(const std::filesystem::path& helpFile);
    static std::string unreadableFileMessage(const std::filesystem::path& helpFile);
    static std::string emptyFileMessage(const std::filesystem::path& helpFile);

private:
    std::shared_ptr<const HelpFile> fileFor(const std::filesystem::path& path);

    forms::Application& app_;
    std::filesystem::path cachedPath_;
    std::filesystem::file_time_type cachedTime_{};
    std::uintmax_t cachedSize_ = 0;
    std::shared_ptr<const HelpFile> cached_;
};

} // namespace dw::help
