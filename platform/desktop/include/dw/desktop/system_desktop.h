#pragma once
// The real desktop: programs started with posix_spawn; the windows are those that taking-part
// programs publish through a WindowHost in the per-user runtime folder.
//
// Protocol (ipc frames on <runtime folder>/win-<pid>.sock):
//   kList                       -> kAck with fields id, title, id, title, ...
//   kActivate  id               -> kAck, or kRefuse when the window is gone
//   kKeys      id, key string   -> kAck once the keys were processed, or kRefuse
// The window state asked for at start is passed in the environment as DW_WINDOW_STATE.

#include <functional>
#include <memory>
#include <optional>

#include "dw/desktop/desktop.h"
#include "dw/desktop/keys.h"
#include "dw/ipc/socket.h"
#include "dw/ipc/wait.h"

namespace dw::desktop {

inline constexpr const char* kWindowStateVariable = "DW_WINDOW_STATE";

class SystemDesktop final : public Desktop {
public:
    /// Waits on other programs keep window messages running through the pump.
    explicit SystemDesktop(ipc::EventPump& pump) : pump_(pump) {}

    int64_t shell(const std::vector<std::string>& argv, WindowStyle style) override;
    std::vector<WindowInfo> windows() override;
    void appActivate(const std::string& title) override;
    void appActivate(int64_t taskId) override;
    void sendKeys(const std::string& keys, bool wait) override;

    /// How long a window's program may take to answer a question about its windows.
    void setAnswerTimeoutMs(int ms) { answerTimeoutMs_ = ms; }

private:
    void activate(const WindowInfo& w);
    void reapEnded();
    ipc::EventPump& pump_;
    std::vector<pid_t> started_;
    std::optional<WindowInfo> front_;
    int answerTimeoutMs_ = 5000;
};

/// What a taking-part program runs to publish its windows and receive activations and keys.
class WindowHost {
public:
    /// Listens on the socket of this process.
    WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;
    ~WindowHost();

    int addWindow(std::string title);
    void setTitle(int id, std::string title);
    void removeWindow(int id);

    /// The window was brought to the front.
    std::function<void(int id)> onActivate;
    /// Keys arrived for the window; they count as processed when this returns.
    std::function<void(int id, const std::vector<KeyStroke>& keys)> onKeys;

    /// Waits up to timeoutMs for requests, then answers all that arrived.
    void poll(int timeoutMs);
    std::vector<int> fds() const;

    /// The window state the program was started with (NormalFocus when none was given).
    static WindowStyle requestedStyle();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace dw::desktop
