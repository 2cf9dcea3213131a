#pragma once
// The two selection pages: frmPublicHoliday ("International dates and events") and
// frmSelection ("Country oriented dates and events"). Each holds a list of entries, a list
// of categories and a topic panel that slides in over both lists. These classes lay out
// the controls; the selection model fills the lists.

#include "dw/forms/form.h"

namespace dw::selection {

/// What both selection pages share: the frame holding the lists and the panel, and the
/// standard row of wizard buttons.
class SelectionPageBase : public forms::Form {
public:
    /// Left edge of the topic panel when closed (clipped away beyond the frame's right
    /// edge) and when open (covering both lists); it moves in steps of kPanelStep.
    static constexpr int kPanelClosedLeft = 7400;
    static constexpr int kPanelOpenLeft = 1000;
    static constexpr int kPanelStep = 800;
    static constexpr int kSlideIntervalMs = 50;

    forms::Frame& frame;
    forms::Label& lblInstructions;
    forms::ListBox& lstPrimary;
    forms::ListBox& lstSecondary;
    forms::Frame& fraTertiarySelection;
    forms::Label& lblTertiInstruction;
    forms::ListBox& lstTertiary;
    forms::CommandButton& cmdTertiAdd;
    forms::CommandButton& cmdTertiClear;
    forms::CommandButton& cmdTertiPreview;
    forms::Timer& slideTimer;
    forms::CommandButton& cmdBack;
    forms::CommandButton& cmdNext;
    forms::CommandButton& cmdHelp;
    forms::CommandButton& cmdCancel;
    forms::PictureBox& imgPicture;

protected:
    SelectionPageBase(forms::Application& app, const char* name, const char* caption,
                      const char* frameName, const char* timerName);
};

/// The international page: the international entry's categories, public holidays by
/// country among them.
class PublicHolidayPage : public SelectionPageBase {
public:
    static constexpr const char* kName = "frmPublicHoliday";
    explicit PublicHolidayPage(forms::Application& app);
};

/// The country page: culture, sport and trade-fair topics of the four countries.
class SelectionPage : public SelectionPageBase {
public:
    static constexpr const char* kName = "frmSelection";
    explicit SelectionPage(forms::Application& app);
};

/// Registers both pages with the application.
void registerSelectionPages(forms::Application& app);

} // namespace dw::selection
