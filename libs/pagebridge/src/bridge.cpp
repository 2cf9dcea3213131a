#include "dw/pagebridge/bridge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dw/datedrecord/reader.h"
#include "dw/pagebridge/pagebridge.h"

namespace dw::pagebridge {

namespace {

constexpr int32_t kCalendar = 1;
constexpr int32_t kAnniversary = 2;

const char* text(const char* s) {
    return s != nullptr ? s : "";
}

int32_t clampType(int32_t type) {
    return type == kAnniversary ? kAnniversary : kCalendar;
}

const char* statusOf(datedrecord::Failure failure) {
    using datedrecord::Failure;
    switch (failure) {
    case Failure::CannotOpen:
        return "OPENDATABASE";
    case Failure::TitleLength:
        return "PARSEERROR(TITLELENGTH)";
    case Failure::Title:
        return "PARSEERROR(TITLESTRING)";
    case Failure::MemoLength:
        return "PARSEERROR(MEMOLENGTH)";
    case Failure::Memo:
        return "PARSEERROR(MEMOSTRING)";
    case Failure::Date:
        return "PARSEERROR(DATE)";
    }
    return "";
}

// One call's connection, file and section, each closed once.
class Session {
public:
    Session(const OrgApi& api, const Request& request, const Diagnostic& diagnostic)
        : api_(api), request_(request), diagnostic_(diagnostic),
          type_(clampType(request.sectionType)) {
        outcome_.status = "NOERROR";
    }
    ~Session() { close(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void open();
    void close();
    void addRecords(const char* recordFile, int32_t displayHour);
    bool allOpen() const { return connection_ != 0 && file_ != 0 && section_ != 0; }
    Outcome& outcome() { return outcome_; }

private:
    void fail(const char* diagnostic, const char* status) {
        diagnostic_(diagnostic);
        outcome_.status = status;
    }
    void takeLastError() { outcome_.errorCode = api_.lastError() & 0xFFFF; }
    void endConnection() {
        api_.endConnection(connection_);
        connection_ = 0;
    }
    void listSections();
    bool add(const datedrecord::Record& record, uint8_t hour);

    const OrgApi& api_;
    const Request& request_;
    const Diagnostic& diagnostic_;
    const int32_t type_;
    Outcome outcome_;
    uint32_t connection_ = 0;
    uint32_t file_ = 0;
    uint32_t section_ = 0;
};

void Session::open() {
    int32_t error = 0;
    connection_ = api_.init(0, 0, 0, 0, 0, "none", "none", 6, &error);
    if (connection_ == 0) {
        outcome_.errorCode = error;
        fail("Error doing OrgApiInit", "INITERROR");
        return;
    }
    file_ = api_.openFile(connection_, 0, text(request_.file), text(request_.password), 3, 3);
    if (file_ == 0) {
        takeLastError();
        endConnection();
        fail("Error opening organiser file", "OPENFILE");
        return;
    }
    if (request_.section == nullptr || request_.section[0] == '\0') {
        listSections();
        return;
    }
    section_ = api_.openSection(file_, request_.section);
    if (section_ == 0) {
        takeLastError();
        endConnection();
        fail("Could not open section", "SECTION");
    }
}

void Session::close() {
    if (section_ != 0) {
        api_.closeSection(section_);
        section_ = 0;
    }
    if (file_ != 0) {
        api_.closeFile(file_);
        file_ = 0;
    }
    if (connection_ != 0) {
        endConnection();
    }
}

void Session::listSections() {
    const int32_t wanted = type_ == kAnniversary ? ORG_SECTION_ANNIVERSARY : ORG_SECTION_CALENDAR;
    std::string& list = outcome_.status;
    list.clear();
    OrgSectionInfo records[ORG_SECTION_BATCH];
    std::memset(records, 0, sizeof records);
    int32_t count = ORG_SECTION_BATCH; // set once; the library updates it on every call
    int32_t more = 0;
    do {
        more = api_.listSections(file_, records, &count);
        // Never trust the count beyond the buffer, nor the texts to be terminated.
        const int32_t filled = std::clamp<int32_t>(count, 0, ORG_SECTION_BATCH);
        for (int32_t i = 0; i < filled; ++i) {
            const OrgSectionInfo& r = records[i];
            if (r.kind != wanted) {
                continue;
            }
            if (!list.empty()) {
                list += PAGEBRIDGE_ENTRY_SEPARATOR;
            }
            list.append(r.key, ::strnlen(r.key, sizeof r.key));
            list += PAGEBRIDGE_KEY_TITLE_SEPARATOR;
            list.append(r.title, ::strnlen(r.title, sizeof r.title));
        }
    } while (more != 0);
}

bool Session::add(const datedrecord::Record& record, uint8_t hour) {
    const EntryParts parts = entryParts(record);
    const OrgDateTime when{static_cast<uint16_t>(record.year),
                           static_cast<uint8_t>(record.month),
                           static_cast<uint8_t>(record.day),
                           hour,
                           0,
                           0,
                           0};
    char empty1[1] = {};
    char empty2[1] = {};
    int32_t zero = 0;
    auto* entryText = const_cast<char*>(parts.text.c_str());
    auto* categories = const_cast<char*>(parts.categories.c_str());
    uint32_t entry = 0;
    if (type_ == kCalendar) {
        OrgDateTime start = when;
        OrgDateTime end = when;
        void* block[ORG_CAL_BLOCK_SIZE] = {&start, &end,   entryText, categories,
                                           empty1, empty2, &zero};
        entry = api_.addCalendarEntry(file_, section_, block);
    } else {
        OrgDateTime date = when;
        int32_t month = record.month;
        int32_t day = record.day;
        void* block[ORG_ANN_BLOCK_SIZE] = {entryText,  &date,  &month, &day, &zero,
                                           categories, empty1, empty2, &zero};
        entry = api_.addAnniversaryEntry(file_, section_, block);
    }
    if (entry != 0) {
        api_.releaseEntry(entry);
        return true;
    }
    takeLastError();
    fail("Add record error", "ADDRECORD");
    endConnection();
    return false;
}

void Session::addRecords(const char* recordFile, int32_t displayHour) {
    const auto hour = static_cast<uint8_t>(displayHour);
    const datedrecord::ReadResult result = datedrecord::readFileWhile(
        text(recordFile), [&](const datedrecord::Record& r) { return add(r, hour); });
    if (result.stopped) {
        return; // the refused entry's status stands; the rest of the file is not read
    }
    for (datedrecord::Failure f : result.failures) {
        fail(datedrecord::diagnosticText(f), statusOf(f));
    }
    if (result.hasSummary()) {
        const std::string summary = "Error occurred in record " +
                                    std::to_string(result.summaryRecordNumber()) + " (" +
                                    result.shortMemoTitle + ") expected " +
                                    std::to_string(result.shortMemoLength) + " characters";
        diagnostic_(summary);
    }
}

} // namespace

OrgApi resolve(DynamicLibrary& library) {
    auto fn = [&library]<typename F>(F& slot, int ordinal) {
        slot = reinterpret_cast<F>(library.ordinal(ordinal));
    };
    OrgApi api;
    fn(api.init, 101);
    fn(api.endConnection, 102);
    fn(api.openFile, 200);
    fn(api.closeFile, 204);
    fn(api.openSection, 300);
    fn(api.closeSection, 303);
    fn(api.listSections, 706);
    fn(api.addCalendarEntry, 500);
    fn(api.addAnniversaryEntry, 502);
    fn(api.releaseEntry, 403);
    fn(api.lastError, 821);
    return api;
}

EntryParts entryParts(const datedrecord::Record& record) {
    EntryParts parts;
    const std::size_t caret = record.title.find(datedrecord::kCategorySeparator);
    parts.text = record.title.substr(0, caret);
    if (caret != std::string::npos) {
        parts.categories = record.title.substr(caret + 1);
    }
    if (!record.memo.empty() && !record.memoIsEmpty()) {
        parts.text += "; ";
        parts.text += record.memo;
    }
    // A list of one name, ended by an empty name; c_str() supplies the second zero.
    parts.categories += '\0';
    return parts;
}

void copyStatus(std::string_view status, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    std::size_t length = status.size();
    if (length >= size) {
        const std::size_t cut = status.rfind(PAGEBRIDGE_ENTRY_SEPARATOR, size - 1);
        length = cut != std::string_view::npos ? cut : size - 1;
    }
    std::memcpy(buffer, status.data(), length);
    buffer[length] = '\0';
}

Outcome openOrganiser(const OrgApi& api, const Request& request, const Diagnostic& diagnostic) {
    Session session(api, request, diagnostic);
    session.open();
    session.close();
    return std::move(session.outcome());
}

Outcome writeDatabase(const OrgApi& api, const Request& request, const char* recordFile,
                      int32_t displayHour, const Diagnostic& diagnostic) {
    Session session(api, request, diagnostic);
    session.open();
    if (session.allOpen()) {
        session.addRecords(recordFile, displayHour);
    }
    session.close();
    return std::move(session.outcome());
}

namespace {

constexpr const char* kNotLoaded = "Could not load " ORGAPI32_LIBRARY_NAME;

template <typename Work>
void call(const OrgApi* api, char* status, std::size_t size, const Diagnostic& diagnostic,
          Work work) {
    std::string text = "INITERROR";
    try {
        if (api == nullptr) {
            diagnostic(kNotLoaded);
        } else {
            text = work(*api).status;
        }
    } catch (...) {
        // Out of memory. The exports never fail as functions: the work counts as not begun.
    }
    copyStatus(text, status, size);
}

} // namespace

void openOrganiserCall(const OrgApi* api, const Request& request, char* status,
                       const Diagnostic& diagnostic) {
    call(api, status, PAGEBRIDGE_OPEN_STATUS_SIZE, diagnostic,
         [&](const OrgApi& a) { return openOrganiser(a, request, diagnostic); });
}

void writeDatabaseCall(const OrgApi* api, const Request& request, const char* recordFile,
                       int32_t displayHour, char* status, const Diagnostic& diagnostic) {
    call(api, status, PAGEBRIDGE_WRITE_STATUS_SIZE, diagnostic, [&](const OrgApi& a) {
        return writeDatabase(a, request, recordFile, displayHour, diagnostic);
    });
}

} // namespace dw::pagebridge
