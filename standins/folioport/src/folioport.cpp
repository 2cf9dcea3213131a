// libfolioport.so: the Organizer bridge of the GS variant. It takes the same arguments as
// pagebridge's two exports and does the same work over the same Organizer programming
// library (liborgapi32.so, looked for beside this library first).

#include <cstdint>
#include <string_view>

#include "dw/pagebridge/bridge.h"

namespace {

void ignoreDiagnostic(std::string_view) {}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t OpenOrganiserGS(const char* file,
                                                               const char* password,
                                                               const char* section, char* status,
                                                               int32_t type) {
    dw::pagebridge::openOrganiserCall(dw::pagebridge::defaultApi(), {file, password, section, type},
                                      status, ignoreDiagnostic);
    return 0;
}

__attribute__((visibility("default"))) int32_t
WriteDatabaseGS(const char* file, const char* password, const char* section, const char* recordFile,
                int32_t displayHour, char* status, int32_t type) {
    dw::pagebridge::writeDatabaseCall(dw::pagebridge::defaultApi(), {file, password, section, type},
                                      recordFile, displayHour, status, ignoreDiagnostic);
    return 0;
}

} // extern "C"
