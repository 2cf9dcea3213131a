#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datesdb/dump.h"

namespace dw::datesdb {
namespace {

namespace fs = std::filesystem;

const std::string kHeader =
    "# test dump\n"
    "@meta\tyear\t2027\n"
    "@meta\tattribution\tline one\\nline two\n"
    "@columns\tID\tEventDate\tEventTitle\tEventMemo\tSID\tTID\tCountry\tSpecial\tHighRele\t"
    "LowRele\tHighPar\tLowPar\tRegion\n";

Dump parse(const std::string& text) {
    std::istringstream in(text);
    return parseDump(in);
}

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// Reads the rows of a query as text, cells joined by '|'.
std::vector<std::string> query(const fs::path& file, const std::string& sql) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db.get());
    std::unique_ptr<sqlite3_stmt, Finalize> stmt(st);
    std::vector<std::string> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const auto* text = sqlite3_column_text(st, i);
            row +=
                (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        rows.push_back(row);
    }
    return rows;
}

class DatabaseTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("datesdb-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path file = dir / "DWDates.db";
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(DatabaseTest, WritesTheTableTheWizardQueries) {
    const auto dump = parse(
        kHeader + "7\t2027-03-28\tEaster Sunday\t\t6\t0\t6\t0\t32768\t0\t32768\t0\t524287\n"
                  "3\t2027-01-01\tNew Year's Day\ttab\\there\t6\t0\t6\t0\t1\t2\t0\t0\t524287\n"
                  "4235\t2027-01-01\tNote\tÉté\t6\t0\t6\t1\t2147483647\t2147483647\t0\t0\t1\n"
                  "9\t2026-12-31\tFête\tline\\nbreak \\\\ slash\t0\t70\t0\t1\t0\t0\t0\t0\t8\n");
    writeDatabase(dump, file);

    EXPECT_EQ(
        query(file, "SELECT name, type FROM pragma_table_info('DWDates') ORDER BY cid"),
        (std::vector<std::string>{"ID|INTEGER", "EventTitle|TEXT", "EventDate|TEXT",
                                  "EventMemo|TEXT", "SID|INTEGER", "TID|INTEGER", "Country|INTEGER",
                                  "Special|INTEGER", "HighRele|INTEGER", "LowRele|INTEGER",
                                  "HighPar|INTEGER", "LowPar|INTEGER", "Region|INTEGER"}));
    // The wizard's query shape: date order, ties in ID order.
    EXPECT_EQ(
        query(file, "SELECT ID, EventTitle, EventDate, EventMemo, SID, TID, Country, Special, "
                    "HighRele, LowRele, HighPar, LowPar, Region FROM DWDates WHERE (Country = 6) "
                    "OR (((Country = 0) OR (Country = 4)) AND ((TID = 70))) ORDER BY EventDate"),
        (std::vector<std::string>{"9|Fête|2026-12-31|line\nbreak \\ slash|0|70|0|1|0|0|0|0|8",
                                  "3|New Year's Day|2027-01-01|tab\there|6|0|6|0|1|2|0|0|524287",
                                  "4235|Note|2027-01-01|Été|6|0|6|1|2147483647|2147483647|0|0|1",
                                  "7|Easter Sunday|2027-03-28||6|0|6|0|32768|0|32768|0|524287"}));
    EXPECT_EQ(query(file, "SELECT Key, Value FROM DWMeta ORDER BY Key"),
              (std::vector<std::string>{"attribution|line one\nline two", "year|2027"}));
}

TEST_F(DatabaseTest, ReplacesAnOldFileAndLeavesNoPartialFile) {
    std::ofstream(file) << "not a database";
    writeDatabase(parse(kHeader + "1\t2027-05-03\tEarly May bank holiday\t\t6\t0\t6\t0\t0\t"
                                  "134217728\t0\t0\t524287\n"),
                  file);
    EXPECT_EQ(query(file, "SELECT COUNT(*) FROM DWDates"), std::vector<std::string>{"1"});
    EXPECT_FALSE(fs::exists(dir / "DWDates.db.partial"));
}

TEST(DumpParse, RejectsBrokenLinesNamingTheLine) {
    struct Case {
        const char* what;
        std::string row;
        const char* message;
    };
    const std::string good = "\t6\t0\t6\t0\t0\t0\t0\t0\t1";
    const std::vector<Case> cases = {
        {"ID zero", "0\t2027-01-01\tT\t" + good, "ID out of range"},
        {"ID not a number", "x1\t2027-01-01\tT\t" + good, "ID is not a number"},
        {"31 February", "1\t2027-02-31\tT\t" + good, "not a calendar date"},
        {"29 February of a common year", "1\t2027-02-29\tT\t" + good, "not a calendar date"},
        {"date with time", "1\t2027-01-01 00:00\tT\t" + good, "not YYYY-MM-DD"},
        {"empty title", "1\t2027-01-01\t\t" + good, "EventTitle is empty"},
        {"too few fields", "1\t2027-01-01\tT\t\t6", "expected 13 fields"},
        {"Special 2", "1\t2027-01-01\tT\t\t6\t0\t6\t2\t0\t0\t0\t0\t1", "Special out of range"},
        {"Country 7", "1\t2027-01-01\tT\t\t6\t0\t7\t0\t0\t0\t0\t0\t1", "Country out of range"},
        {"mask over 31 bits", "1\t2027-01-01\tT\t\t6\t0\t6\t0\t2147483648\t0\t0\t0\t1",
         "HighRele out of range"},
        {"region bit 19", "1\t2027-01-01\tT\t\t0\t70\t0\t0\t0\t0\t0\t0\t524288",
         "Region out of range"},
        {"unknown escape", "1\t2027-01-01\tT\\x\t" + good, "unknown escape"},
    };
    for (const auto& c : cases) {
        try {
            (void)parse(kHeader + "# a comment\n" + c.row + "\n");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const DumpError& e) {
            EXPECT_EQ(e.line(), 6U) << c.what;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

TEST(DumpParse, RejectsDuplicateIdsAndAMissingOrWrongHeader) {
    const std::string row = "\t2027-01-01\tT\t\t6\t0\t6\t0\t0\t0\t0\t0\t1\n";
    EXPECT_THROW((void)parse(kHeader + "5" + row + "5" + row), DumpError);
    EXPECT_THROW((void)parse("5" + row), DumpError);
    EXPECT_THROW((void)parse("@columns\tID\tEventTitle\tEventDate\n"), DumpError);
}

// The committed dump is what the build turns into the program folder's database.
TEST_F(DatabaseTest, CommittedDumpConverts) {
    std::ifstream in(DW_DATES_DUMP, std::ios::binary);
    ASSERT_TRUE(in) << DW_DATES_DUMP;
    const auto dump = parseDump(in);
    writeDatabase(dump, file);

    const auto meta = query(file, "SELECT Value FROM DWMeta WHERE Key = 'records'");
    ASSERT_EQ(meta.size(), 1U);
    EXPECT_EQ(query(file, "SELECT COUNT(*) FROM DWDates"), meta);
    EXPECT_LT(dump.records.size(), 9000U);
    EXPECT_EQ(query(file, "SELECT Country, HighRele, LowRele FROM DWDates WHERE ID = 4235"),
              std::vector<std::string>{"6|2147483647|2147483647"});
    EXPECT_EQ(query(file, "SELECT COUNT(*) FROM DWMeta WHERE Key = 'attribution' AND "
                          "Value LIKE '%CC BY-SA 4.0%'"),
              std::vector<std::string>{"1"});
}

} // namespace
} // namespace dw::datesdb
