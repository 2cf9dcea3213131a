#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dw/datedrecord/format.h"
#include "dw/pagebridge/bridge.h"
#include "dw/pagebridge/pagebridge.h"
#include "fake_orgapi32.h"

namespace dw::pagebridge {
namespace {

namespace fs = std::filesystem;
using datedrecord::Record;
using Calls = std::vector<std::string>;

// Section list texts: key 0xFA title, entries joined by 0xFB.
std::string entry(const std::string& key, const std::string& title) {
    return key + '\xFA' + title;
}
std::string join(const std::vector<std::string>& entries) {
    std::string out;
    for (const std::string& e : entries) {
        out += (out.empty() ? "" : "\xFB") + e;
    }
    return out;
}

class Bridge : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library_ = new DynamicLibrary(FAKE_ORGAPI32);
        api_ = resolve(*library_);
        stateFn_ = library_->function<fake::State*()>("FakeOrgApi_state");
    }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }
    void SetUp() override {
        *fake() = fake::State{};
        dir_ = fs::temp_directory_path() /
               ("pagebridge-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static fake::State* fake() { return stateFn_(); }
    static fake::Script& script() { return fake()->script; }
    static const Calls& calls() { return fake()->calls; }

    std::string recordFile(const std::string& bytes) {
        const std::string path = (dir_ / "DateFile.vlm").string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    Outcome open(const char* section, int32_t type = 1) {
        return openOrganiser(api_, {"C:/diary.or4", "pw", section, type}, record());
    }
    Outcome write(const std::string& records, const char* section = "Diary", int32_t type = 1,
                  int32_t hour = 9) {
        const std::string path = recordFile(records);
        return writeDatabase(api_, {"C:/diary.or4", "pw", section, type}, path.c_str(), hour,
                             record());
    }
    Diagnostic record() {
        return [this](std::string_view text) {
            diagnostics_.emplace_back(text);
        };
    }

    static inline DynamicLibrary* library_ = nullptr;
    static inline OrgApi api_;
    static inline fake::StateFn stateFn_ = nullptr;
    fs::path dir_;
    std::vector<std::string> diagnostics_;
};

const std::string kInit = "101(0,0,0,0,0,'none','none',6,&error)";
const std::string kOpenFile = "200(11,0,'C:/diary.or4','pw',3,3)";
const std::string kOpenSection = "300(22,'Diary')";

std::string encode(const std::vector<Record>& records) {
    std::string out;
    for (const Record& r : records) {
        out += datedrecord::encode(r);
    }
    return out;
}

TEST_F(Bridge, ListsTheSectionsOfTheTypeThreeAtATime) {
    script().sections = {
        fake::section("CAL1", "Diary", ORG_SECTION_CALENDAR),
        fake::section("ANN1", "Birthdays", ORG_SECTION_ANNIVERSARY),
        fake::section("TODO", "To do", 0x200),
        fake::section("CAL2", "Holidays", ORG_SECTION_CALENDAR),
        fake::section("ANN2", "Festivals", ORG_SECTION_ANNIVERSARY),
    };
    Outcome o = open("");
    EXPECT_EQ(o.status, join({entry("CAL1", "Diary"), entry("CAL2", "Holidays")}));
    EXPECT_EQ(calls(), (Calls{kInit, kOpenFile, "706(22,count=3,zeroed)", "706(22,count=3)",
                              "204(22)", "102(11)"}));
    EXPECT_TRUE(diagnostics_.empty());

    struct Case {
        int32_t type;
        std::string status;
    } cases[] = {
        {2, join({entry("ANN1", "Birthdays"), entry("ANN2", "Festivals")})},
        {0, join({entry("CAL1", "Diary"), entry("CAL2", "Holidays")})},
        {7, join({entry("CAL1", "Diary"), entry("CAL2", "Holidays")})},
        {-1, join({entry("CAL1", "Diary"), entry("CAL2", "Holidays")})},
    };
    for (const Case& c : cases) {
        fake()->listed = 0;
        EXPECT_EQ(openOrganiser(api_, {"f", "p", nullptr, c.type}, record()).status, c.status)
            << "type " << c.type;
    }
}

TEST_F(Bridge, ListWithoutSectionsOfTheTypeIsEmpty) {
    script().sections = {fake::section("CAL1", "Diary", ORG_SECTION_CALENDAR)};
    EXPECT_EQ(open(nullptr, 2).status, "");
    script().sections.clear();
    fake()->listed = 0;
    EXPECT_EQ(open("", 1).status, "");
}

TEST_F(Bridge, ListTrustsNeitherTheCountNorTheTextsBeyondTheBuffer) {
    OrgSectionInfo full{};
    std::memset(full.key, 'k', sizeof full.key); // no terminating zero
    std::memset(full.title, 't', sizeof full.title);
    full.kind = ORG_SECTION_CALENDAR;
    script().sections = {full};
    script().forcedCount = 1000;
    const std::string e = entry(std::string(128, 'k'), std::string(128, 't'));
    // The zeroed rest of the buffer holds kind 0, which is not listed.
    EXPECT_EQ(open("").status, e);
}

TEST_F(Bridge, OpensANamedSectionAndClosesInOrder) {
    Outcome o = open("Diary");
    EXPECT_EQ(o.status, "NOERROR");
    EXPECT_EQ(calls(), (Calls{kInit, kOpenFile, kOpenSection, "303(33)", "204(22)", "102(11)"}));
}

// The failures of the open, for both exports: each ends the connection once, closes what
// is still open, and keeps the low 16 bits of the error code.
TEST_F(Bridge, OpenFailures) {
    struct Case {
        const char* name;
        void (*setUp)(fake::Script&);
        const char* status;
        const char* diagnostic;
        int32_t errorCode;
        Calls calls;
    } cases[] = {
        {"init",
         [](fake::Script& s) {
             s.connection = 0;
             s.initError = 0x1234;
         },
         "INITERROR",
         "Error doing OrgApiInit",
         0x1234,
         {kInit}},
        {"file",
         [](fake::Script& s) { s.file = 0; },
         "OPENFILE",
         "Error opening organiser file",
         5,
         {kInit, kOpenFile, "821", "102(11)"}},
        {"section",
         [](fake::Script& s) { s.section = 0; },
         "SECTION",
         "Could not open section",
         5,
         {kInit, kOpenFile, kOpenSection, "821", "102(11)", "204(22)"}},
    };
    const std::string records = encode({{"Title^Culture", "memo", 1, 2, 2026}});
    for (const Case& c : cases) {
        for (bool writing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (writing ? " WriteDatabase" : " OpenOrganiser"));
            *fake() = fake::State{};
            c.setUp(script());
            diagnostics_.clear();
            Outcome o = writing ? write(records) : open("Diary");
            EXPECT_EQ(o.status, c.status);
            EXPECT_EQ(o.errorCode, c.errorCode);
            EXPECT_EQ(calls(), c.calls);
            EXPECT_EQ(diagnostics_, std::vector<std::string>{c.diagnostic});
        }
    }
}

TEST_F(Bridge, AddsCalendarEntriesAtTheDisplayHour) {
    const std::string records = encode({
        {"Christmas Day^Public Holidays", "Public holiday in: UK", 25, 12, 2026},
        {"Bastille Day", "X", 14, 7, 2026},
        {"Cup Final^Sport", "", 2, 5, 1998},
        {"A^B^C", "x", 31, 1, 2027},
    });
    Outcome o = write(records, "Diary", 1, 9);
    EXPECT_EQ(o.status, "NOERROR");
    EXPECT_EQ(calls(), (Calls{
                           kInit,
                           kOpenFile,
                           kOpenSection,
                           "500(22,33,{2026-12-25 09:00:00+0,2026-12-25 09:00:00+0,'Christmas "
                           "Day; Public holiday in: UK',Public Holidays\\0\\0,'','',0})",
                           "403(1000)",
                           "500(22,33,{2026-07-14 09:00:00+0,2026-07-14 09:00:00+0,'Bastille "
                           "Day',\\0\\0,'','',0})",
                           "403(1001)",
                           "500(22,33,{1998-05-02 09:00:00+0,1998-05-02 09:00:00+0,'Cup "
                           "Final',Sport\\0\\0,'','',0})",
                           "403(1002)",
                           "500(22,33,{2027-01-31 09:00:00+0,2027-01-31 09:00:00+0,'A; "
                           "x',B^C\\0\\0,'','',0})",
                           "403(1003)",
                           "303(33)",
                           "204(22)",
                           "102(11)",
                       }));
    EXPECT_TRUE(diagnostics_.empty());
}

TEST_F(Bridge, AddsAnniversaryEntriesAndTakesOtherTypesAsCalendar) {
    const std::string records = encode({{"Christmas Day^Public Holidays", "X", 25, 12, 2026}});
    EXPECT_EQ(write(records, "Diary", 2, 21).status, "NOERROR");
    EXPECT_EQ(calls()[3], "502(22,33,{'Christmas Day',2026-12-25 21:00:00+0,12,25,0,Public "
                          "Holidays\\0\\0,'','',same})");
    for (int32_t type : {0, 7}) {
        *fake() = fake::State{};
        EXPECT_EQ(write(records, "Diary", type, 6).status, "NOERROR");
        EXPECT_EQ(calls()[3], "500(22,33,{2026-12-25 06:00:00+0,2026-12-25 06:00:00+0,'Christmas "
                              "Day',Public Holidays\\0\\0,'','',0})")
            << "type " << type;
    }
}

TEST_F(Bridge, RefusedEntryEndsTheConnectionAndTheReading) {
    script().entries = {1000, 0};
    std::string records = encode({{"One^Sport", "X", 1, 1, 2026},
                                  {"Two^Sport", "X", 2, 1, 2026},
                                  {"Three^Sport", "X", 3, 1, 2026}});
    records += "\x05\x00Fo"; // damaged after the refused record: never read
    Outcome o = write(records);
    EXPECT_EQ(o.status, "ADDRECORD");
    EXPECT_EQ(o.errorCode, 5);
    ASSERT_EQ(calls().size(), 10u);
    EXPECT_EQ(Calls(calls().begin() + 3, calls().end()),
              (Calls{calls()[3], "403(1000)", calls()[5], "821", "102(11)", "303(33)", "204(22)"}));
    EXPECT_EQ(calls()[5].substr(0, 4), "500(");
    EXPECT_EQ(diagnostics_, std::vector<std::string>{"Add record error"});
}

TEST_F(Bridge, EmptyRecordFileAddsNothing) {
    EXPECT_EQ(write("").status, "NOERROR");
    EXPECT_EQ(calls(), (Calls{kInit, kOpenFile, kOpenSection, "303(33)", "204(22)", "102(11)"}));
}

TEST_F(Bridge, UnreadableRecordFile) {
    Outcome o = writeDatabase(api_, {"C:/diary.or4", "pw", "Diary", 1},
                              (dir_ / "missing.vlm").c_str(), 9, record());
    EXPECT_EQ(o.status, "OPENDATABASE");
    EXPECT_EQ(calls(), (Calls{kInit, kOpenFile, kOpenSection, "303(33)", "204(22)", "102(11)"}));
    EXPECT_EQ(diagnostics_, std::vector<std::string>{"Could not open database file"});
}

// Damaged record files: the records before the damage are added, the status names the damage
// and the diagnostics end with the summary.
TEST_F(Bridge, ParseErrors) {
    const std::string good = encode({{"First^Culture", "X", 1, 1, 2026}});
    const std::string next =
        datedrecord::encode({"Second^Sport", std::string(40, 'm'), 2, 1, 2026});
    struct Case {
        const char* name;
        std::string bytes;
        const char* status;
        std::vector<std::string> diagnostics;
    } cases[] = {
        {"title",
         good + next.substr(0, 5),
         "PARSEERROR(TITLESTRING)",
         {"Error reading title string", "Error occurred in record 3 () expected 0 characters"}},
        {"memo length",
         good + next.substr(0, 15),
         "PARSEERROR(MEMOLENGTH)",
         {"Error reading memo string length",
          "Error occurred in record 3 () expected 0 characters"}},
        {"memo",
         good + next.substr(0, 30),
         "PARSEERROR(DATE)",
         {"Error reading memo string", "Error reading date",
          "Error occurred in record 3 (Second^Sport) expected 40 characters"}},
        {"date",
         good + next.substr(0, next.size() - 1),
         "PARSEERROR(DATE)",
         {"Error reading date", "Error occurred in record 3 () expected 0 characters"}},
        {"stray byte", good + "\x01", "NOERROR", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *fake() = fake::State{};
        diagnostics_.clear();
        Outcome o = write(c.bytes);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(diagnostics_, c.diagnostics);
        ASSERT_EQ(calls().size(), 8u) << "one record added";
        EXPECT_EQ(calls()[4], "403(1000)");
    }
}

TEST_F(Bridge, ReadErrorOnATitleLength) {
    // The process's own memory file opens, but reading at offset 0 fails with an I/O error.
    Outcome o = writeDatabase(api_, {"f", "p", "Diary", 1}, "/proc/self/mem", 9, record());
    EXPECT_EQ(o.status, "PARSEERROR(TITLELENGTH)");
    EXPECT_EQ(diagnostics_,
              (std::vector<std::string>{"Error reading title string length",
                                        "Error occurred in record 2 () expected 0 characters"}));
}

TEST(CopyStatus, CutsToTheBufferAtAnEntryBoundary) {
    const std::string a = entry(std::string(200, 'a'), std::string(50, 'A')); // 251 bytes
    const std::string b = entry(std::string(200, 'b'), std::string(49, 'B')); // 250 bytes
    const std::string third = entry("c", std::string(10, 'C'));
    struct Case {
        std::string status;
        std::size_t size;
        std::string expected;
    } cases[] = {
        {"NOERROR", 512, "NOERROR"},
        {"", 512, ""},
        {join({a, b}), 512, join({a, b})}, // 502 bytes fit
        {join({a, b, third}), 512, join({a, b})},
        {join({a, b, std::string(8, 'x')}), 512, join({a, b, std::string(8, 'x')})}, // 511
        {join({a, b, std::string(9, 'x')}), 512, join({a, b})},                      // 512
        {std::string(600, 'z'), 512, std::string(511, 'z')},
        {"PARSEERROR(TITLELENGTH)", 100, "PARSEERROR(TITLELENGTH)"},
        {join({a, b}), 100, std::string(99, 'a')}, // no boundary within the buffer
        {join({"k\xFAt", a}), 100, "k\xFAt"},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(c.size + 16, '\xCC');
        copyStatus(c.status, buffer.data(), c.size);
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.status.size();
        for (std::size_t i = c.size; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], '\xCC') << "overrun at " << i;
        }
    }
}

