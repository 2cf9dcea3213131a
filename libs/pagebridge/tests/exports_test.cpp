// The exports of libpagebridge.so, called through dlopen as the wizard calls them, with the
// recording fake as the liborgapi32.so that the loader's search path supplies.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "dw/datedrecord/writer.h"
#include "dw/orgapi32/orgapi32.h"
#include "dw/pagebridge/pagebridge.h"
#include "fake_orgapi32.h"

namespace dw::pagebridge {
namespace {

using OpenFn = int32_t (*)(const char*, const char*, const char*, char*, int32_t);
using WriteFn = int32_t (*)(const char*, const char*, const char*, const char*, int32_t, char*,
                            int32_t);

struct Library {
    // A copy of the bridge with no liborgapi32.so beside it.
    void* handle = ::dlopen(PAGEBRIDGE_ALONE, RTLD_NOW | RTLD_LOCAL);
    OpenFn open = reinterpret_cast<OpenFn>(::dlsym(handle, "OpenOrganiser"));
    WriteFn write = reinterpret_cast<WriteFn>(::dlsym(handle, "WriteDatabase"));
};

Library& bridge() {
    static Library l;
    return l;
}

fake::State* fakeState() {
    void* h = ::dlopen(ORGAPI32_LIBRARY_NAME, RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr) {
        return nullptr;
    }
    auto fn = reinterpret_cast<fake::StateFn>(::dlsym(h, "FakeOrgApi_state"));
    ::dlclose(h);
    return fn != nullptr ? fn() : nullptr;
}

TEST(Exports, LoadOrgapi32ByNameAtTheFirstCallAndTakeTheirArgumentsInOrder) {
    Library& b = bridge();
    ASSERT_NE(b.handle, nullptr) << ::dlerror();
    ASSERT_NE(b.open, nullptr);
    ASSERT_NE(b.write, nullptr);
    EXPECT_EQ(fakeState(), nullptr) << "loaded before the first call";

    char status[PAGEBRIDGE_OPEN_STATUS_SIZE];
    std::memset(status, 'x', sizeof status);
    EXPECT_EQ(b.open("C:/diary.or4", "secret", "", status, 2), 0);
    fake::State* fake = fakeState();
    ASSERT_NE(fake, nullptr) << "found on the loader's path";
    EXPECT_STREQ(status, "");
    EXPECT_EQ(fake->calls,
              (std::vector<std::string>{"101(0,0,0,0,0,'none','none',6,&error)",
                                        "200(11,0,'C:/diary.or4','secret',3,3)",
                                        "706(22,count=3,zeroed)", "204(22)", "102(11)"}));

    const auto path = std::filesystem::temp_directory_path() /
                      ("pagebridge-exports-" + std::to_string(::getpid()) + ".vlm");
    datedrecord::writeFile(path.string(),
                           std::vector<datedrecord::Record>{{"Title^Sport", "Memo", 3, 4, 2026}});
    *fake = fake::State{};
    char small[PAGEBRIDGE_WRITE_STATUS_SIZE];
    EXPECT_EQ(b.write("C:/diary.or4", "secret", "Birthdays", path.c_str(), 21, small, 2), 0);
    std::filesystem::remove(path);
    EXPECT_STREQ(small, "NOERROR");
    EXPECT_EQ(fake->calls,
              (std::vector<std::string>{
                  "101(0,0,0,0,0,'none','none',6,&error)", "200(11,0,'C:/diary.or4','secret',3,3)",
                  "300(22,'Birthdays')",
                  "502(22,33,{'Title; Memo',2026-04-03 21:00:00+0,4,3,0,Sport\\0\\0,'','',same})",
                  "403(1000)", "303(33)", "204(22)", "102(11)"}));
}

TEST(Exports, NeverWritePastTheStatusBuffer) {
    Library& b = bridge();
    ASSERT_NE(b.open, nullptr);
    b.open("f", "p", "S", nullptr, 1); // loads the fake
    fake::State* fake = fakeState();
    ASSERT_NE(fake, nullptr);
    *fake = fake::State{};
    for (int i = 0; i < 20; ++i) {
        fake->script.sections.push_back(fake::section(std::string(60, 'k') + std::to_string(i),
                                                      std::string(60, 't'), ORG_SECTION_CALENDAR));
    }
    struct {
        char status[PAGEBRIDGE_OPEN_STATUS_SIZE];
        char guard[32];
    } open{};
    std::memset(open.guard, 'G', sizeof open.guard);
    b.open("f", "p", nullptr, open.status, 1);
    const std::string got(open.status);
    EXPECT_LT(got.size(), sizeof open.status);
    EXPECT_EQ(std::count(got.begin(), got.end(), '\xFB'), 3) << "four whole entries";
    EXPECT_EQ(got.back(), 't');
    EXPECT_EQ(std::string(open.guard, sizeof open.guard), std::string(32, 'G'));
}

TEST(Exports, OnlyTheTwoFunctionsAreExported) {
    const std::string command = "nm -D --defined-only '" PAGEBRIDGE_LIBRARY "'";
    std::FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, p) != nullptr) {
        std::istringstream fields(line);
        std::string address, kind, name;
        fields >> address >> kind >> name;
        names.insert(name);
    }
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_EQ(names, (std::set<std::string>{"OpenOrganiser", "WriteDatabase"}));
}

} // namespace
} // namespace dw::pagebridge
