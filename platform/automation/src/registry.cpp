#include "dw/automation/registry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "dw/automation/provider.h"
#include "dw/dynlib/dynlib.h"
#include "dw/runtime/text.h"

namespace dw::automation {

struct ClassRegistry::Provider {
    explicit Provider(const std::string& path) : library(path) { library.keepLoaded(); }
    DynamicLibrary library;
    ProviderEntryPoint* entry = nullptr;
};

ClassRegistry::ClassRegistry(ServerResolver resolver) : resolver_(std::move(resolver)) {}
ClassRegistry::~ClassRegistry() = default;

void ClassRegistry::registerClass(std::string progId, ObjectFactory factory) {
    inProcess_[upperAscii(progId)] = std::move(factory);
}

std::optional<ClassInfo> ClassRegistry::lookup(std::string_view progId) const {
    if (inProcess_.contains(upperAscii(progId))) {
        return ClassInfo{std::string(progId), {}};
    }
    if (resolver_) {
        if (auto server = resolver_(progId); server && !server->empty()) {
            return ClassInfo{std::string(progId), std::move(*server)};
        }
    }
    return std::nullopt;
}

ObjectFactory ClassRegistry::classObject(std::string_view progId) {
    if (const auto it = inProcess_.find(upperAscii(progId)); it != inProcess_.end()) {
        return it->second;
    }
    const auto info = lookup(progId);
    if (!info) {
        raise(err::kCantCreateObject);
    }
    std::shared_ptr<Provider>& provider = providers_[info->server];
    if (!provider) {
        auto loaded = std::make_shared<Provider>(info->server);
        try {
            loaded->entry = loaded->library.function<ProviderEntryPoint>(kProviderEntryPoint);
        } catch (const RuntimeError&) {
            providers_.erase(info->server);
            raise(err::kCantCreateObject);
        }
        provider = std::move(loaded);
    }
    return [provider, id = std::string(progId)]() -> DispatchPtr {
        DispatchPtr object;
        const int rc = provider->entry(kProviderAbiVersion, id.c_str(), &object);
        if (rc != 0) {
            raise(rc);
        }
        if (!object) {
            raise(err::kCantCreateObject);
        }
        return object;
    };
}

DispatchPtr ClassRegistry::create(std::string_view progId) {
    const ObjectFactory factory = classObject(progId);
    DispatchPtr object;
    try {
        object = factory();
    } catch (const RuntimeError&) {
        raise(err::kCantCreateObject);
    }
    if (!object) {
        raise(err::kCantCreateObject);
    }
    return object;
}

std::string ClassRegistry::providerFileName(std::string_view progId) {
    std::string stem = lowerAscii(progId);
    for (char& c : stem) {
        if (c == '.') {
            c = '_';
        }
    }
    return "lib" + stem + ".so";
}

ServerResolver ClassRegistry::serverInFolders(std::vector<std::string> folders) {
    return [folders = std::move(folders)](std::string_view progId) -> std::optional<std::string> {
        const std::string file = providerFileName(progId);
        for (const auto& folder : folders) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / file;
            if (::access(candidate.c_str(), R_OK) == 0) {
                return candidate.string();
            }
        }
        return std::nullopt;
    };
}

ServerResolver ClassRegistry::serverBesideProgram() {
    std::vector<std::string> folders;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        folders.push_back(exe.parent_path().string());
    }
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ClassRegistry::serverBesideProgram), &info) != 0 &&
        info.dli_fname != nullptr) {
        const auto self = std::filesystem::path(info.dli_fname).parent_path().string();
        if (!self.empty() && (folders.empty() || folders.front() != self)) {
            folders.push_back(self);
        }
    }
    return serverInFolders(std::move(folders));
}

ServerResolver ClassRegistry::firstOf(std::vector<ServerResolver> resolvers) {
    return
        [resolvers = std::move(resolvers)](std::string_view progId) -> std::optional<std::string> {
            for (const auto& resolve : resolvers) {
                if (resolve) {
                    if (auto server = resolve(progId)) {
                        return server;
                    }
                }
            }
            return std::nullopt;
        };
}

ServerResolver ClassRegistry::defaultServerResolver() {
    return serverBesideProgram();
}

} // namespace dw::automation
