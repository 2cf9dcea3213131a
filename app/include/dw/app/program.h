#pragma once
// The wizard put together: the one object that owns the program's state and the modules
// that work on it. A backend (the real window system or the headless one) drives it.

#include <filesystem>

#include "dw/forms/application.h"
#include "dw/runtime/clock.h"
#include "dw/runtime/locale.h"
#include "dw/shell/errors.h"
#include "dw/shell/instance.h"
#include "dw/shell/paths.h"
#include "dw/shell/placement.h"
#include "dw/shell/registry_reader.h"
#include "dw/shell/settings.h"
#include "dw/shell/startup.h"
#include "dw/shell/state.h"

namespace dw::app {

/// Where the program finds its files and its peers; tests give their own.
struct ProgramEnvironment {
    shell::Paths paths;
    /// The per-user folder of the single-instance lock and socket.
    std::filesystem::path runtimeFolder;
    /// The registry file.
    std::filesystem::path registryFile;
    Locale locale;

    /// The real program's: the executable's folder, the user's runtime folder, the registry
    /// file named by the environment, the locale of the environment.
    static ProgramEnvironment fromSystem();
};

class Program {
public:
    Program(forms::Application& app, const Clock& clock, ProgramEnvironment env);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Runs Main as the program's first event.
    void start();

    forms::Application& app() { return app_; }
    shell::ProgramState& state() { return state_; }
    shell::ErrorReport& errors() { return errors_; }
    shell::Settings& settings() { return settings_; }
    shell::RegistryReader& registry() { return registry_; }
    shell::Placement& placement() { return placement_; }
    shell::SingleInstance& instance() { return instance_; }
    shell::Startup& startup() { return startup_; }
    /// The steps of Main that other modules provide; set them before start().
    shell::StartupHooks& hooks() { return hooks_; }
    const ProgramEnvironment& environment() const { return env_; }

private:
    void registerForms();

    forms::Application& app_;
    const Clock& clock_;
    ProgramEnvironment env_;
    shell::ProgramState state_;
    shell::ErrorReport errors_;
    shell::Settings settings_;
    shell::RegistryReader registry_;
    shell::Placement placement_;
    shell::SingleInstance instance_;
    shell::StartupHooks hooks_;
    shell::Startup startup_;
};

} // namespace dw::app
