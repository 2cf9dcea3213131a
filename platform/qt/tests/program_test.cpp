#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "dw/forms/application.h"
#include "dw/qt/backend.h"
#include "dw/qt/program.h"

namespace dw::qt {
namespace {

using namespace dw::forms;

class Splash : public Form {
public:
    static constexpr const char* kName = "frmSplash";
    explicit Splash(Application& app) : Form(app, kName) {
        setCaption("Dayweave 1998");
        cmdEnd = &add<CommandButton>("cmdEnd");
        cmdEnd->setCaption("&End");
        cmdEnd->onClick = [&app] {
            app.end();
        };
    }
    CommandButton* cmdEnd;
};

// Start-up runs as the first event, the event loop runs until a handler ends the program,
// and exec returns with every window closed.
TEST(QtProgram, RunsStartUpThenTheEventLoopUntilTheEnd) {
    int argc = 1;
    char name[] = "program_test";
    char* argv[] = {name, nullptr};
    Program program(argc, argv);
    program.app().registerForm<Splash>();
    const int code = program.exec([&] {
        auto& splash = program.app().form<Splash>();
        splash.show();
        QTimer::singleShot(0, [&] {
            static_cast<QPushButton*>(program.backend().widget(*splash.cmdEnd))->click();
        });
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(program.app().ended());
    EXPECT_TRUE(program.app().loadedForms().empty());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(w->isVisible());
    }
}

} // namespace
} // namespace dw::qt
