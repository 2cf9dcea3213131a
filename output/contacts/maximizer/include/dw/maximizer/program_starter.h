#pragma once
// Starting another program by its path: the program alone as its argument list, never
// through a shell, so nothing in the path can change what runs.

#include <string>
#include <sys/types.h>
#include <vector>

namespace dw::maximizer {

/// A normal window that does not take the focus (the window style of the start).
inline constexpr int kNormalNoFocus = 4;

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    /// Starts the program and returns at once. Raises 53 for an empty path or a program that
    /// is not there, 70 for one that may not be run, 5 when it cannot be started otherwise.
    virtual void startProgram(const std::string& program, int windowStyle) = 0;
};

/// posix_spawn with argv {program}; the window style reaches the program in DW_WINDOW_STYLE,
/// for a program that can honour it. Programs that have ended are reaped at the next start
/// and when the starter goes.
class SpawnStarter final : public ProgramStarter {
public:
    SpawnStarter() = default;
    SpawnStarter(const SpawnStarter&) = delete;
    SpawnStarter& operator=(const SpawnStarter&) = delete;
    ~SpawnStarter() override;
    void startProgram(const std::string& program, int windowStyle) override;

private:
    void reap();
    std::vector<pid_t> children_;
};

} // namespace dw::maximizer
