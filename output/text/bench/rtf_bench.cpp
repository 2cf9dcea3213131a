// The whole shipped dates database written as RTF: every topic of every country, every
// public-holiday country and every region chosen, Brtf_OutputRTFTextFile run from the record
// set to the renamed file. Reports the time, the file size and the ratio against the sqlite3
// shell writing the same query's rows into a file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "dw/data/catalogue.h"
#include "dw/data/dates_database.h"
#include "dw/database/fixture.h"
#include "dw/headless/headless.h"
#include "dw/rtf/save_rtf_output_page.h"
#include "dw/rtf/text_output.h"
#include "dw/runtime/locale.h"
#include "dw/shell/errors.h"
#include "dw/shell/navigation.h"
#include "dw/shell/paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path datesFile() {
    if (const char* f = std::getenv("DW_DATES_DB")) {
        return f;
    }
    return fs::path(DW_PROGRAM_DIR) / "DWDates.db";
}

// Median seconds of the sqlite3 shell running sql on the file with its output going to
// `output`; negative when the shell cannot be run.
double sqliteShellSeconds(const fs::path& file, const std::string& sql, const fs::path& output) {
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::string name = "sqlite3";
        std::string readonly = "-readonly";
        std::string fileArg = file.string();
        std::string sqlArg = sql;
        char* argv[] = {name.data(), readonly.data(), fileArg.data(), sqlArg.data(), nullptr};
        const auto start = Clock::now();
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return -1;
        }
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

class NoNavigation final : public dw::shell::Navigation {
public:
    void Bmm_FormAdvance() override {}
    void Bmm_FormReverse() override {}
    void Bmm_ChangeForms(int) override {}
    void Bmm_CancelProgram() override {}
    void Bmm_FailedInstallation() override {}
    int currentPage() const override { return dw::shell::page::kSaveRTFOutput; }
};

void BM_WholeDatabaseAsRtf(benchmark::State& state) {
    const fs::path file = datesFile();
    if (!fs::exists(file)) {
        state.SkipWithError(("no dates database at " + file.string()).c_str());
        return;
    }
    dw::headless::Harness h;
    dw::Locale locale;
    dw::shell::Paths paths{file.parent_path()};
    dw::shell::ErrorReport errors{h.app, h.clock, locale, paths};
    dw::selection::SelectionTables tables;
    dw::data::Catalogue catalogue(errors, tables);
    catalogue.Bset_SetEventNames();
    catalogue.Bset_SetPublicHolidays();
    constexpr int16_t kHigh = 32767;

    for (int c : {0, 1, 2, 3, 5}) {
        auto& entry = tables.countries[static_cast<size_t>(c)];
        for (auto& cat : entry.categories) {
            for (auto& t : cat.topics) {
                if (t.offered()) {
                    t.ticked = 1;
                    cat.flag = 1;
                    entry.flag = 1;
                }
            }
        }
    }
    for (int i = 0; i < dw::selection::kPublicHolidayCountries; ++i) {
        tables.holidays[static_cast<size_t>(i)].ticked = 1;
    }
    tables.countries[5].categories[dw::selection::kPublicHolidayCategory].flag = 1;
    int32_t regionMask = 524287;
    const std::string name = file.filename().string();
    dw::data::DatesDatabase db(
        errors, paths, [&](const std::string&, const std::string&) { return name; }, tables,
        regionMask);
    db.Bsql_OpenDataBase();
    db.Bsql_PubHolCountryAddition();

    dw::database::testing::TempFolder out;
    NoNavigation navigation;
    std::string finished;
    dw::rtf::TextOutput output(
        h.app, errors, locale, db, tables.writtenIds, [] {},
        [&](const std::string& t) { finished = t; });
    dw::rtf::registerSaveRTFOutputPage(h.app, output, navigation,
                                       dw::rtf::PageHelp{[](int32_t) {},
                                                         [] {
                                                         }});
    std::string folder = out.path().string();
    std::string fileName = "Weave98.rtf";
    h.app.dispatch([&] { output.Brtf_RTFFileName(folder, fileName); });

    double ourSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tables.writtenIds.resize(kHigh);
        state.ResumeTiming();
        const auto start = Clock::now();
        h.app.dispatch([&] { output.Brtf_OutputRTFTextFile(); });
        ourSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double perRun = ourSeconds / static_cast<double>(state.iterations());
    state.counters["rtf_bytes"] = static_cast<double>(fs::file_size(output.outputPath()));
    state.counters["rows"] = static_cast<double>(db.recordSet().size());
    const fs::path rows = out.path() / "rows.txt";
    const double shell = sqliteShellSeconds(file, db.Bsql_GetMainSQL() + ";", rows);
    const double startup = sqliteShellSeconds(file, "SELECT 1;", rows);
    if (shell >= 0 && startup >= 0) {
        const double query = std::max(shell - startup, 1e-9);
        state.counters["sqlite3_total_s"] = shell;
        state.counters["sqlite3_query_s"] = query;
        state.counters["ratio_vs_sqlite3_total"] = perRun / shell;
        state.counters["ratio_vs_sqlite3_query"] = perRun / query;
    }
}
BENCHMARK(BM_WholeDatabaseAsRtf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
