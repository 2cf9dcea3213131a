#pragma once
// The text output with its real collaborators on the headless backend: a program folder
// with a dates database built in the test, the catalogue, the dates database procedures and
// the page, plus recording stand-ins for navigation, help, the written-ID store and the
// Finished page.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dw/data/catalogue.h"
#include "dw/data/dates_database.h"
#include "dw/database/fixture.h"
#include "dw/headless/headless.h"
#include "dw/rtf/save_rtf_output_page.h"
#include "dw/rtf/text_output.h"
#include "dw/runtime/locale.h"
#include "dw/selection/tables.h"
#include "dw/shell/errors.h"
#include "dw/shell/navigation.h"
#include "dw/shell/paths.h"

namespace dw::rtf::testing {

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

// Entries of the public-holiday table and region bits the tests use.
inline constexpr int kFranceHolidays = 14;  // first mask, bit 14
inline constexpr int kUkHolidays = 58;      // second mask, bit 27
inline constexpr int32_t kRegionParis = 1 << 3;
inline constexpr int32_t kRegionLondon = 1 << 9;

inline constexpr int16_t kHigh = 5000;

class World {
public:
    explicit World(std::span<const database::testing::DatesRow> rows, int16_t high = kHigh) {
        database::testing::createDatabase(program.path() / "DWDates.db",
                                          std::string(database::testing::kDwDatesSchema) +
                                              database::testing::insertRows(rows));
        data::Catalogue catalogue(errors, tables);
        catalogue.Bset_SetEventNames();
        catalogue.Bset_SetPublicHolidays();
        tables.writtenIds.resize(high);
        dates.Bsql_OpenDataBase();
        registerSaveRTFOutputPage(h.app, output, nav,
                                  PageHelp{[this](int32_t t) { helpTopics.push_back(t); },
                                           [this] {
                                               helpTopics.push_back(-1);
                                           }});
        std::filesystem::create_directories(outputFolder);
        setOutput(outputFolder.string(), kDefaultFileName);
    }
    ~World() { h.backend.verify(); }

    void setOutput(std::string folder, std::string name) {
        h.app.dispatch([&] { output.Brtf_RTFFileName(folder, name); });
    }
    void write() {
        h.app.dispatch([&] { output.Brtf_OutputRTFTextFile(); });
    }
    /// Ticks public-holiday countries and flags their category, as Include does.
    void chooseHolidays(std::initializer_list<int> entries) {
        for (int e : entries) {
            tables.holidays[e].ticked = 1;
        }
        tables.countries[selection::kInternationalEntry]
            .categories[selection::kPublicHolidayCategory]
            .flag = 1;
        tables.countries[selection::kInternationalEntry].flag = 1;
        dates.Bsql_PubHolCountryAddition();
    }
    /// Ticks topics (by slot) of a country's category and flags both.
    void chooseTopics(int country, int category, std::initializer_list<int> slots) {
        auto& cat = tables.countries[country].categories[category];
        for (int s : slots) {
            cat.topics[s].ticked = 1;
        }
        cat.flag = 1;
        tables.countries[country].flag = 1;
    }
    FrmSaveRTFOutput& page() { return h.app.form<FrmSaveRTFOutput>(); }

    headless::Harness h;
    database::testing::TempFolder program;
    std::filesystem::path outputFolder = program.path() / "Output";
    shell::Paths paths{program.path()};
    Locale locale = Locale::english();
    shell::ErrorReport errors{h.app, h.clock, locale, paths};
    selection::SelectionTables tables;
    int32_t regionMask = kRegionParis;
    data::DatesDatabase dates{errors, paths,
                              [](const std::string& section, const std::string& key) {
                                  return section == "Support" && key == "Name"
                                             ? std::string("DWDates.db")
                                             : std::string();
                              },
                              tables, regionMask};
    FakeNavigation nav;
    std::vector<int32_t> helpTopics;

    // The written-ID store: the IDs marked, in ascending order, as a saved selection keeps them.
    int saves = 0;
    std::vector<int32_t> stored;
    /// Runs inside the writer, when it stores the written IDs.
    std::function<void()> duringWrite;
    std::string finishedText;

    TextOutput output{h.app,
                      errors,
                      locale,
                      dates,
                      tables.writtenIds,
                      [this] {
                          if (duringWrite) {
                              duringWrite();
                          }
                          stored.clear();
                          for (int32_t id = 0; id + 1 < tables.writtenIds.size(); ++id) {
                              if (tables.writtenIds.at(id) != 0) {
                                  stored.push_back(id);
                              }
                          }
                          ++saves;
                      },
                      [this](const std::string& text) {
                          finishedText = text;
                      }};
};

} // namespace dw::rtf::testing
