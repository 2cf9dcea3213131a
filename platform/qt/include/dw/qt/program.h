#pragma once
// The wizard's entry into the real window system, without any Qt header:
//
//     int main(int argc, char** argv) {
//         dw::qt::Program program(argc, argv);
//         Wizard wizard(program.app(), ...);          // registers its forms
//         return program.exec([&] { wizard.Main(); }); // start-up runs as the first event
//     }
//
// exec() runs the start-up function through Application::dispatch (so an unhandled error or
// End unwinds there), then runs the event loop until the program ends. A program that ended
// during start-up returns at once.

#include <functional>
#include <memory>
#include <string>

namespace dw {
class Clock;
}
namespace dw::forms {
class Application;
}

namespace dw::qt {

class QtBackend;

struct ProgramOptions {
    /// Logical DPI for twips ⇄ pixels; 0 takes the screen's.
    double dpi = 0;
    /// Widget style when neither the command line (-style) nor QT_STYLE_OVERRIDE names one.
    std::string style = "Fusion";
};

class Program {
public:
    /// Creates the QApplication (argc and argv must outlive the program), the system clock,
    /// the backend and the application object.
    Program(int& argc, char** argv, ProgramOptions options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    forms::Application& app();
    QtBackend& backend();
    const Clock& clock() const;

    /// Runs startUp as the first event, then the event loop until the program ends. Returns
    /// the process exit code (0).
    int exec(const std::function<void()>& startUp);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Shorthand for a start-up whose state lives in the caller: builds a Program, hands its
/// Application to startUp inside the first event, and runs the event loop.
int run(int& argc, char** argv, const std::function<void(forms::Application&)>& startUp,
        ProgramOptions options = {});

} // namespace dw::qt
