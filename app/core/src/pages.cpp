#include "dw/shell/pages.h"

#include "dw/forms/application.h"
#include "dw/forms/constants.h"
#include "dw/shell/state.h"

namespace dw::shell {

namespace {
forms::Font bold(double size) {
    forms::Font f;
    f.size = size;
    f.bold = true;
    return f;
}
} // namespace

FrmSplash::FrmSplash(forms::Application& app)
    : Form(app, kName, forms::FormRole::TopLevel), imgPicture(add<forms::PictureBox>("imgPicture")),
      lblTitle(add<forms::Label>("lblTitle")), lblAppVersion(add<forms::Label>("lblAppVersion")) {
    move(0, 0, 6075, 3645);
    setBorderStyle(forms::vbFixedSingle);
    setControlBox(false);
    setShowInTaskbar(false);
    imgPicture.move(240, 240, 1935, 2895);
    lblTitle.setCaption(std::string(kMainCaption));
    lblTitle.setFont(bold(18));
    lblTitle.move(2400, 720, 3375, 495);
    lblAppVersion.setFont(bold(9.75));
    lblAppVersion.move(2400, 1560, 3375, 315);
}

FrmMDIMain::FrmMDIMain(forms::Application& app, std::function<void()> onInstanceTimer)
    : Form(app, kName, forms::FormRole::MdiParent), tmrInstance(add<forms::Timer>("tmrInstance")) {
    move(0, 0, 9375, 6315);
    tmrInstance.setInterval(kInstanceTimerMs);
    tmrInstance.onTimer = std::move(onInstanceTimer);
}

FrmPlatform::FrmPlatform(forms::Application& app, ProgramState& state)
    : WizardPage(app, kName, std::string(kPages[page::kPlatform].caption)),
      fraPlatform(add<forms::Frame>("fraPlatform")),
      lblPlatform(add<forms::Label>("lblPlatform", &fraPlatform)) {
    // The page's font, which its controls take as well: the options are measured in it.
    setFont(bold(8.25));
    fraPlatform.setFont(font());
    lblPlatform.setFont(font());
    fraPlatform.setCaption("Select platform");
    fraPlatform.move(1680, 120, 7215, 4755);
    lblPlatform.move(240, 360, 6735, 1335);
    for (int k = 0; k < kPlatformSlots; ++k) {
        auto& opt = add<forms::OptionButton>("optPlatformSelection", k, &fraPlatform);
        const int left = k < 6 ? kLeftColumn : kRightColumn;
        opt.move(left, kFirstTop + (k % 6) * kRowStep, 3255, 300);
        opt.setVisible(false);
        opt.setFont(font());
        opt.onClick = [&state, k] {
            state.chosenPlatformId = state.platformSlots[static_cast<size_t>(k)];
        };
        optPlatformSelection[static_cast<size_t>(k)] = &opt;
    }
}

} // namespace dw::shell
