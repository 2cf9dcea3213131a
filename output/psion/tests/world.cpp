#include "world.h"

#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "dw/selection/model.h"

namespace dw::psion::testing {

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int waitForTask(int64_t task) {
    int status = 0;
    while (::waitpid(static_cast<pid_t>(task), &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RecordingStarter::waitAll() {
    int last = -1;
    for (const int64_t task : tasks) {
        last = waitForTask(task);
    }
    tasks.clear();
    return last;
}

World::World(std::span<const database::testing::DatesRow> rows) {
    database::testing::createDatabase(program.path() / "DWDates.db",
                                      std::string(database::testing::kDwDatesSchema) +
                                          database::testing::insertRows(rows));
    for (const char* folder : {"S3Setup", "Psion5"}) {
        fs::copy(fs::path(DW_SOURCE_DIR) / "program" / folder, program.path() / folder,
                 fs::copy_options::recursive);
    }
    data::Catalogue catalogue(errors, tables);
    catalogue.Bset_SetEventNames();
    catalogue.Bset_SetPublicHolidays();
    tables.writtenIds.resize(kHigh);
    dates.Bsql_OpenDataBase();
    registerPsionPages(
        h.app, output, nav, [this] { ++helpRequests; }, [this] { return chosenPlatform; });
}

void World::chooseHolidays(std::initializer_list<int> entries) {
    for (int e : entries) {
        tables.holidays[e].ticked = 1;
    }
    tables.countries[selection::kInternationalEntry]
        .categories[selection::kPublicHolidayCategory]
        .flag = 1;
    tables.countries[selection::kInternationalEntry].flag = 1;
    dates.Bsql_PubHolCountryAddition();
}

void World::chooseTopics(int country, int category, std::initializer_list<int> slots) {
    auto& cat = tables.countries[country].categories[category];
    for (int s : slots) {
        cat.topics[s].ticked = 1;
    }
    cat.flag = 1;
    tables.countries[country].flag = 1;
}

} // namespace dw::psion::testing