TEST_F(Bridge, LongSectionListsStayWithinTheCallersBuffers) {
    std::vector<std::string> entries;
    for (int i = 0; i < 12; ++i) {
        // 57 bytes an entry (58 with its separator) for the first ten.
        const std::string key = "KEY" + std::to_string(i) + std::string(20, 'k');
        const std::string title = "Title " + std::to_string(i) + std::string(25, 't');
        script().sections.push_back(fake::section(key, title, ORG_SECTION_CALENDAR));
        entries.push_back(entry(key, title));
    }
    // OpenOrganiser's 512 bytes take the first eight entries whole.
    std::vector<char> buffer(PAGEBRIDGE_OPEN_STATUS_SIZE + 64, '\xCC');
    openOrganiserCall(&api_, {"f", "p", "", 1}, buffer.data(), record());
    EXPECT_EQ(std::string(buffer.data()),
              join(std::vector<std::string>(entries.begin(), entries.begin() + 8)));
    EXPECT_EQ(std::string(buffer.data() + PAGEBRIDGE_OPEN_STATUS_SIZE, 64),
              std::string(64, '\xCC'));

    // WriteDatabase without a section lists them too, into its 100 bytes.
    fake()->listed = 0;
    std::vector<char> small(PAGEBRIDGE_WRITE_STATUS_SIZE + 64, '\xCC');
    writeDatabaseCall(&api_, {"f", "p", "", 1}, recordFile("").c_str(), 9, small.data(), record());
    EXPECT_EQ(std::string(small.data()), entries[0]);
    EXPECT_EQ(std::string(small.data() + PAGEBRIDGE_WRITE_STATUS_SIZE, 64),
              std::string(64, '\xCC'));
}

