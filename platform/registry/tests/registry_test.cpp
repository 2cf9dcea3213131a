#include "dw/registry/registry.h"

#include "dw/runtime/error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dw::registry {
namespace {

namespace fs = std::filesystem;

TEST(RegistryRoots, HandlesAreThePredefinedOnes) {
    EXPECT_EQ(rootFromHandle(0x80000000), Root::ClassesRoot);
    EXPECT_EQ(rootFromHandle(0x80000002), Root::LocalMachine);
    EXPECT_EQ(rootFromHandle(0x80000006), Root::DynData);
    EXPECT_EQ(rootFromHandle(0x80000007), std::nullopt);
    EXPECT_EQ(rootFromHandle(0x7FFFFFFF), std::nullopt);
    EXPECT_EQ(rootFromHandle(0), std::nullopt);
    EXPECT_EQ(rootName(Root::CurrentConfig), "HKEY_CURRENT_CONFIG");
}

TEST(RegistryFile, ReadsAHandWrittenFile) {
    const Registry reg =
        Registry::parse("REGEDIT4\n"
                        "\n"
                        "; installed by the stand-ins\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Symantec\\ACT!\\Install\\3.0]\n"
                        "\"InstallDir\"=\"C:\\\\ACT\\\\ \\\"3\\\" \\x\"\n"
                        "  \"Empty\" = \"\"  \n"
                        "\"Count\"=dword:0000001F\n"
                        "\"Blob\"=hex:01,02,\\\n"
                        "  ff\n"
                        "\"Expand\"=hex(2):25,00\n"
                        "\"Gone\"=\"x\"\n"
                        "\"GONE\"=-\n"
                        "[HKLM\\SOFTWARE\\Classes\\ACT!.Database\\shell\\open\\command]\r\n"
                        "@=\"act.exe %1\"\r\n"
                        "\"Caf\xE9\"=\"\xE9t\xE9\"\r\n"
                        "[HKEY_CURRENT_USER\\Doomed\\Child]\n"
                        "[-HKEY_CURRENT_USER\\doomed]\n");

    const Key* key = reg.openKey(Root::LocalMachine, "software\\SYMANTEC\\act!\\install\\3.0");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->name(), "3.0");
    EXPECT_EQ(key->value("installdir")->text(), "C:\\ACT\\ \"3\" \\x");
    EXPECT_EQ(key->value("InstallDir")->data.size(), 15u); // text plus its zero byte
    EXPECT_EQ(key->value("Empty")->text(), "");
    EXPECT_EQ(key->value("Empty")->data, std::string(1, '\0'));
    EXPECT_EQ(*key->value("Count"), Value::dword(31));
    EXPECT_EQ(*key->value("Blob"), Value::binary("\x01\x02\xff"));
    EXPECT_EQ(*key->value("Expand"), (Value{type::kExpandString, std::string("%\0", 2)}));
    EXPECT_EQ(key->value("Gone"), nullptr);
    EXPECT_EQ(key->valueNames(),
              (std::vector<std::string>{"InstallDir", "Empty", "Count", "Blob", "Expand"}));

    const auto command = reg.queryValue(
        Root::LocalMachine, "SOFTWARE\\Classes\\ACT!.Database\\shell\\open\\command", "");
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->type, type::kString);
    EXPECT_EQ(command->text(), "act.exe %1");
    EXPECT_EQ(reg.queryValue(Root::LocalMachine,
                             "SOFTWARE\\Classes\\ACT!.Database\\shell\\open\\command", "caf\u00e9")
                  ->text(),
              "\u00e9t\u00e9");
    EXPECT_EQ(reg.root(Root::LocalMachine).subkeyNames(), std::vector<std::string>{"SOFTWARE"});
    EXPECT_EQ(reg.openKey(Root::LocalMachine, "SOFTWARE")->subkeyNames(),
              (std::vector<std::string>{"Symantec", "Classes"}));
    EXPECT_EQ(reg.openKey(Root::CurrentUser, "Doomed"), nullptr);
    EXPECT_EQ(reg.openKey(Root::LocalMachine, "SOFTWARE\\Missing"), nullptr);
    EXPECT_EQ(reg.queryValue(Root::LocalMachine, "SOFTWARE", "Missing"), std::nullopt);
}

TEST(RegistryFile, RoundTripsEveryValueKind) {
    Registry reg;
    const std::string allBytes = [] {
        std::string s;
        for (int i = 0; i < 256; ++i) {
            s.push_back(static_cast<char>(i));
        }
        return s;
    }();
    const std::pair<const char*, Value> values[] = {
        {"", Value::string("default")},
        {"Quotes \"and\" \\slashes\\", Value::string("C:\\Dir\\ \"q\" \\")},
        {"Ansi", Value::string("\u00e9\u20ac")},
        {"Empty", Value::string("")},
        {"Lines", Value::string("one\r\ntwo")},
        {"Number", Value::dword(0xDEADBEEF)},
        {"Bytes", Value::binary(allBytes)},
        {"NoBytes", Value::binary("")},
        {"ShortDword", Value{type::kDword, "\x01"}},
        {"Multi", Value{type::kMultiString, std::string("a\0b\0\0", 5)}},
        {"Unterminated", Value{type::kString, "abc"}},
    };
    for (const auto& [name, value] : values) {
        reg.setValue(Root::CurrentUser, "Software\\Dayweave", name, value);
    }
    reg.createKey(Root::ClassesRoot, "Empty\\Nested\\Key");
    reg.setValue(Root::LocalMachine, "", "RootValue", Value::dword(1));

    const std::string text = reg.serialize();
    const Registry back = Registry::parse(text);
    for (const auto& [name, value] : values) {
        const auto got = back.queryValue(Root::CurrentUser, "Software\\Dayweave", name);
        ASSERT_TRUE(got.has_value()) << name;
        EXPECT_EQ(*got, value) << name;
    }
    EXPECT_NE(back.openKey(Root::ClassesRoot, "Empty\\Nested\\Key"), nullptr);
    EXPECT_EQ(back.queryValue(Root::LocalMachine, "", "RootValue"), Value::dword(1));
    EXPECT_EQ(back.serialize(), text);
}

