#pragma once
// The shell's own windows: the common frame of a wizard page, the splash, the main window
// and the Select platform page with its twelve platform options.

#include <array>
#include <functional>
#include <string>

#include "dw/forms/form.h"
#include "dw/shell/tables.h"
#include "dw/shell/wizard_page.h"

namespace dw::shell {

struct ProgramState;

/// Shown from the start of start-up until the main window is up.
class FrmSplash final : public forms::Form {
public:
    static constexpr const char* kName = "frmSplash";
    explicit FrmSplash(forms::Application& app);

    forms::PictureBox& imgPicture;
    forms::Label& lblTitle;
    forms::Label& lblAppVersion;
};

/// The main window. Its timer looks for a second instance's request to be brought forward.
class FrmMDIMain final : public forms::Form {
public:
    static constexpr const char* kName = "frmMDIMain";
    /// `onInstanceTimer` runs on every tick of tmrInstance.
    FrmMDIMain(forms::Application& app, std::function<void()> onInstanceTimer);

    /// How often the main window looks for a second instance, in milliseconds.
    static constexpr int kInstanceTimerMs = 250;
    forms::Timer& tmrInstance;
};

/// Page 3, "Select platform". Start-up (Bmm_ReadInPlatforms) gives the options their
/// captions; clicking option k chooses the platform in slot k.
class FrmPlatform final : public WizardPage {
public:
    static constexpr const char* kName = "frmPlatform";
    FrmPlatform(forms::Application& app, ProgramState& state);

    /// Designed places of the options: slots 0-5 in the left column, 6-11 in the right.
    static constexpr int kLeftColumn = 480;
    static constexpr int kRightColumn = 3840;
    static constexpr int kFirstTop = 1920;
    static constexpr int kRowStep = 360;
    /// Where the options sit when fewer than seven are shown: one column.
    static constexpr int kSingleColumn = 2040;

    forms::Frame& fraPlatform;
    forms::Label& lblPlatform;
    std::array<forms::OptionButton*, kPlatformSlots> optPlatformSelection{};
};

} // namespace dw::shell