TEST_F(Bridge, LibraryThatCannotBeLoadedIsAnInitError) {
    char status[PAGEBRIDGE_OPEN_STATUS_SIZE] = "garbage";
    openOrganiserCall(nullptr, {"f", "p", "", 1}, status, record());
    EXPECT_STREQ(status, "INITERROR");
    char small[PAGEBRIDGE_WRITE_STATUS_SIZE] = "garbage";
    writeDatabaseCall(nullptr, {"f", "p", "S", 1}, "r", 9, small, record());
    EXPECT_STREQ(small, "INITERROR");
    EXPECT_EQ(diagnostics_, std::vector<std::string>(2, "Could not load liborgapi32.so"));
    EXPECT_TRUE(calls().empty());
}

TEST(EntryParts, SplitsAtTheFirstCaretAndDropsTheEmptyMemoMarker) {
    struct Case {
        Record record;
        std::string text;
        std::string categories;
    } cases[] = {
        {{"New Year^Public Holidays", "Public holiday in: France", 1, 1, 2026},
         "New Year; Public holiday in: France",
         std::string("Public Holidays\0", 16)},
        {{"New Year^Public Holidays", "X", 1, 1, 2026},
         "New Year",
         std::string("Public Holidays\0", 16)},
        {{"Plain", "XX", 1, 1, 2026}, "Plain; XX", std::string("\0", 1)},
        {{"^Sport", "", 1, 1, 2026}, "", std::string("Sport\0", 6)},
        {{"", "", 1, 1, 2026}, "", std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        EntryParts p = entryParts(c.record);
        EXPECT_EQ(p.text, c.text) << c.record.title;
        // c_str() adds the list's final zero.
        EXPECT_EQ(p.categories, c.categories) << c.record.title;
    }
}

} // namespace
} // namespace dw::pagebridge
