// End to end: libpagebridge.so from the program folder with the orgapi32 stand-in beside it,
// on an Organizer file set up and read back with the stand-in's orgfile command.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dw/datedrecord/writer.h"
#include "dw/pagebridge/pagebridge.h"

namespace dw::pagebridge {
namespace {

namespace fs = std::filesystem;

using OpenFn = int32_t (*)(const char*, const char*, const char*, char*, int32_t);
using WriteFn = int32_t (*)(const char*, const char*, const char*, const char*, int32_t, char*,
                            int32_t);

std::string run(const std::string& command) {
    std::string out;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) {
        return out;
    }
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) {
        out.append(buf, n);
    }
    ::pclose(p);
    return out;
}

TEST(EndToEnd, WritesARecordFileIntoCalendarAndAnniversarySections) {
    const fs::path dir =
        fs::temp_directory_path() / ("pagebridge-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string organizer = (dir / "diary.or4").string();
    const std::string records = (dir / "DateFile.vlm").string();
    std::ofstream(dir / "pw") << "caf\xc3\xa9\n";
    run(std::string(ORGFILE_PATH) + " create '" + organizer + "' --password-file '" +
        (dir / "pw").string() +
        "' --section Hol calendar 'Public holidays' --section Bday anniversary Birthdays");
    const char* password = "caf\xe9"; // the same password in Windows-1252

    void* lib = ::dlopen(PAGEBRIDGE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto open = reinterpret_cast<OpenFn>(::dlsym(lib, "OpenOrganiser"));
    auto write = reinterpret_cast<WriteFn>(::dlsym(lib, "WriteDatabase"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(write, nullptr);

    char list[PAGEBRIDGE_OPEN_STATUS_SIZE];
    open(organizer.c_str(), "cafe", "", list, 1);
    EXPECT_STREQ(list, "OPENFILE");
    open(organizer.c_str(), password, "", list, 1);
    EXPECT_STREQ(list, "Hol\xFAPublic holidays");
    open(organizer.c_str(), password, "", list, 2);
    EXPECT_STREQ(list, "Bday\xFA"
                       "Birthdays");
    open(organizer.c_str(), password, "Hol", list, 1);
    EXPECT_STREQ(list, "NOERROR");

    datedrecord::writeFile(
        records,
        std::vector<datedrecord::Record>{
            {"Christmas Day^Public Holidays", "Public holiday in: UK, Ireland", 25, 12, 2026},
            {"Bastille Day^Culture", "X", 14, 7, 2026},
            {"F\xeate de la Musique^Culture", "Concerts\r\neverywhere", 21, 6, 2026},
        });
    char status[PAGEBRIDGE_WRITE_STATUS_SIZE];
    write(organizer.c_str(), password, "Hol", records.c_str(), 9, status, 1);
    EXPECT_STREQ(status, "NOERROR");
    write(organizer.c_str(), password, "Bday", records.c_str(), 9, status, 2);
    EXPECT_STREQ(status, "NOERROR");
    // The stand-in refuses anniversary entries in a calendar section.
    write(organizer.c_str(), password, "Hol", records.c_str(), 9, status, 2);
    EXPECT_STREQ(status, "ADDRECORD");
    write(organizer.c_str(), password, "Nope", records.c_str(), 9, status, 1);
    EXPECT_STREQ(status, "SECTION");
    ::dlclose(lib);

    EXPECT_EQ(run(std::string(ORGFILE_PATH) + " list '" + organizer + "'"),
              "section Hol (Calendar) Public holidays\n"
              "  2026-12-25 09:00 - 2026-12-25 09:00  Christmas Day; Public holiday in: UK, "
              "Ireland  [Public Holidays]\n"
              "  2026-07-14 09:00 - 2026-07-14 09:00  Bastille Day  [Culture]\n"
              "  2026-06-21 09:00 - 2026-06-21 09:00  F\xc3\xaate de la Musique; "
              "Concerts\\r\\neverywhere  [Culture]\n"
              "section Bday (Anniversary) Birthdays\n"
              "  2026-12-25 09:00 every 12-25  Christmas Day; Public holiday in: UK, Ireland  "
              "[Public Holidays]\n"
              "  2026-07-14 09:00 every 07-14  Bastille Day  [Culture]\n"
              "  2026-06-21 09:00 every 06-21  F\xc3\xaate de la Musique; "
              "Concerts\\r\\neverywhere  [Culture]\n");
    fs::remove_all(dir);
}

} // namespace
} // namespace dw::pagebridge
