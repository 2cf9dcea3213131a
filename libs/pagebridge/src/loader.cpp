#include <dlfcn.h>

#include <memory>
#include <mutex>

#include "dw/pagebridge/bridge.h"

namespace dw::pagebridge {

namespace {

// The folder of the shared object that holds this code (libpagebridge.so, or a test program).
std::string ownFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

struct Loaded {
    DynamicLibrary library;
    OrgApi api;
};

} // namespace

const OrgApi* defaultApi() {
    static std::mutex mutex;
    static std::unique_ptr<Loaded> loaded;
    std::lock_guard lock(mutex);
    if (!loaded) {
        std::unique_ptr<Loaded> candidate;
        try {
            std::vector<std::string> folders;
            if (std::string own = ownFolder(); !own.empty()) {
                folders.push_back(std::move(own));
            }
            candidate = std::make_unique<Loaded>(
                Loaded{DynamicLibrary(ORGAPI32_LIBRARY_NAME, std::move(folders)), {}});
            candidate->api = resolve(candidate->library);
        } catch (...) { // not found, not loadable, an ordinal missing, or out of memory
            return nullptr;
        }
        loaded = std::move(candidate);
    }
    return &loaded->api;
}

} // namespace dw::pagebridge
