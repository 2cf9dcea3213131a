#include "dw/rtf/text_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dw/database/fixture.h"
#include "dw/headless/headless.h"
#include "dw/rtf/file_name.h"
#include "dw/rtf/save_rtf_output_page.h"
#include "dw/runtime/locale.h"
#include "dw/selection/tables.h"
#include "dw/shell/errors.h"
#include "dw/shell/paths.h"
#include "expected_rtf.h"
#include "fakes.h"

namespace dw::rtf {
namespace {

using namespace expected;
using database::testing::DatesRow;
using database::testing::FixtureDatabase;
using database::testing::TempFolder;
namespace fs = std::filesystem;

constexpr int16_t kHigh = 5000;

// Public holidays (mask bits 0 France, 1 Germany, 2 Italy; France and Germany ticked),
// 4235, records of the wanted region 1 and of region 2, with and without memos.
std::vector<DatesRow> datesRows() {
    return {
        {.id = 10,
         .title = "New Year's Day",
         .date = "2027-01-01",
         .country = 6,
         .highRele = 0b101},
        {.id = 11,
         .title = "Whit Monday",
         .date = "2027-05-17",
         .country = 6,
         .highRele = 0b110,
         .highPar = 0b010},
        {.id = 12,
         .title = "Festa della Repubblica",
         .date = "2027-06-02",
         .country = 6,
         .highRele = 0b100},
        {.id = 4235,
         .title = "Good Friday",
         .date = "2027-03-26",
         .memo = "Moveable feast",
         .country = 6,
         .highRele = 0b001},
        {.id = 20,
         .title = "Orchestral concert",
         .date = "2027-02-10",
         .memo = "Salle Pleyel, Paris",
         .country = 0,
         .region = 1},
        {.id = 21, .title = "Regional festival", .date = "2027-07-14", .country = 0, .region = 2},
        {.id = 22, .title = "Opera night", .date = "2027-04-03", .country = 4, .region = 1},
    };
}

std::string block(const std::string& date, const std::string& title,
                  std::initializer_list<std::string> memos) {
    std::string out = crlf({titleLine(date, title)});
    for (const auto& m : memos) {
        out += crlf({memoLine(m)});
    }
    return out + crlf({kSeparator});
}

const std::string kNewYear = block("01/01/2027", "New Year's Day", {"Public holiday in: France"});
const std::string kConcert = block("10/02/2027", "Orchestral concert", {"Salle Pleyel, Paris"});
const std::string kGoodFriday = block("26/03/2027", "Good Friday", {"Moveable feast"});
const std::string kOpera = block("03/04/2027", "Opera night", {});
const std::string kWhitMonday =
    block("17/05/2027", "Whit Monday", {"Public holiday in: Germany (Partial)"});

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class TextOutputTest : public ::testing::Test {
protected:
    TextOutputTest() {
        tables.writtenIds.resize(kHigh);
        registerSaveRTFOutputPage(h.app, output, nav,
                                  PageHelp{[](int32_t) {},
                                           [] {
                                           }});
        fs::create_directories(outputFolder);
        setOutput(outputFolder.string(), "Weave98.rtf");
    }
    ~TextOutputTest() override { h.backend.verify(); }

    void setOutput(std::string folder, std::string name) {
        h.app.dispatch([&] { output.Brtf_RTFFileName(folder, name); });
    }
    void write() {
        h.app.dispatch([&] { output.Brtf_OutputRTFTextFile(); });
    }
    fs::path file() const { return fs::path(output.outputPath()); }
    void mark(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) {
            tables.writtenIds.at(id) = -1;
        }
    }

    headless::Harness h;
    TempFolder program;
    fs::path outputFolder = program.path() / "Output";
    shell::Paths paths{program.path()};
    Locale locale = Locale::english();
    shell::ErrorReport errors{h.app, h.clock, locale, paths};
    selection::SelectionTables tables;
    FixtureDatabase fixture = FixtureDatabase::dates(datesRows());
    testing::FakeServices services{fixture.path(), tables.writtenIds};
    testing::FakeNavigation nav;
    TextOutput output{h.app, errors, locale, tables.writtenIds, services};
};

TEST_F(TextOutputTest, FileNameAndFolderAreNormalisedKeptAndShown) {
    std::string folder = outputFolder.string();
    std::string name = "dates.2027.doc";
    h.app.dispatch([&] { output.Brtf_RTFFileName(folder, name); });
    EXPECT_EQ(folder, outputFolder.string() + "/");
    EXPECT_EQ(name, "dates.rtf");
    EXPECT_EQ(output.outputPath(), outputFolder.string() + "/dates.rtf");
    EXPECT_EQ(h.app.form<FrmSaveRTFOutput>().txtRTFDirectory.text(), rtfDisplayPath(folder, name));
}

TEST_F(TextOutputTest, WritesOneBlockPerPassingRecordAndTellsTheFinishedPage) {
    // A folder long enough for the page to shorten it; the Finished text has it whole.
    const fs::path deep = outputFolder / "a folder with a name long enough to be shortened";
    fs::create_directories(deep);
    setOutput(deep.string(), "Weave98");
    const std::string shown = h.app.form<FrmSaveRTFOutput>().txtRTFDirectory.text();
    ASSERT_TRUE(shown.starts_with("/...")) << shown;
    // An earlier, longer file is replaced whole.
    std::ofstream(file(), std::ios::binary) << std::string(10000, 'x');

    write();

    EXPECT_EQ(readFile(file()),
              kHeader + kNewYear + kConcert + kGoodFriday + kOpera + kWhitMonday + kClosing);
    EXPECT_EQ(services.finishedText, "The RTF file was saved as:\r\r" + deep.string() +
                                         "/Weave98.rtf\r\rYou may open it using most word "
                                         "processing packages.");
    EXPECT_EQ(services.saves, 1);
    EXPECT_EQ(services.stored, (std::vector<int32_t>{10, 11, 20, 22, 4235}));
    EXPECT_EQ(tables.writtenIds.at(4235), -1);
    EXPECT_EQ(tables.writtenIds.at(12), 0);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(deep), fs::directory_iterator()), 1);
}

