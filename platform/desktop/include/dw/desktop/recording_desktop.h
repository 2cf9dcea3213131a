#pragma once
// A desktop for tests: windows are scripted, and every call is recorded in order.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dw/desktop/desktop.h"

namespace dw::desktop {

class RecordingDesktop final : public Desktop {
public:
    /// Started command lines also go to started when given (the headless backend's
    /// startedProcesses()).
    explicit RecordingDesktop(std::vector<std::string>* started = nullptr) : started_(started) {}

    /// A window that appActivate and windows() know.
    void addWindow(std::string title, int64_t taskId = 0);
    void removeWindows(const std::string& title);
    /// Programs that shell() finds missing (53).
    std::set<std::string> missingPrograms;
    /// Runs for every sendKeys, with the title of the front window.
    std::function<void(const std::string& front, const std::string& keys)> onKeys;

    /// "shell <argv joined by blanks> style <n>", "activate <title>", "activate task <id>",
    /// "keys <keys>" or "keys <keys> nowait".
    const std::vector<std::string>& calls() const { return calls_; }
    int64_t nextTaskId = 1000;

    int64_t shell(const std::vector<std::string>& argv, WindowStyle style) override;
    std::vector<WindowInfo> windows() override { return windows_; }
    void appActivate(const std::string& title) override;
    void appActivate(int64_t taskId) override;
    void sendKeys(const std::string& keys, bool wait) override;

private:
    std::vector<std::string>* started_;
    std::vector<WindowInfo> windows_;
    std::vector<std::string> calls_;
    std::string front_;
    int nextWindowId_ = 1;
};

} // namespace dw::desktop