TEST(RegistryFile, WritesRegedit4Text) {
    Registry reg;
    reg.setValue(Root::LocalMachine, "SOFTWARE\\A", "", Value::string("x\\y"));
    reg.setValue(Root::LocalMachine, "software\\a", "N", Value::dword(31));
    reg.setValue(Root::LocalMachine, "SOFTWARE\\A", "n", Value::dword(32)); // replaces N
    reg.setValue(Root::LocalMachine, "SOFTWARE\\A\\B", "Bin", Value::binary("\x0a\xff"));
    EXPECT_EQ(reg.serialize(), "REGEDIT4\r\n"
                               "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
                               "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n"
                               "@=\"x\\\\y\"\r\n"
                               "\"N\"=dword:00000020\r\n"
                               "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\B]\r\n"
                               "\"Bin\"=hex:0a,ff\r\n"
                               "\r\n");
}

TEST(RegistryFile, SkipsMalformedLines) {
    // Each bad line sits between good ones; only the good ones may leave a trace. After a bad
    // header the values go nowhere: they must not land in the key before it.
    const std::string bad[] = {
        "[HKEY_LOCAL_MACHINE\\Unclosed",
        "[HKEY_NOWHERE\\Key]",
        "[]",
        "[-]",
        "NoQuotes=\"x\"",
        "\"NoEquals\" \"x\"",
        "\"Unterminated=\"x\"",
        "\"Open\"=\"x",
        "\"Trailing\"=\"x\" junk",
        "\"LongDword\"=dword:123456789",
        "\"BadDword\"=dword:12g4",
        "\"EmptyDword\"=dword:",
        "\"BadHex\"=hex:01,2g3",
        "\"ThreeDigits\"=hex:123",
        "\"BadType\"=hex(zz):01",
        "\"NoColon\"=hex(2)01",
        "\"Unknown\"=word:1",
        "\"Nothing\"=",
        std::string(70000, '['),
        std::string("\xff\xfe\x00\x01", 4),
    };
    for (const std::string& bad_line : bad) {
        const std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\Good]\n\"Before\"=\"1\"\n" +
                                 bad_line + "\n\"After\"=dword:2\n";
        const std::string line = bad_line.substr(0, 40);
        const Registry reg = Registry::parse(text);
        const Key* good = reg.openKey(Root::CurrentUser, "Good");
        ASSERT_NE(good, nullptr) << line;
        const std::vector<std::string> expected = line[0] == '['
                                                      ? std::vector<std::string>{"Before"}
                                                      : std::vector<std::string>{"Before", "After"};
        EXPECT_EQ(good->valueNames(), expected) << line;
        EXPECT_EQ(reg.root(Root::CurrentUser).subkeyNames(), std::vector<std::string>{"Good"})
            << line;
        EXPECT_EQ(reg.root(Root::LocalMachine).subkeyNames().size(), 0u) << line;
    }

    // Too deep a path is refused, both from a file and through the interface.
    std::string deep = "[HKCU";
    for (std::size_t i = 0; i <= kMaxKeyDepth; ++i) {
        deep += "\\k";
    }
    EXPECT_TRUE(Registry::parse(deep + "]\n").root(Root::CurrentUser).subkeyNames().empty());
    Registry api;
    EXPECT_THROW(api.createKey(Root::CurrentUser, deep.substr(6)), RuntimeError);
    EXPECT_THROW(api.setValue(Root::CurrentUser, "K", "two\nlines", Value::dword(1)), RuntimeError);
}

TEST(RegistryFile, PathFromTheEnvironmentAndSaveLoad) {
    struct Case {
        const char* registry;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/r.reg", "/xdg", "/home/u", "/tmp/r.reg"},
        {nullptr, "/xdg", "/home/u", "/xdg/dayweave98/registry.reg"},
        {"", "relative", "/home/u", "/home/u/.local/share/dayweave98/registry.reg"},
    };
    const auto set = [](const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"DW98_REGISTRY", "XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const Case& c : cases) {
        set("DW98_REGISTRY", c.registry);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(defaultRegistryPath(), fs::path(c.expected));
    }
    for (const auto& [name, value] : saved) {
        set(name, value ? value->c_str() : nullptr);
    }

    std::string name = (fs::temp_directory_path() / "dw-registry-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    const fs::path file = fs::path(name) / "data" / "registry.reg";
    EXPECT_EQ(loadRegistry(file).root(Root::LocalMachine).subkeyNames().size(), 0u);
    Registry reg;
    reg.setValue(Root::LocalMachine, "SOFTWARE\\X", "V", Value::string("v"));
    ASSERT_TRUE(saveRegistry(reg, file));
    EXPECT_EQ(loadRegistry(file).queryValue(Root::LocalMachine, "software\\x", "v")->text(), "v");
    fs::remove_all(name);
}

} // namespace
} // namespace dw::registry
