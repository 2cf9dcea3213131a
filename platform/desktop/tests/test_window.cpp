// A program that takes part in the desktop, for the tests: test_window <title> <log file>.
// Logs the window state it was started with, every activation and every key it receives
// (one stroke a line, in key-string notation); Alt+F4 closes it.
#include <fstream>
#include <string>

#include "dw/desktop/system_desktop.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    std::ofstream log(argv[2], std::ios::app);
    log << "style " << static_cast<int>(dw::desktop::WindowHost::requestedStyle()) << std::endl;
    dw::desktop::WindowHost host;
    host.addWindow(argv[1]);
    host.addWindow(std::string(argv[1]) + " - second");
    bool closed = false;
    host.onActivate = [&](int id) {
        log << "activate " << id << std::endl;
    };
    host.onKeys = [&](int id, const std::vector<dw::desktop::KeyStroke>& keys) {
        for (const auto& k : keys) {
            log << id << " " << dw::desktop::keyText(k) << std::endl;
            closed = closed || (k.alt && k.key == "F4");
        }
    };
    while (!closed) {
        host.poll(100);
    }
    host.poll(0);
    return 0;
}
