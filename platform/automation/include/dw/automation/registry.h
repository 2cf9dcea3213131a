#pragma once
// Creating late-bound objects from a program id ("AGNSYNC.OBJAGENDA").

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dw/automation/dispatch.h"

namespace dw {
class DynamicLibrary;

namespace automation {

/// Makes a new object of one class.
using ObjectFactory = std::function<DispatchPtr()>;

/// Finds the shared library that serves a program id, the default value of
/// HKEY_CLASSES_ROOT\<ProgID>\InprocServer32; nullopt when the id is not registered.
using ServerResolver = std::function<std::optional<std::string>(std::string_view progId)>;

/// What a program id resolves to.
struct ClassInfo {
    std::string progId;
    /// The provider library; empty for a class registered in the process.
    std::string server;
};

/// Program ids are compared without case. Classes registered in the process come first, then
/// the resolver. Providers (see provider.h) are loaded once and stay loaded until the process
/// ends, since objects they made may outlive the registry.
class ClassRegistry {
public:
    explicit ClassRegistry(ServerResolver resolver = defaultServerResolver());
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    /// A class served from inside the process (tests, built-in objects).
    void registerClass(std::string progId, ObjectFactory factory);
    void setResolver(ServerResolver resolver) { resolver_ = std::move(resolver); }

    /// Whether the program id is known, without loading anything.
    std::optional<ClassInfo> lookup(std::string_view progId) const;
    /// The factory of the class, loading its provider if needed. Raises 429 when the id is not
    /// registered, or its provider cannot be loaded or has no entry point.
    ObjectFactory classObject(std::string_view progId);
    /// A new object of the class. Raises 429 when it cannot be created.
    DispatchPtr create(std::string_view progId);

    /// The resolver a registry gets when none is given: serverBesideProgram(). This is the one
    /// place where the registry lookup (HKEY_CLASSES_ROOT\<ProgID>\InprocServer32) goes in
    /// front, with firstOf({registryResolver, serverBesideProgram()}).
    static ServerResolver defaultServerResolver();
    /// Asks each resolver in turn; the first answer wins.
    static ServerResolver firstOf(std::vector<ServerResolver> resolvers);
    /// Looks for the provider by its file name (providerFileName) in `folders`, in order.
    static ServerResolver serverInFolders(std::vector<std::string> folders);
    /// serverInFolders with the folder of the running executable (the program folder) and the
    /// folder of the shared library holding this code.
    static ServerResolver serverBesideProgram();
    /// The file name of a provider by convention: "AGNSYNC.OBJAGENDA" is
    /// "libagnsync_objagenda.so" (lower case, '.' as '_').
    static std::string providerFileName(std::string_view progId);

private:
    struct Provider;
    ServerResolver resolver_;
    std::map<std::string, ObjectFactory> inProcess_;
    std::map<std::string, std::shared_ptr<Provider>> providers_;
};

} // namespace automation
} // namespace dw
