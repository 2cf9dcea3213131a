#pragma once
// Other programs' windows as the wizard drives them: start a program with a window state,
// find a window by its title, bring it to the front and type keys into it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dw::desktop {

/// The window state a started program is asked to show its window in (the values of the
/// original constants).
enum class WindowStyle : int {
    Hide = 0,
    NormalFocus = 1,
    MinimizedFocus = 2,
    MaximizedFocus = 3,
    NormalNoFocus = 4,
    MinimizedNoFocus = 6,
};

struct WindowInfo {
    int64_t taskId = 0; // the process that owns the window
    int windowId = 0;   // the window among that process's windows
    std::string title;
    bool operator==(const WindowInfo&) const = default;
};

/// The window with this title in any case, else the first whose title begins with it.
std::optional<WindowInfo> findWindow(const std::vector<WindowInfo>& windows,
                                     const std::string& title);

class Desktop {
public:
    virtual ~Desktop() = default;
    /// Starts a program (argv[0] is its path, no shell is involved) and returns its task id;
    /// raises 53 when there is no such file, 70 when it cannot be run, 5 for an empty argv.
    virtual int64_t shell(const std::vector<std::string>& argv, WindowStyle style) = 0;
    /// The windows of the programs that take part, in a stable order.
    virtual std::vector<WindowInfo> windows() = 0;
    /// Brings the window found by title (findWindow) to the front; raises 5 when there is
    /// none.
    virtual void appActivate(const std::string& title) = 0;
    /// Brings the first window of the process with this task id to the front; raises 5 when
    /// the process has no window.
    virtual void appActivate(int64_t taskId) = 0;
    /// Types keys (parseKeys notation, 5 when not valid) into the front window; with wait,
    /// returns once that window has processed them. Nothing happens when no window was
    /// brought to the front.
    virtual void sendKeys(const std::string& keys, bool wait) = 0;
};

} // namespace dw::desktop
