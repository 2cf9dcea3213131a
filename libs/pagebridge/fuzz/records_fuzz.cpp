// libFuzzer target: WriteDatabase's record-file path. The first byte picks the section type
// and which entry the library refuses; the rest is the record file. Every entry block handed
// to the library is read in full, so a bad pointer or an unterminated text shows up.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dw/pagebridge/bridge.h"
#include "dw/pagebridge/pagebridge.h"

namespace {

using namespace dw::pagebridge;

unsigned addsLeft = 0; // entries accepted before one is refused; 0 accepts every entry
bool refuse = false;

void readText(const void* p) {
    if (p == nullptr || std::strlen(static_cast<const char*>(p)) == SIZE_MAX) {
        std::abort();
    }
}

void readCategories(const void* p) {
    readText(p);
    const char* c = static_cast<const char*>(p);
    readText(c + std::strlen(c) + 1); // the ending empty name
}

void readDate(const void* p) {
    OrgDateTime t;
    std::memcpy(&t, p, sizeof t);
    if (t.minute != 0 || t.second != 0 || t.reserved != 0) {
        std::abort();
    }
}

uint32_t entry() {
    if (refuse && addsLeft-- == 0) {
        return 0;
    }
    return 7;
}

uint32_t init(int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t,
              int32_t*) {
    return 1;
}
void closeHandle(uint32_t) {}
uint32_t openFile(uint32_t, int32_t, const char*, const char*, int32_t, int32_t) {
    return 2;
}
uint32_t openSection(uint32_t, const char*) {
    return 3;
}
int32_t listSections(uint32_t, OrgSectionInfo*, int32_t* count) {
    *count = 0;
    return 0;
}
uint32_t addCalendar(uint32_t, uint32_t, void** b) {
    readDate(b[ORG_CAL_START]);
    readDate(b[ORG_CAL_END]);
    readText(b[ORG_CAL_TEXT]);
    readCategories(b[ORG_CAL_CATEGORIES]);
    readText(b[ORG_CAL_EMPTY1]);
    readText(b[ORG_CAL_EMPTY2]);
    if (*static_cast<int32_t*>(b[ORG_CAL_ZERO]) != 0) {
        std::abort();
    }
    return entry();
}
uint32_t addAnniversary(uint32_t, uint32_t, void** b) {
    readText(b[ORG_ANN_TEXT]);
    readDate(b[ORG_ANN_DATE]);
    if (*static_cast<int32_t*>(b[ORG_ANN_ZERO]) != 0 || b[ORG_ANN_ZERO2] != b[ORG_ANN_ZERO]) {
        std::abort();
    }
    (void)*static_cast<int32_t*>(b[ORG_ANN_MONTH]);
    (void)*static_cast<int32_t*>(b[ORG_ANN_DAY]);
    readCategories(b[ORG_ANN_CATEGORIES]);
    readText(b[ORG_ANN_EMPTY1]);
    readText(b[ORG_ANN_EMPTY2]);
    return entry();
}
int32_t lastError() {
    return 0x12345;
}

const OrgApi kApi{init,         closeHandle, openFile,       closeHandle, openSection, closeHandle,
                  listSections, addCalendar, addAnniversary, closeHandle, lastError};

bool known(std::string_view status) {
    for (const char* s :
         {"NOERROR", "ADDRECORD", "OPENDATABASE", "PARSEERROR(TITLELENGTH)",
          "PARSEERROR(TITLESTRING)", "PARSEERROR(MEMOLENGTH)", "PARSEERROR(DATE)"}) {
        if (status == s) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("DateFile.vlm", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || size == 0) {
        return 0;
    }
    const int32_t type = data[0] & 3;
    refuse = (data[0] >> 2) != 0;
    addsLeft = (data[0] >> 2) - 1u;
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1)) {
        return 0;
    }
    Outcome o = writeDatabase(kApi, {"file", "pw", "section", type}, path.c_str(), 9,
                              [](std::string_view) {});
    if (!known(o.status)) {
        std::abort();
    }
    char status[PAGEBRIDGE_WRITE_STATUS_SIZE + 1];
    status[PAGEBRIDGE_WRITE_STATUS_SIZE] = 'G';
    copyStatus(o.status, status, PAGEBRIDGE_WRITE_STATUS_SIZE);
    if (status[PAGEBRIDGE_WRITE_STATUS_SIZE] != 'G') {
        std::abort();
    }
    return 0;
}
