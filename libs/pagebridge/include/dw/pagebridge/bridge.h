#pragma once
// The Organizer bridge behind OpenOrganiser and WriteDatabase, against a table of orgapi32
// entry points so that tests can supply their own library.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dw/datedrecord/format.h"
#include "dw/dynlib/dynlib.h"
#include "dw/orgapi32/orgapi32.h"

namespace dw::pagebridge {

/// The orgapi32 ordinals the bridge calls.
struct OrgApi {
    OrgInitFn init = nullptr;                    // 101
    OrgCloseFn endConnection = nullptr;          // 102
    OrgOpenFileFn openFile = nullptr;            // 200
    OrgCloseFn closeFile = nullptr;              // 204
    OrgOpenSectionFn openSection = nullptr;      // 300
    OrgCloseFn closeSection = nullptr;           // 303
    OrgListSectionsFn listSections = nullptr;    // 706
    OrgAddEntryFn addCalendarEntry = nullptr;    // 500
    OrgAddEntryFn addAnniversaryEntry = nullptr; // 502
    OrgCloseFn releaseEntry = nullptr;           // 403
    OrgLastErrorFn lastError = nullptr;          // 821
};

/// Every ordinal of `library`, loading it first; raises the library's run-time errors (53, 48,
/// 453) when it cannot be loaded or lacks an ordinal.
OrgApi resolve(DynamicLibrary& library);
/// liborgapi32.so, loaded at the first call from the folder of the library holding this code,
/// or else by the loader's search; nullptr while it cannot be loaded (a later call tries again).
const OrgApi* defaultApi();

/// Receives the diagnostic texts. The exports pass one that does nothing.
using Diagnostic = std::function<void(std::string_view)>;

/// One call's arguments; the texts are the caller's, null meaning empty.
struct Request {
    const char* file = nullptr;
    const char* password = nullptr;
    const char* section = nullptr; ///< empty or null: list the sections
    int32_t sectionType = 1;       ///< 1 Calendar, 2 Anniversary; others are taken as 1
};

struct Outcome {
    std::string status;
    /// The last error code obtained from the library (kept for diagnosis, never returned).
    int32_t errorCode = 0;
};

/// The work of OpenOrganiser.
Outcome openOrganiser(const OrgApi& api, const Request& request, const Diagnostic& diagnostic);
/// The work of WriteDatabase.
Outcome writeDatabase(const OrgApi& api, const Request& request, const char* recordFile,
                      int32_t displayHour, const Diagnostic& diagnostic);

/// The entry text and the category list (name, then two zero bytes) of a record.
struct EntryParts {
    std::string text;
    std::string categories;
};
EntryParts entryParts(const datedrecord::Record& record);

/// Copies `status` into the caller's `buffer` of `size` bytes with its terminating zero. A text
/// that does not fit is cut before the last entry separator that keeps it within the buffer,
/// or at the buffer's end when there is none.
void copyStatus(std::string_view status, char* buffer, std::size_t size);

/// The exports' bodies: load the library, do the work, copy the status.
void openOrganiserCall(const OrgApi* api, const Request& request, char* status,
                       const Diagnostic& diagnostic);
void writeDatabaseCall(const OrgApi* api, const Request& request, const char* recordFile,
                       int32_t displayHour, char* status, const Diagnostic& diagnostic);

} // namespace dw::pagebridge
