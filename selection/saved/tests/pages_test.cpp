#include <gtest/gtest.h>

#include "fixture.h"

namespace dw::saved {
namespace {

using forms::vbYes;

class PagesTest : public testing::StoreFixture {
protected:
    // Start-up's part and the Welcome page's Next.
    void startOnNewOrOpen() {
        store.prepareNewOrOpenPage();
        navigation.Bmm_ChangeForms(shell::page::kNewOrOpen);
    }
    // The selection pages passed: on to the save page, as the navigation moves there.
    void reachSavePage() { navigation.Bmm_ChangeForms(shell::page::kSaveSelection); }
    // An earlier run that saved "Alpha" with a ticked topic, platform Outlook and two IDs.
    void earlierRunSaved() {
        tables.topic(0, 0, 1).ticked = 1;
        tables.countries[0].flag = 1;
        tables.countries[0].categories[0].flag = 1;
        platforms.chosen = 3;
        ASSERT_TRUE(store.Bsav_SaveSelection("Alpha"));
        tables.writtenIds.at(5) = -1;
        tables.writtenIds.at(6) = -1;
        store.Bsav_SaveWrittenIDs();
        // This run starts afresh.
        tables.countries = catalogueTables;
        tables.writtenIds.resize(100);
        tables.writtenIds.at(77) = -1; // must not survive the start decision
        platforms.chosen = 7;
        settings.writes.clear();
    }
    std::string saveName() { return savePage().txtSaveAsSelection.text(); }
};

TEST_F(PagesTest, TextsAndStartState) {
    startOnNewOrOpen();
    auto& p = newOrOpen();
    EXPECT_EQ(p.caption(), "New selection / update");
    EXPECT_EQ(p.fraNewOrOpen.caption(), "New selection / update");
    EXPECT_TRUE(p.fraNewOrOpen.font().bold);
    EXPECT_EQ(p.lblNewExplained.caption(),
              "The following options help determine which records will be added to your diary. "
              "Click on Help below for a full explanation.");
    EXPECT_EQ(p.optNewSelection.caption(), "Make a new selection of dates and events");
    EXPECT_EQ(p.optReRunSelection.caption(), "Re-run an existing saved selection");
    EXPECT_EQ(p.optSavedSelections.caption(), "Update an existing saved selection");
    EXPECT_EQ(p.fraSelections.caption(), "&Existing diary selections");
    EXPECT_EQ(p.lblSelectedSelection.caption(), "Current selection");
    EXPECT_EQ(p.lblAvailable.caption(), "Click on an available saved selection to load it");
    EXPECT_EQ(p.txtCurrentSelection.maxLength(), 20);
    EXPECT_TRUE(p.optNewSelection.value());
    for (const forms::Control* c : std::initializer_list<const forms::Control*>{
             &p.fraSelections, &p.txtCurrentSelection, &p.lstAvailableSelections,
             &p.optReRunSelection, &p.optSavedSelections}) {
        EXPECT_FALSE(c->enabled()) << c->name();
    }

    auto& s = savePage();
    EXPECT_EQ(s.caption(), "Save selection");
    EXPECT_EQ(s.fraSaveSelection.caption(), "Save selection");
    EXPECT_EQ(s.lblSaveSelection.caption(),
              "Enter a name for the selection to be saved.If you choose an existing named "
              "selection, the newly selected records will be added to those already stored "
              "under this name.");
    EXPECT_EQ(s.lblSaveAs.caption(), "Save as");
    EXPECT_EQ(s.lblExistingSelections.caption(), "Existing date selections");
    EXPECT_EQ(s.txtSaveAsSelection.maxLength(), 20);
}

TEST_F(PagesTest, ANewSelectionClearsEverythingAndIsSavedUnderTheTypedName) {
    startOnNewOrOpen();
    tables.topic(1, 1, 2).ticked = 1; // left from before
    h.ui.click("frmNewOrOpen.cmdNext");
    EXPECT_EQ(tables.topic(1, 1, 2).ticked, 0);
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(platforms.selected, (std::vector<int>{0}));
    EXPECT_EQ(navigation.calls, (std::vector<std::string>{"advance from 1"}));
    EXPECT_EQ(saveName(), "");

    tables.topic(1, 1, 2).ticked = 1; // chosen on the selection pages
    reachSavePage();
    EXPECT_EQ(h.ui.focusedPath(), "frmSaveSelection.txtSaveAsSelection")
        << "Next with no name sends the focus to the name";
    h.ui.expectMsgBox("You must enter a name for the selection.");
    h.ui.click("frmSaveSelection.cmdNext");
    EXPECT_EQ(navigation.current, shell::page::kSaveSelection);
    EXPECT_EQ(records(), 0);

    h.ui.type("frmSaveSelection.txtSaveAsSelection", " My dates ");
    h.ui.click("frmSaveSelection.cmdNext");
    EXPECT_EQ(navigation.current, shell::page::kSaveRTFOutput);
    ASSERT_EQ(records(), 1);
    EXPECT_EQ(record(1).name, "My dates" + std::string(12, ' '));
    EXPECT_EQ(record(1).countries[1].categories[1].topics[2].ticked, 1);
    EXPECT_EQ(state.currentRecord, 1);
    EXPECT_EQ(settings.writes, (std::vector<std::string>{"Settings.Run1=0"}));
}

TEST_F(PagesTest, AReRunLoadsThePickedSelectionWritesEverythingAgainAndSavesOverIt) {
    earlierRunSaved();
    startOnNewOrOpen();
    h.ui.click("frmNewOrOpen.optReRunSelection");
    EXPECT_TRUE(newOrOpen().fraSelections.enabled());
    EXPECT_TRUE(newOrOpen().txtCurrentSelection.enabled());
    h.ui.clickRow("frmNewOrOpen.lstAvailableSelections", 0);
    EXPECT_EQ(newOrOpen().txtCurrentSelection.text(), "Alpha");
    h.ui.click("frmNewOrOpen.cmdNext");

    EXPECT_EQ(tables.topic(0, 0, 1).ticked, 1);
    EXPECT_TRUE(marked().empty()) << "a re-run writes everything again";
    EXPECT_EQ(platforms.chosen, 3);
    EXPECT_EQ(saveName(), "Alpha");
    EXPECT_EQ(navigation.calls, (std::vector<std::string>{"advance from 1"}));

    reachSavePage();
    EXPECT_EQ(h.ui.focusedPath(), "frmSaveSelection.cmdNext");
    h.ui.expectMsgBox("The selection 'Alpha' already exists.", vbYes);
    h.ui.click("frmSaveSelection.cmdNext");
    EXPECT_EQ(navigation.current, shell::page::kSaveRTFOutput);
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(record(1).writtenIds[1], 6) << "the replaced record keeps its IDs";
}

TEST_F(PagesTest, AnUpdateMarksWhatWasWrittenAndStoresTheOldAndNewIds) {
    earlierRunSaved();
    startOnNewOrOpen();
    h.ui.click("frmNewOrOpen.optSavedSelections");
    h.ui.type("frmNewOrOpen.txtCurrentSelection", " alpha");
    h.ui.click("frmNewOrOpen.cmdNext");
    EXPECT_EQ(marked(), (std::vector<int32_t>{0, 5, 6}));
    EXPECT_EQ(saveName(), "alpha");

    reachSavePage();
    h.ui.expectMsgBox("The selection 'alpha' already exists.", vbYes);
    h.ui.click("frmSaveSelection.cmdNext");
    tables.writtenIds.at(9) = -1; // the writer's run
    store.Bsav_SaveWrittenIDs();
    const auto ids = record(1).writtenIds;
    EXPECT_EQ(std::vector<int16_t>(ids.begin(), ids.begin() + 5),
              (std::vector<int16_t>{0, 5, 6, 9, 0}));
    EXPECT_EQ(record(1).name, "alpha" + std::string(15, ' '));
}

TEST_F(PagesTest, TheStartDecisionRefusesAMissingNameAndAnUnknownOne) {
    earlierRunSaved();
    startOnNewOrOpen();
    h.ui.click("frmNewOrOpen.optSavedSelections");
    h.ui.expectMsgBox("You must enter a name for the selection.");
    h.ui.click("frmNewOrOpen.cmdNext");
    h.ui.type("frmNewOrOpen.txtCurrentSelection", "Nope");
    h.ui.expectMsgBox("The record 'Nope' does not exist.");
    h.ui.click("frmNewOrOpen.cmdNext");
    // Blanks pass the empty check and are looked up as an empty name.
    h.ui.setText("frmNewOrOpen.txtCurrentSelection", "   ");
    h.ui.expectMsgBox("The record '' does not exist.");
    h.ui.click("frmNewOrOpen.cmdNext");
    EXPECT_TRUE(navigation.calls.empty());
    EXPECT_EQ(navigation.current, shell::page::kNewOrOpen);
    EXPECT_EQ(marked(), (std::vector<int32_t>{77})) << "nothing was loaded";

    // The new-selection option empties and disables the name again.
    h.ui.click("frmNewOrOpen.optNewSelection");
    EXPECT_EQ(newOrOpen().txtCurrentSelection.text(), "");
    EXPECT_FALSE(newOrOpen().txtCurrentSelection.enabled());
    EXPECT_FALSE(newOrOpen().lstAvailableSelections.enabled());
}

TEST_F(PagesTest, DecliningToReplaceStaysForAnotherName) {
    earlierRunSaved();
    startOnNewOrOpen();
    h.ui.click("frmNewOrOpen.cmdNext");
    reachSavePage();
    h.ui.clickRow("frmSaveSelection.lstExistingSelections", 0);
    EXPECT_EQ(saveName(), "Alpha");
    h.ui.expectMsgBox("already exists", forms::vbNo);
    h.ui.click("frmSaveSelection.cmdNext");
    EXPECT_EQ(navigation.current, shell::page::kSaveSelection);
    EXPECT_TRUE(settings.writes.empty());
    h.ui.setText("frmSaveSelection.txtSaveAsSelection", "Beta");
    h.ui.click("frmSaveSelection.cmdNext");
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(state.currentRecord, 2);
}

// Both name lists: a click on a named row, a double click or Enter on the current row, the
// row unselected when the list loses the focus.
TEST_F(PagesTest, PickingANameFromEitherList) {
    storeRecord("Alpha", {});
    storeRecord("", {}); // saved under a name of blanks
    startOnNewOrOpen();
    h.ui.click("frmNewOrOpen.optReRunSelection");
    reachSavePage();
    navigation.Bmm_ChangeForms(shell::page::kNewOrOpen);
    struct Pair {
        const char* form;
        const char* list;
        const char* box;
    };
    for (const Pair& p :
         {Pair{"frmNewOrOpen", "lstAvailableSelections", "txtCurrentSelection"},
          Pair{"frmSaveSelection", "lstExistingSelections", "txtSaveAsSelection"}}) {
        SCOPED_TRACE(p.form);
        navigation.Bmm_ChangeForms(std::string(p.form) == "frmNewOrOpen"
                                       ? shell::page::kNewOrOpen
                                       : shell::page::kSaveSelection);
        const std::string list = std::string(p.form) + "." + p.list;
        const std::string box = std::string(p.form) + "." + p.box;
        auto& lst = h.ui.at<forms::ListBox>(list);
        auto& txt = h.ui.at<forms::TextBox>(box);
        h.ui.clickRow(list, 0);
        EXPECT_EQ(txt.text(), "Alpha");
        h.ui.clickRow(list, 1);
        EXPECT_EQ(txt.text(), "Alpha") << "a row without a name leaves the box";
        h.ui.dblClick(list);
        EXPECT_EQ(txt.text(), "") << "a double click takes the row as it is";
        h.ui.clickRow(list, 0);
        txt.setText("Other");
        h.ui.key(list, forms::vbKeyReturn);
        EXPECT_EQ(txt.text(), "Alpha");
        h.ui.focus(box);
        EXPECT_EQ(lst.listIndex(), -1);
        EXPECT_EQ(lst.selCount(), 0);
        EXPECT_EQ(txt.text(), "Alpha");
    }
}

TEST_F(PagesTest, BackCancelAndHelpOnBothPages) {
    startOnNewOrOpen();
    h.ui.click("frmNewOrOpen.cmdHelp");
    h.ui.click("frmNewOrOpen.cmdCancel");
    h.ui.click("frmNewOrOpen.cmdBack");
    reachSavePage();
    h.ui.click("frmSaveSelection.cmdHelp");
    h.ui.click("frmSaveSelection.cmdCancel");
    h.ui.click("frmSaveSelection.cmdBack");
    EXPECT_EQ(navigation.calls,
              (std::vector<std::string>{"cancel", "reverse from 1", "cancel", "reverse from 6"}));
    EXPECT_EQ(helpShown, (std::vector<std::string>{"frmNewOrOpen", "frmSaveSelection"}));
}

} // namespace
} // namespace dw::saved
