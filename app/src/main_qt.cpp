// DW98_32: the wizard on the Qt backend. The wizard itself reads no arguments; Qt takes its
// own (-style, -platform, ...).

#include "dw/app/program.h"
#include "dw/qt/program.h"

int main(int argc, char** argv) {
    dw::qt::Program window(argc, argv);
    dw::app::Program wizard(window.app(), window.clock(),
                            dw::app::ProgramEnvironment::fromSystem());
    return window.exec([&] { wizard.startup().Main(); });
}
