#include "dw/app/program.h"

#include <memory>

#include "dw/registry/registry.h"
#include "dw/shell/pages.h"

namespace dw::app {

ProgramEnvironment ProgramEnvironment::fromSystem() {
    return ProgramEnvironment{shell::Paths{shell::Paths::executableFolder()},
                              shell::SingleInstance::defaultFolder(),
                              registry::defaultRegistryPath(), Locale::fromEnvironment()};
}

Program::Program(forms::Application& app, const Clock& clock, ProgramEnvironment env)
    : app_(app), clock_(clock), env_(std::move(env)), state_(env_.paths),
      errors_(app_, clock_, env_.locale, state_.paths), settings_(app_, errors_, state_),
      registry_(errors_, env_.registryFile), placement_(app_, errors_),
      instance_(env_.runtimeFolder),
      startup_(app_, clock_, errors_, settings_, placement_, state_, instance_, hooks_) {
    registerForms();
}

void Program::registerForms() {
    app_.registerForm<shell::FrmSplash>();
    app_.registerForm(shell::FrmMDIMain::kName, [this](forms::Application& a) {
        return std::make_unique<shell::FrmMDIMain>(a,
                                                   [this] { startup_.serviceInstanceRequests(); });
    });
    app_.registerForm(shell::FrmPlatform::kName, [this](forms::Application& a) {
        return std::make_unique<shell::FrmPlatform>(a, state_);
    });
}

void Program::start() {
    app_.dispatch([this] { startup_.Main(); });
}

} // namespace dw::app
