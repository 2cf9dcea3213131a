// libdirlocate.so: FindPath, which looks for the Organizer installations of this user. It
// answers how many of the three known versions (97.0, 97.1, 98.0) have their settings key
// in the registry file; the wizard calls it and does not use the number.

#include <cstdint>
#include <string_view>

#include "dw/registry/registry.h"

namespace {

constexpr std::string_view kSettingsKeys[] = {
    "Software\\Lotus\\Organizer\\97.0\\Settings",
    "Software\\Lotus\\Organizer\\97.1\\Settings",
    "Software\\Lotus\\Organizer\\98.0\\Settings",
};

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t FindPath() {
    try {
        const dw::registry::Registry reg =
            dw::registry::loadRegistry(dw::registry::defaultRegistryPath());
        int32_t found = 0;
        for (std::string_view key : kSettingsKeys) {
            if (reg.openKey(dw::registry::Root::CurrentUser, key) != nullptr) {
                ++found;
            }
        }
        return found;
    } catch (...) { // out of memory: nothing found
        return 0;
    }
}
