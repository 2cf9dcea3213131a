#pragma once
// Waiting for another program while the windows stay alive: every wait lets pending window
// messages run between short polls, and a press of Escape during the wait ends it with run-time
// error 287.

#include <cstdint>
#include <functional>

namespace dw::forms {
class Application;
}

namespace dw::ipc {

/// What a wait does between polls.
class EventPump {
public:
    virtual ~EventPump() = default;
    /// Lets pending window messages run once.
    virtual void pumpEvents() = 0;
    /// True once for every press of Escape since the last call.
    virtual bool takeEscape() = 0;
};

/// Remembers that Escape was pressed until a wait takes it. Whoever sees the user's keys
/// presses it while waiting() is true; a key pressed then belongs to the wait, not to the
/// window it was pressed in.
class EscapeLatch {
public:
    void press() { pressed_ = true; }
    bool take() {
        const bool was = pressed_;
        pressed_ = false;
        return was;
    }
    /// True while a wait lets window messages run.
    bool waiting() const { return waits_ > 0; }

    /// Marks the time a wait lets window messages run.
    class Waiting {
    public:
        explicit Waiting(EscapeLatch& latch) : latch_(latch) { ++latch_.waits_; }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;
        ~Waiting() { --latch_.waits_; }

    private:
        EscapeLatch& latch_;
    };

private:
    bool pressed_ = false;
    int waits_ = 0;
};

/// The program's pump: DoEvents of the forms runtime and the program's Escape latch.
class ApplicationPump final : public EventPump {
public:
    ApplicationPump(forms::Application& app, EscapeLatch& escape) : app_(app), escape_(escape) {}
    void pumpEvents() override;
    bool takeEscape() override { return escape_.take(); }

private:
    forms::Application& app_;
    EscapeLatch& escape_;
};

/// For programs without windows (servers, stand-ins): nothing to run, no Escape.
class NullPump final : public EventPump {
public:
    void pumpEvents() override {}
    bool takeEscape() override { return false; }
};

/// How long one poll slice lasts before window messages run again.
inline constexpr int kPollSliceMs = 10;

/// Calls poll (which waits up to the given milliseconds for its peer and returns true when
/// the awaited thing has happened) until it returns true; between calls the pump runs.
/// Escape raises 287; when timeoutMs (>= 0) passes first, timeoutError is raised.
void waitUntil(EventPump& pump, int timeoutMs, int32_t timeoutError,
               const std::function<bool(int sliceMs)>& poll);

} // namespace dw::ipc