TEST_F(TextOutputTest, EmptyRecordSetWritesNoFile) {
    services.where = "Country = 3";
    h.ui.expectMsgBox(kNoRecordsMessage);
    write();
    const auto& box = h.backend.shownMsgBoxes().back();
    EXPECT_EQ(box.prompt, std::string("No records for the topics you have chosen match your "
                                      "regional preferences. No RTF files have been written. "
                                      "Please press F1 for further details."));
    EXPECT_EQ(box.buttons, forms::vbOKOnly + forms::vbExclamation);
    EXPECT_EQ(box.title, "Dayweave 1998");
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(services.finishedText, "No RTF file was written.");
    EXPECT_EQ(services.saves, 0);
}

TEST_F(TextOutputTest, RecordsThatAllFailStillGiveAFile) {
    services.holidayMask = 0;
    services.regionMask = 0;
    write();
    EXPECT_EQ(readFile(file()), kHeader + kClosing);
    EXPECT_EQ(services.finishedText, savedText(file().string()));
    EXPECT_EQ(services.saves, 1);
    EXPECT_TRUE(services.stored.empty());
}

TEST_F(TextOutputTest, SecondWriteInTheSameRunSkipsWhatTheFirstWrote) {
    services.where = "Country = 6";
    write();
    EXPECT_EQ(readFile(file()), kHeader + kNewYear + kGoodFriday + kWhitMonday + kClosing);

    // Back, a wider choice, Next again: only what was not written yet.
    services.where = "1 = 1";
    write();
    EXPECT_EQ(readFile(file()), kHeader + kConcert + kOpera + kClosing);
    EXPECT_EQ(services.stored, (std::vector<int32_t>{10, 11, 20, 22, 4235}));

    write();
    EXPECT_EQ(readFile(file()), kHeader + kClosing);
}

TEST_F(TextOutputTest, UpdateRunWritesOnlyNewRecords) {
    // A selection loaded for update has the IDs of its earlier runs marked.
    mark({10, 20});
    write();
    EXPECT_EQ(readFile(file()), kHeader + kGoodFriday + kOpera + kWhitMonday + kClosing);
    EXPECT_EQ(services.stored, (std::vector<int32_t>{10, 11, 20, 22, 4235}));
}

TEST_F(TextOutputTest, FailuresGoToTheErrorReportAndLeaveNoFile) {
    const struct {
        const char* what;
        bool missingFolder;
        int16_t high;
        int32_t number;
    } cases[] = {
        {"folder that does not exist", true, kHigh, err::kPathNotFound},
        {"record ID above High", false, 100, err::kSubscriptOutOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        headless::Harness run;
        shell::ErrorReport report{run.app, run.clock, locale, paths};
        selection::SelectionTables own;
        own.writtenIds.resize(c.high);
        testing::FakeServices svc{fixture.path(), own.writtenIds};
        testing::FakeNavigation navigation;
        TextOutput out{run.app, report, locale, own.writtenIds, svc};
        registerSaveRTFOutputPage(run.app, out, navigation,
                                  PageHelp{[](int32_t) {},
                                           [] {
                                           }});
        const fs::path folder = c.missingFolder ? program.path() / "gone" : outputFolder;
        std::string f = folder.string();
        std::string n = "Weave98.rtf";
        run.app.dispatch([&] { out.Brtf_RTFFileName(f, n); });

        run.ui.expectMsgBox("Brtf_OutputRTFTextFile\t" + std::to_string(c.number));
        run.app.dispatch([&] { out.Brtf_OutputRTFTextFile(); });
        EXPECT_TRUE(run.ui.ended());
        EXPECT_FALSE(fs::exists(out.outputPath()));
        EXPECT_TRUE(svc.finishedText.empty());
        EXPECT_EQ(svc.saves, 0);
        if (!c.missingFolder) {
            EXPECT_TRUE(fs::is_empty(folder)); // the temporary file went too
        }
        run.backend.verify();
    }
    EXPECT_NE(readFile(paths.errorLog()).find("Brtf_OutputRTFTextFile"), std::string::npos);
}

} // namespace
} // namespace dw::rtf
