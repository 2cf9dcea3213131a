#include "dw/dynlib/dynlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <utility>

namespace dw {

void DynamicLibrary::Closer::operator()(void* handle) const {
    ::dlclose(handle);
}

DynamicLibrary::DynamicLibrary(std::string name, std::vector<std::string> searchFolders)
    : name_(std::move(name)), searchFolders_(std::move(searchFolders)) {}

void DynamicLibrary::load() {
    if (handle_) {
        return;
    }
    const int flags = RTLD_NOW | RTLD_LOCAL | (keep_ ? RTLD_NODELETE : 0);
    std::vector<std::string> candidates;
    if (name_.find('/') != std::string::npos) {
        candidates.push_back(name_);
    } else {
        for (const auto& folder : searchFolders_) {
            candidates.push_back(folder.empty() || folder.back() == '/' ? folder + name_
                                                                        : folder + "/" + name_);
        }
    }
    for (const auto& path : candidates) {
        if (::access(path.c_str(), F_OK) != 0) {
            continue;
        }
        // Found but not loadable is a load error, not a missing library.
        void* h = ::dlopen(path.c_str(), flags);
        if (h == nullptr) {
            const char* why = ::dlerror();
            raise(err::kDllLoadError, std::string("Error in loading DLL ") + path +
                                          (why != nullptr ? std::string(": ") + why : ""));
        }
        handle_.reset(h);
        loadedFrom_ = path;
        return;
    }
    if (name_.find('/') == std::string::npos) {
        if (void* h = ::dlopen(name_.c_str(), flags)) {
            handle_.reset(h);
            loadedFrom_ = name_;
            return;
        }
    }
    raise(err::kFileNotFound, "File not found: " + name_);
}

void* DynamicLibrary::symbol(const std::string& symbol) {
    load();
    ::dlerror();
    void* address = ::dlsym(handle_.get(), symbol.c_str());
    if (address == nullptr) {
        raise(err::kDllEntryPointNotFound, "Can't find DLL entry point " + symbol + " in " + name_);
    }
    return address;
}

} // namespace dw
