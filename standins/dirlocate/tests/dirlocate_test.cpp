// FindPath through the shared library, against registry files built in the test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "dw/dynlib/dynlib.h"
#include "dw/registry/registry.h"

namespace {

namespace fs = std::filesystem;

TEST(FindPath, CountsTheOrganizerVersionsInTheRegistry) {
    const fs::path dir = fs::temp_directory_path() / ("dirlocate-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "registry.reg";
    ::setenv("DW98_REGISTRY", file.c_str(), 1);

    dw::DynamicLibrary lib(DIRLOCATE_PATH);
    auto* findPath = lib.function<int32_t()>("FindPath");
    EXPECT_EQ(findPath(), 0); // no registry file at all

    ASSERT_TRUE(dw::registry::updateRegistry(file, [](dw::registry::Registry& r) {
        r.createKey(dw::registry::Root::CurrentUser, "Software\\Lotus\\Organizer\\97.0\\Settings");
        r.createKey(dw::registry::Root::CurrentUser, "Software\\Lotus\\Organizer\\98.0\\Settings");
        r.createKey(dw::registry::Root::CurrentUser, "Software\\Lotus\\Organizer\\97.1\\UserSetup");
        r.createKey(dw::registry::Root::LocalMachine, "Software\\Lotus\\Organizer\\97.1\\Settings");
    }));
    EXPECT_EQ(findPath(), 2);
    fs::remove_all(dir);
}

} // namespace
