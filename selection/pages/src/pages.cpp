#include "dw/selection/pages.h"

#include "dw/forms/application.h"

namespace dw::selection {

using namespace dw::forms;

namespace {
template <typename C>
C& place(Form& form, const char* name, Control* container, int left, int top, int width,
         int height) {
    auto& c = form.add<C>(name, container);
    c.move(left, top, width, height);
    return c;
}

template <typename C> C& bold(C& c) {
    c.setFontBold(true);
    return c;
}

CommandButton& button(Form& form, const char* name, Control* container, const char* caption,
                      int left, int top, int width, int height) {
    auto& b = place<CommandButton>(form, name, container, left, top, width, height);
    b.setCaption(caption);
    return b;
}
} // namespace

SelectionPageBase::SelectionPageBase(Application& app, const char* name, const char* caption,
                                     const char* frameName, const char* timerName)
    : Form(app, name, FormRole::MdiChild),
      frame(bold(place<Frame>(*this, frameName, nullptr, 1680, 120, 7335, 4700))),
      lblInstructions(place<Label>(*this, "lblInstructions", &frame, 1080, 720, 3375, 255)),
      lstPrimary(bold(place<ListBox>(*this, "lstPrimary", &frame, 1080, 1000, 1575, 3180))),
      lstSecondary(bold(place<ListBox>(*this, "lstSecondary", &frame, 2835, 1000, 3450, 3180))),
      fraTertiarySelection(bold(
          place<Frame>(*this, "fraTertiarySelection", &frame, kPanelClosedLeft, 1000, 5295, 3255))),
      lblTertiInstruction(
          place<Label>(*this, "lblTertiInstruction", &fraTertiarySelection, 240, 360, 4815, 495)),
      lstTertiary(
          place<ListBox>(*this, "lstTertiary", &fraTertiarySelection, 240, 840, 3615, 2010)),
      cmdTertiAdd(
          button(*this, "cmdTertiAdd", &fraTertiarySelection, "&Include", 4080, 840, 975, 375)),
      cmdTertiClear(button(*this, "cmdTertiClear", &fraTertiarySelection, "C&lear All", 4080, 1320,
                           975, 375)),
      cmdTertiPreview(button(*this, "cmdTertiPreview", &fraTertiarySelection, "P&review", 4080,
                             2520, 975, 375)),
      slideTimer(add<Timer>(timerName)),
      cmdBack(button(*this, "cmdBack", nullptr, "< &Back", 1680, 5040, 1335, 375)),
      cmdNext(button(*this, "cmdNext", nullptr, "&Next >", 3120, 5040, 1335, 375)),
      cmdHelp(button(*this, "cmdHelp", nullptr, "&Help", 5400, 5040, 1335, 375)),
      cmdCancel(button(*this, "cmdCancel", nullptr, "&Cancel", 7680, 5040, 1335, 375)),
      imgPicture(place<PictureBox>(*this, "imgPicture", nullptr, 120, 120, 1455, 4700)) {
    setCaption(caption);
    move(0, 0, 9135, 5595);
    setBorderStyle(vbFixedDialog);
    setControlBox(false);
    setShowInTaskbar(false);
    frame.setCaption(caption);
    lblInstructions.setCaption("Click on a topic to include it in your selection");
    lstSecondary.setEnabled(false);
    fraTertiarySelection.setEnabled(false);
    lblTertiInstruction.setWordWrap(true);
    lblTertiInstruction.setCaption(
        "Click on a topic to include it in your selection. Click on Include to confirm your "
        "choices or Clear All to select no topics");
    // A click toggles the clicked row's selection.
    lstTertiary.setMultiSelect(vbMultiSelectSimple);
    slideTimer.setInterval(kSlideIntervalMs);
    slideTimer.setEnabled(false);
}

PublicHolidayPage::PublicHolidayPage(Application& app)
    : SelectionPageBase(app, kName, "International dates and events", "fraPublicHoliday",
                        "tmrPubHolTertiarySlide") {}

SelectionPage::SelectionPage(Application& app)
    : SelectionPageBase(app, kName, "Country oriented dates and events", "fraSelections",
                        "tmrTertiarySlide") {}

void registerSelectionPages(Application& app) {
    app.registerForm<PublicHolidayPage>();
    app.registerForm<SelectionPage>();
}

} // namespace dw::selection
