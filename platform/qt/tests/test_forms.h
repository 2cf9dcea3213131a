#pragma once
// Forms built for the Qt backend's tests: a main window with a menu and a classic wizard
// page with the kinds of controls the wizard's pages use.

#include <string>
#include <vector>

#include "dw/forms/application.h"
#include "dw/qt/backend.h"
#include "dw/qt_testing/screenshots.h"
#include "dw/runtime/clock.h"

namespace dw::qt::testing {

using namespace dw::forms;

class MainForm : public Form {
public:
    static constexpr const char* kName = "frmMDIMain";
    explicit MainForm(Application& app) : Form(app, kName, FormRole::MdiParent) {
        setCaption("Dayweave 1998");
        move(0, 0, 9375, 6315);
        auto& file = addMenu("mnuFile", "&File");
        mnuExit = &file.add("mnuExit", "E&xit");
        auto& help = addMenu("mnuHelp", "&Help");
        help.add("mnuContents", "Cont&ents").setShortcut(vbKeyF1);
        help.add("mnuSep", "-");
        help.add("mnuHidden", "Ho&w to use help").setVisible(false);
        onResize = [this] {
            ++resizes;
        };
        onQueryUnload = [this](bool& cancel, int) {
            cancel = keepOpen;
        };
    }
    Menu* mnuExit;
    int resizes = 0;
    bool keepOpen = false;
};

/// A wizard page: a frame of options, a check box, two lists, a text box, a combo box, a
/// label, a picture and the row of buttons along the foot.
class TestPage : public Form {
public:
    static constexpr const char* kName = "frmTest";
    explicit TestPage(Application& app) : Form(app, kName, FormRole::MdiChild) {
        setCaption("Select platform");
        setClientSize(9135, 5595);
        setFont(Font{"MS Sans Serif", 8.25, true});
        imgPicture = &add<PictureBox>("imgPicture");
        imgPicture->move(120, 120, 1335, 4695);
        imgPicture->setBorderStyle(1);
        fraChoice = &add<Frame>("fraChoice");
        fraChoice->setCaption("Select platform");
        fraChoice->move(1560, 120, 7335, 2655);
        lblPlatform = &add<Label>("lblPlatform", fraChoice);
        lblPlatform->setCaption("Select the diary software into which you would like your "
                                "chosen dates and events to be inserted. Fish && chips.");
        lblPlatform->move(240, 300, 6855, 615);
        const char* captions[] = {"Act! 3.0", "Microsoft Outlook 97 && 98", "&Text Output"};
        for (int i = 0; i < 3; ++i) {
            optChoice[i] = &add<OptionButton>("optChoice", i, fraChoice);
            optChoice[i]->setCaption(captions[i]);
            optChoice[i]->move(480, 1020 + 360 * i, textWidth(captions[i]) + 450, 255);
        }
        chkAll = &add<CheckBox>("chkAll", fraChoice);
        chkAll->setCaption("Tick &all");
        chkAll->move(3840, 1020, 2000, 255);
        lstTopics = &add<ListBox>("lstTopics");
        lstTopics->setMultiSelect(vbMultiSelectSimple);
        lstTopics->move(1560, 2880, 3495, 1620);
        lstTopics->setFont(Font{"MS Sans Serif", 8.25, false});
        lstSingle = &add<ListBox>("lstSingle");
        lstSingle->move(5160, 2880, 1815, 1620);
        lstSingle->setFont(Font{"MS Sans Serif", 8.25, false});
        lblName = &add<Label>("lblName");
        lblName->setCaption("Na&me");
        lblName->move(7080, 2880, 1815, 255);
        lblName->setFont(Font{"MS Sans Serif", 8.25, false});
        txtName = &add<TextBox>("txtName");
        txtName->setMaxLength(5);
        txtName->move(7080, 3120, 1815, 315);
        txtName->setFont(Font{"MS Sans Serif", 8.25, false});
        cboKind = &add<ComboBox>("cboKind");
        cboKind->move(7080, 3600, 1815, 315);
        cboKind->setFont(Font{"MS Sans Serif", 8.25, false});
        const std::pair<const char*, int> buttons[] = {
            {"< &Back", 1680}, {"&Next >", 3120}, {"&Help", 5400}, {"&Cancel", 7680}};
        CommandButton** targets[] = {&cmdBack, &cmdNext, &cmdHelp, &cmdCancel};
        const char* names[] = {"cmdBack", "cmdNext", "cmdHelp", "cmdCancel"};
        for (int i = 0; i < 4; ++i) {
            *targets[i] = &add<CommandButton>(names[i]);
            (*targets[i])->setCaption(buttons[i].first);
            (*targets[i])->move(buttons[i].second, 5040, 1335, 375);
        }
        cmdNext->setDefault(true);
        cmdCancel->setCancel(true);
        tmrSlide = &add<Timer>("tmrSlide");
        setHelpContextId(10);
    }
    PictureBox* imgPicture;
    Frame* fraChoice;
    Label* lblPlatform;
    OptionButton* optChoice[3];
    CheckBox* chkAll;
    ListBox* lstTopics;
    ListBox* lstSingle;
    Label* lblName;
    TextBox* txtName;
    ComboBox* cboKind;
    CommandButton* cmdBack;
    CommandButton* cmdNext;
    CommandButton* cmdHelp;
    CommandButton* cmdCancel;
    Timer* tmrSlide;
};

/// A small dialog of its own, shown modally.
class TestDialog : public Form {
public:
    static constexpr const char* kName = "frmDialog";
    explicit TestDialog(Application& app) : Form(app, kName, FormRole::TopLevel) {
        setCaption("Guide");
        move(600, 600, 4000, 2000);
        setBorderStyle(vbFixedDialog);
        setShowInTaskbar(false);
        setTopmost(true);
        cmdOK = &add<CommandButton>("cmdOK");
        cmdOK->setCaption("OK");
        cmdOK->move(1200, 1000, 1335, 375);
        cmdOK->onClick = [this] {
            hide();
        };
    }
    CommandButton* cmdOK;
};

/// Backend and application on the real window system (offscreen in the tests).
struct QtHarness {
    explicit QtHarness(double dpi = 96) : backend(dpi), app(backend, clock) {
        app.registerForm<MainForm>();
        app.registerForm<TestPage>();
        app.registerForm<TestDialog>();
    }
    ~QtHarness() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    /// The main window shown with the page inside it.
    TestPage& showPage() {
        app.dispatch([&] {
            app.form<MainForm>().show();
            app.form<TestPage>().show();
        });
        QCoreApplication::processEvents();
        return app.form<TestPage>();
    }
    template <typename W> W* widget(const Control& c) {
        return qobject_cast<W*>(backend.widget(c));
    }

    QApplication& qapp = qtApp();
    SystemClock clock;
    QtBackend backend;
    Application app;
};

} // namespace dw::qt::testing
