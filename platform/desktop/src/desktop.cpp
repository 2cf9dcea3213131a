#include "dw/desktop/desktop.h"

#include <algorithm>
#include <cctype>

#include "dw/desktop/keys.h"
#include "dw/desktop/recording_desktop.h"
#include "dw/runtime/error.h"
#include "dw/runtime/text.h"

namespace dw::desktop {

std::optional<WindowInfo> findWindow(const std::vector<WindowInfo>& windows,
                                     const std::string& title) {
    for (const auto& w : windows) {
        if (equalsNoCase(w.title, title)) {
            return w;
        }
    }
    for (const auto& w : windows) {
        if (w.title.size() >= title.size() &&
            equalsNoCase(std::string_view(w.title).substr(0, title.size()), title)) {
            return w;
        }
    }
    return std::nullopt;
}

// RecordingDesktop ------------------------------------------------------------------------

void RecordingDesktop::addWindow(std::string title, int64_t taskId) {
    windows_.push_back({taskId, nextWindowId_++, std::move(title)});
}

void RecordingDesktop::removeWindows(const std::string& title) {
    std::erase_if(windows_, [&](const WindowInfo& w) { return w.title == title; });
}

int64_t RecordingDesktop::shell(const std::vector<std::string>& argv, WindowStyle style) {
    if (argv.empty()) {
        raise(err::kIllegalFunctionCall);
    }
    if (missingPrograms.contains(argv[0])) {
        raise(err::kFileNotFound);
    }
    std::string line;
    for (const auto& a : argv) {
        line += (line.empty() ? "" : " ") + a;
    }
    calls_.push_back("shell " + line + " style " + std::to_string(static_cast<int>(style)));
    if (started_ != nullptr) {
        started_->push_back(line);
    }
    return nextTaskId++;
}

void RecordingDesktop::appActivate(const std::string& title) {
    calls_.push_back("activate " + title);
    const auto w = findWindow(windows_, title);
    if (!w) {
        raise(err::kIllegalFunctionCall);
    }
    front_ = w->title;
}

void RecordingDesktop::appActivate(int64_t taskId) {
    calls_.push_back("activate task " + std::to_string(taskId));
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [&](const WindowInfo& w) { return w.taskId == taskId; });
    if (it == windows_.end()) {
        raise(err::kIllegalFunctionCall);
    }
    front_ = it->title;
}

void RecordingDesktop::sendKeys(const std::string& keys, bool wait) {
    (void)parseKeys(keys);
    calls_.push_back("keys " + keys + (wait ? "" : " nowait"));
    if (onKeys) {
        onKeys(front_, keys);
    }
}

} // namespace dw::desktop
