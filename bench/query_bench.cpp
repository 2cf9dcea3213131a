// The writers' road over the whole shipped dates database: every topic of every country and
// every public-holiday country chosen, the record set opened from the main query and walked
// with the record test. Reports the time per row and the ratio against the sqlite3 shell
// running the same query into /dev/null (its start-up time taken off).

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
#include "dw/headless/headless.h"
#include "dw/runtime/locale.h"
#include "dw/shell/errors.h"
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

// Seconds the sqlite3 shell takes to run sql on the file, its output going to /dev/null;
// the median of several runs. Negative when the shell cannot be run.
double sqliteShellSeconds(const fs::path& file, const std::string& sql) {
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::string fileArg = file.string();
        std::string sqlArg = sql;
        std::string readonly = "-readonly";
        std::string name = "sqlite3";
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

void BM_MainRecordSetWithRecordTest(benchmark::State& state) {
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
    tables.writtenIds.resize(32767);

    // Everything chosen: every offered topic, every public-holiday country.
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
    const std::string sql = db.Bsql_GetMainSQL();

    int64_t rows = 0;
    int64_t passed = 0;
    double ourSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        db.Bsql_SetSnapshot();
        auto& rs = db.recordSet();
        while (!rs.eof()) {
            if (db.passesRecordTest(rs)) {
                ++passed;
            }
            ++rows;
            rs.moveNext();
        }
        ourSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    benchmark::DoNotOptimize(passed);
    const double perRun = ourSeconds / static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows / state.iterations());
    state.counters["per_row"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const double shell = sqliteShellSeconds(file, sql + ";");
    const double startup = sqliteShellSeconds(file, "SELECT 1;");
    if (shell >= 0 && startup >= 0) {
        const double query = std::max(shell - startup, 1e-9);
        state.counters["sqlite3_query_s"] = query;
        state.counters["sqlite3_total_s"] = shell;
        state.counters["ratio_vs_sqlite3"] = perRun / query;
    }
}
BENCHMARK(BM_MainRecordSetWithRecordTest)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
