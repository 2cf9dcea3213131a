#include "dw/qt/program.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <cstdlib>
#include <cstring>

#include "dw/forms/application.h"
#include "dw/qt/backend.h"
#include "dw/runtime/clock.h"

namespace dw::qt {

namespace {
bool styleNamed(int argc, char** argv) {
    if (std::getenv("QT_STYLE_OVERRIDE") != nullptr) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-style") == 0 || std::strncmp(argv[i], "-style=", 7) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

struct Program::Impl {
    Impl(int& argc, char** argv, const ProgramOptions& options)
        : qapp(argc, argv), backend(options.dpi), app(backend, clock) {}
    QApplication qapp;
    SystemClock clock;
    QtBackend backend;
    forms::Application app;
};

Program::Program(int& argc, char** argv, ProgramOptions options) {
    const bool named = styleNamed(argc, argv);
    impl_ = std::make_unique<Impl>(argc, argv, options);
    if (!named && !options.style.empty()) {
        if (QStyle* style = QStyleFactory::create(QString::fromStdString(options.style))) {
            QApplication::setStyle(style);
        }
    }
    // The program ends through the model only, never because its last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
}

Program::~Program() = default;

forms::Application& Program::app() {
    return impl_->app;
}

QtBackend& Program::backend() {
    return impl_->backend;
}

const Clock& Program::clock() const {
    return impl_->clock;
}

int Program::exec(const std::function<void()>& startUp) {
    impl_->app.dispatch(startUp);
    if (!impl_->app.ended()) {
        QApplication::exec();
    }
    return 0;
}

int run(int& argc, char** argv, const std::function<void(forms::Application&)>& startUp,
        ProgramOptions options) {
    Program program(argc, argv, std::move(options));
    return program.exec([&] { startUp(program.app()); });
}

} // namespace dw::qt
