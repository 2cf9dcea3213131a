#pragma once
// Starting the Psion installer program: a program started with a window state, not waited
// for. The real starter uses posix_spawn with an argument vector (never a shell); tests
// give a recording one.

#include <sys/types.h>

#include <string>
#include <vector>

namespace dw::psion {

/// The window state the installer is started in: maximised and active.
inline constexpr int kMaximizedFocus = 3;

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    /// Starts argv[0] with the arguments after it and returns at once. Raises 53 when the
    /// program does not exist or cannot be run, 75 when it cannot be started.
    virtual void start(const std::vector<std::string>& argv, int windowState) = 0;
};

/// Starts programs with posix_spawn; the window state goes to the program as
/// DW_WINDOW_STATE in its environment. Children that have ended are reaped at each start and
/// when the starter goes, so none stays a zombie.
class SpawnStarter final : public ProgramStarter {
public:
    SpawnStarter() = default;
    SpawnStarter(const SpawnStarter&) = delete;
    SpawnStarter& operator=(const SpawnStarter&) = delete;
    ~SpawnStarter() override;

    void start(const std::vector<std::string>& argv, int windowState) override;
    /// Waits for every program started and returns the exit status of the last one
    /// (-1 for none or an abnormal end).
    int waitAll();

private:
    void reapEnded();
    std::vector<pid_t> children_;
};

} // namespace dw::psion
