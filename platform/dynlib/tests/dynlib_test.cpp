#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dw/dynlib/dynlib.h"
#include "dw/runtime_testing/error_of.h"

namespace dw {
namespace {

namespace fs = std::filesystem;

using dw::runtime_testing::errorOf;

const std::string kFolder = fs::path(DW_TEST_LIBRARY).parent_path().string();
const std::string kName = fs::path(DW_TEST_LIBRARY).filename().string();

TEST(DynamicLibrary, LoadsAtTheFirstLookupFromTheSearchFolders) {
    DynamicLibrary lib(kName, {"/nonexistent", kFolder});
    EXPECT_FALSE(lib.loaded());
    EXPECT_EQ(lib.function<int()>("dwTestAnswer")(), 42);
    EXPECT_TRUE(lib.loaded());
    EXPECT_EQ(lib.loadedFrom(), kFolder + "/" + kName);
    EXPECT_EQ(reinterpret_cast<int (*)()>(lib.ordinal(3))(), 3);
}

TEST(DynamicLibrary, LoadsByPath) {
    DynamicLibrary lib(DW_TEST_LIBRARY);
    EXPECT_EQ(lib.function<int()>("dwTestAnswer")(), 42);
}

TEST(DynamicLibrary, FailuresAreRunTimeErrors) {
    EXPECT_EQ(errorOf([] { DynamicLibrary("libdw_no_such_library.so").load(); }),
              err::kFileNotFound);
    EXPECT_EQ(errorOf([] { DynamicLibrary(kName, {"/nonexistent"}).load(); }), err::kFileNotFound);
    EXPECT_EQ(errorOf([] { DynamicLibrary(DW_TEST_LIBRARY).symbol("noSuchEntry"); }),
              err::kDllEntryPointNotFound);
    EXPECT_EQ(errorOf([] { DynamicLibrary(DW_TEST_LIBRARY).ordinal(4); }),
              err::kDllEntryPointNotFound);

    const fs::path bogus = fs::temp_directory_path() / "libdw_not_an_elf.so";
    std::ofstream(bogus) << "not a library";
    EXPECT_EQ(errorOf([&] { DynamicLibrary(bogus.string()).load(); }), err::kDllLoadError);
    fs::remove(bogus);
}

TEST(LibraryFunction, BindsAtTheFirstCallAndRetriesAfterAFailure) {
    auto lib = std::make_shared<DynamicLibrary>(kName, std::vector<std::string>{kFolder});
    LibraryFunction<int()> answer(lib, "dwTestAnswer");
    EXPECT_FALSE(lib->loaded());
    EXPECT_EQ(answer(), 42);
    EXPECT_TRUE(answer.bound());

    auto missing =
        std::make_shared<DynamicLibrary>(kName, std::vector<std::string>{"/nonexistent"});
    LibraryFunction<int()> absent(missing, "dwTestAnswer");
    EXPECT_EQ(errorOf([&] { absent(); }), err::kFileNotFound);
    EXPECT_EQ(errorOf([&] { absent(); }), err::kFileNotFound);
    EXPECT_FALSE(absent.bound());
}

} // namespace
} // namespace dw
