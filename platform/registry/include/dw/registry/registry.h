#pragma once
// The registry, held in memory and persisted as a REGEDIT4 text file (see registry_format.md).
//
// Key and value names match without regard to ASCII letter case and keep the spelling they
// were created with. Texts are UTF-8 at this interface; the file and the stored bytes of
// string values are Windows-1252, as the registry's ANSI functions give them.

#include "dw/profile/file_access.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dw::registry {

/// The predefined root keys with their handle values.
enum class Root : uint32_t {
    ClassesRoot = 0x80000000,
    CurrentUser = 0x80000001,
    LocalMachine = 0x80000002,
    Users = 0x80000003,
    PerformanceData = 0x80000004,
    CurrentConfig = 0x80000005,
    DynData = 0x80000006,
};

/// Keys nest at most this deep below a root.
inline constexpr std::size_t kMaxKeyDepth = 512;

/// The root whose handle is `handle`, or nullopt for any other number.
std::optional<Root> rootFromHandle(uint32_t handle);
/// "HKEY_LOCAL_MACHINE" and so on.
std::string_view rootName(Root root);

/// Value types.
namespace type {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kString = 1;       // REG_SZ
inline constexpr uint32_t kExpandString = 2; // REG_EXPAND_SZ
inline constexpr uint32_t kBinary = 3;       // REG_BINARY
inline constexpr uint32_t kDword = 4;        // REG_DWORD
inline constexpr uint32_t kMultiString = 7;  // REG_MULTI_SZ
} // namespace type

/// A value: its type and its bytes exactly as a query returns them (a string's bytes are
/// Windows-1252 with the terminating zero).
struct Value {
    uint32_t type = type::kNone;
    std::string data;

    /// A string value from UTF-8 text.
    static Value string(std::string_view utf8);
    static Value dword(uint32_t number);
    static Value binary(std::string_view bytes);

    /// A string value's text in UTF-8, without the terminating zero (and anything after it).
    std::string text() const;
    /// A dword value's number (little-endian; missing bytes count as 0).
    uint32_t number() const;

    bool operator==(const Value&) const = default;
};

/// One key: named values and subkeys, both in the order they were created.
class Key {
public:
    explicit Key(std::string name) : name_(std::move(name)) {}
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    const std::string& name() const noexcept { return name_; }

    /// The value named `name` ("" is the default value), or nullptr.
    const Value* value(std::string_view name) const;
    /// Names of the values, in order; the default value is "".
    std::vector<std::string> valueNames() const;
    /// The subkey named `name` (one level, no backslashes), or nullptr.
    const Key* subkey(std::string_view name) const;
    std::vector<std::string> subkeyNames() const;

    /// Raises 5 for a name with a line break.
    void setValue(std::string_view name, Value value);
    bool deleteValue(std::string_view name);
    /// The subkey named `name`, created when missing. Raises 5 for an empty name or one with a
    /// backslash or line break.
    Key& createSubkey(std::string_view name);
    bool deleteSubkey(std::string_view name);
    Key* subkey(std::string_view name);

private:
    friend class Registry;
    std::string name_;
    std::vector<std::pair<std::string, Value>> values_;
    std::unordered_map<std::string, std::size_t> valueIndex_; // lower-case name -> position
    std::vector<std::unique_ptr<Key>> subkeys_;
    std::unordered_map<std::string, std::size_t> subkeyIndex_;
};

/// The whole registry: the seven roots and everything below them.
class Registry {
public:
    Registry();

    /// Reads REGEDIT4 text. Never fails: lines it cannot understand are skipped.
    static Registry parse(std::string_view fileText);
    /// The REGEDIT4 text of every key below the roots (Windows-1252, CRLF line ends).
    std::string serialize() const;

    Key& root(Root root);
    const Key& root(Root root) const;

    /// The key at `path` below `root` ("SOFTWARE\\Classes\\x"; empty is the root itself;
    /// empty path parts are ignored), or nullptr when it does not exist.
    const Key* openKey(Root root, std::string_view path) const;
    Key* openKey(Root root, std::string_view path);
    /// The key at `path`, created with every missing parent. Raises 5 for a path deeper than
    /// kMaxKeyDepth or a name with a line break.
    Key& createKey(Root root, std::string_view path);
    bool deleteKey(Root root, std::string_view path);

    /// Shorthands over openKey / createKey.
    std::optional<Value> queryValue(Root root, std::string_view path, std::string_view name) const;
    void setValue(Root root, std::string_view path, std::string_view name, Value value);

private:
    std::vector<std::unique_ptr<Key>> roots_;
};

/// The registry file: $DW98_REGISTRY, else $XDG_DATA_HOME/dayweave98/registry.reg, else
/// ~/.local/share/dayweave98/registry.reg.
std::filesystem::path defaultRegistryPath();

/// Loads the file (a missing or unreadable file gives an empty registry).
Registry loadRegistry(const std::filesystem::path& file,
                      profile::FileAccess& files = profile::systemFileAccess());
/// Saves atomically, creating the file's folder when missing. False on failure; the old file
/// is then unchanged.
bool saveRegistry(const Registry& registry, const std::filesystem::path& file,
                  profile::FileAccess& files = profile::systemFileAccess());

} // namespace dw::registry
