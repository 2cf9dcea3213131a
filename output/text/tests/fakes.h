#pragma once
// Stand-ins for the writer's collaborators that other branches provide: the record set and
// record test of the dates database, the written-ID store and the Finished page.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dw/database/database.h"
#include "dw/rtf/text_output.h"
#include "dw/selection/tables.h"
#include "dw/shell/navigation.h"

namespace dw::rtf::testing {

/// Opens every row of a fixture database in date order; a record is valid by its region,
/// or for a public holiday by its first-mask bits.
class FakeServices final : public TextOutputServices {
public:
    FakeServices(const std::filesystem::path& database, selection::WrittenIdTable& ids)
        : db_(database::Database::openReadOnly(database)), ids_(ids) {}

    database::Snapshot& Bsql_SetSnapshot() override {
        ++snapshots;
        if (duringWrite) {
            duringWrite();
        }
        current_ = db_.openSnapshot("SELECT ID, EventTitle, EventDate, EventMemo, SID, TID, "
                                    "Country, Special, HighRele, LowRele, HighPar, LowPar, "
                                    "Region FROM DWDates WHERE " +
                                    where + " ORDER BY EventDate");
        return current_;
    }
    bool Bsql_ValidRecord(int16_t country, int32_t highRele, int32_t, int32_t region) override {
        return country == 6 ? (highRele & holidayMask) > 0 : (region & regionMask) > 0;
    }
    std::string Bsql_GetRelevantCountries(int32_t highRele, int32_t, int32_t highPar,
                                          int32_t) override {
        std::string text = "Public holiday in: ";
        const char* names[] = {"France", "Germany", "Italy"};
        std::string sep;
        for (int b = 0; b < 3; ++b) {
            if ((highRele & holidayMask & (1 << b)) != 0) {
                text +=
                    sep + names[b] + ((highPar & holidayMask & (1 << b)) != 0 ? " (Partial)" : "");
                sep = "; ";
            }
        }
        return text;
    }
    // Keeps the IDs marked, in ascending order, as the saved selection does.
    void Bsav_SaveWrittenIDs() override {
        stored.clear();
        for (int32_t id = 0; id + 1 < ids_.size(); ++id) {
            if (ids_.at(id) != 0) {
                stored.push_back(id);
            }
        }
        ++saves;
    }
    void setFinishedText(const std::string& text) override { finishedText = text; }

    /// Runs when the writer opens its record set.
    std::function<void()> duringWrite;
    std::string where = "1 = 1";
    int32_t holidayMask = 0b011; // France and Germany ticked
    int32_t regionMask = 1;
    int snapshots = 0;
    int saves = 0;
    std::vector<int32_t> stored;
    std::string finishedText;

private:
    database::Database db_;
    selection::WrittenIdTable& ids_;
    database::Snapshot current_;
};

/// Records the moves it is asked for.
class FakeNavigation final : public shell::Navigation {
public:
    void Bmm_FormAdvance() override { calls.push_back("advance"); }
    void Bmm_FormReverse() override { calls.push_back("reverse"); }
    void Bmm_ChangeForms(int target) override {
        calls.push_back("change " + std::to_string(target));
    }
    void Bmm_CancelProgram() override { calls.push_back("cancel"); }
    void Bmm_FailedInstallation() override { calls.push_back("failed"); }
    int currentPage() const override { return shell::page::kSaveRTFOutput; }
    std::vector<std::string> calls;
};

} // namespace dw::rtf::testing
