// The two exports of libpagebridge.so.

#include "dw/pagebridge/bridge.h"
#include "dw/pagebridge/pagebridge.h"

namespace {

// The diagnostic hook: the texts are handed here and go nowhere.
void ignoreDiagnostic(std::string_view) {}

} // namespace

extern "C" {

int32_t OpenOrganiser(const char* file, const char* password, const char* section, char* status,
                      int32_t type) {
    dw::pagebridge::openOrganiserCall(dw::pagebridge::defaultApi(), {file, password, section, type},
                                      status, ignoreDiagnostic);
    return 0;
}

int32_t WriteDatabase(const char* file, const char* password, const char* section,
                      const char* recordFile, int32_t displayHour, char* status, int32_t type) {
    dw::pagebridge::writeDatabaseCall(dw::pagebridge::defaultApi(), {file, password, section, type},
                                      recordFile, displayHour, status, ignoreDiagnostic);
    return 0;
}

} // extern "C"
