#include "dw/shell/wizard_page.h"

#include "dw/forms/constants.h"

namespace dw::shell {

namespace {
constexpr int kButtonTop = 5040;
constexpr int kButtonWidth = 1335;
constexpr int kButtonHeight = 375;
} // namespace

WizardPage::WizardPage(forms::Application& app, std::string name, std::string caption,
                       int helpContext, int width, int height)
    : forms::Form(app, std::move(name), forms::FormRole::MdiChild),
      cmdBack(add<forms::CommandButton>("cmdBack")), cmdNext(add<forms::CommandButton>("cmdNext")),
      cmdHelp(add<forms::CommandButton>("cmdHelp")),
      cmdCancel(add<forms::CommandButton>("cmdCancel")),
      imgPicture(add<forms::PictureBox>("imgPicture")) {
    setCaption(std::move(caption));
    setHelpContextId(helpContext);
    setBorderStyle(forms::vbFixedDialog);
    setControlBox(false);
    setShowInTaskbar(false);
    // The designed size is the inner size: the button row at 5040 + 375 only fits inside
    // 5595 twips without the caption and border.
    setClientSize(width, height);
    cmdBack.setCaption("< &Back");
    cmdBack.move(1680, kButtonTop, kButtonWidth, kButtonHeight);
    cmdNext.setCaption("&Next >");
    cmdNext.move(3120, kButtonTop, kButtonWidth, kButtonHeight);
    cmdHelp.setCaption("&Help");
    cmdHelp.move(5400, kButtonTop, kButtonWidth, kButtonHeight);
    cmdCancel.setCaption("&Cancel");
    cmdCancel.move(7680, kButtonTop, kButtonWidth, kButtonHeight);
    imgPicture.move(0, 0, 1575, 4935);
}

} // namespace dw::shell
