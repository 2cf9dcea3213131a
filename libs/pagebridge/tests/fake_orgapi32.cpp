#include "fake_orgapi32.h"

#include <cstdio>
#include <cstring>

namespace dw::pagebridge::fake {

namespace {

State& state() {
    static State s;
    return s;
}

void log(std::string call) {
    state().calls.push_back(std::move(call));
}

std::string quoted(const void* p) {
    return p == nullptr ? "null" : "'" + std::string(static_cast<const char*>(p)) + "'";
}

std::string dateTime(const void* p) {
    if (p == nullptr) {
        return "null";
    }
    const auto* t = static_cast<const OrgDateTime*>(p);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u+%u", t->year, t->month, t->day,
                  t->hour, t->minute, t->second, t->reserved);
    return buf;
}

std::string int32(const void* p) {
    return p == nullptr ? "null" : std::to_string(*static_cast<const int32_t*>(p));
}

// A category list up to its ending empty name, each zero shown as "\0".
std::string categories(const void* p) {
    if (p == nullptr) {
        return "null";
    }
    std::string out;
    for (const char* c = static_cast<const char*>(p);; ++c) {
        if (*c != '\0') {
            out += *c;
            continue;
        }
        out += "\\0";
        if (c[1] == '\0') {
            return out + "\\0";
        }
    }
}

uint32_t nextEntry() {
    State& s = state();
    if (!s.script.entries.empty()) {
        uint32_t e = s.script.entries.front();
        s.script.entries.pop_front();
        return e;
    }
    return s.nextEntry++;
}

} // namespace

} // namespace dw::pagebridge::fake

using namespace dw::pagebridge::fake;

extern "C" {

ORGAPI32_API State* FakeOrgApi_state() {
    return &state();
}

uint32_t Ordinal_101(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, const char* user,
                     const char* client, int32_t version, int32_t* error) {
    log("101(" + std::to_string(a1) + "," + std::to_string(a2) + "," + std::to_string(a3) + "," +
        std::to_string(a4) + "," + std::to_string(a5) + "," + quoted(user) + "," + quoted(client) +
        "," + std::to_string(version) + (error ? ",&error)" : ",null)"));
    if (error != nullptr) {
        *error = state().script.initError;
    }
    return state().script.connection;
}

void Ordinal_102(uint32_t connection) {
    log("102(" + std::to_string(connection) + ")");
}

uint32_t Ordinal_200(uint32_t connection, int32_t flags, const char* file, const char* password,
                     int32_t access, int32_t share) {
    log("200(" + std::to_string(connection) + "," + std::to_string(flags) + "," + quoted(file) +
        "," + quoted(password) + "," + std::to_string(access) + "," + std::to_string(share) + ")");
    return state().script.file;
}

void Ordinal_204(uint32_t file) {
    log("204(" + std::to_string(file) + ")");
}

uint32_t Ordinal_300(uint32_t file, const char* key) {
    log("300(" + std::to_string(file) + "," + quoted(key) + ")");
    return state().script.section;
}

void Ordinal_303(uint32_t section) {
    log("303(" + std::to_string(section) + ")");
}

int32_t Ordinal_706(uint32_t file, OrgSectionInfo* records, int32_t* count) {
    State& s = state();
    bool zeroed = true;
    for (std::size_t i = 0; i < sizeof(OrgSectionInfo) * ORG_SECTION_BATCH; ++i) {
        zeroed = zeroed && reinterpret_cast<const unsigned char*>(records)[i] == 0;
    }
    log("706(" + std::to_string(file) + ",count=" + int32(count) + (zeroed ? ",zeroed)" : ")"));
    int32_t n = 0;
    for (; n < ORG_SECTION_BATCH && s.listed < s.script.sections.size(); ++n, ++s.listed) {
        records[n] = s.script.sections[s.listed];
    }
    *count = s.script.forcedCount >= 0 ? s.script.forcedCount : n;
    return s.listed < s.script.sections.size() ? 1 : 0;
}

uint32_t Ordinal_500(uint32_t file, uint32_t section, void** b) {
    log("500(" + std::to_string(file) + "," + std::to_string(section) + ",{" + dateTime(b[0]) +
        "," + dateTime(b[1]) + "," + quoted(b[2]) + "," + categories(b[3]) + "," + quoted(b[4]) +
        "," + quoted(b[5]) + "," + int32(b[6]) + "})");
    return nextEntry();
}

uint32_t Ordinal_502(uint32_t file, uint32_t section, void** b) {
    log("502(" + std::to_string(file) + "," + std::to_string(section) + ",{" + quoted(b[0]) + "," +
        dateTime(b[1]) + "," + int32(b[2]) + "," + int32(b[3]) + "," + int32(b[4]) + "," +
        categories(b[5]) + "," + quoted(b[6]) + "," + quoted(b[7]) + "," +
        (b[8] == b[4] ? "same" : "other") + "})");
    return nextEntry();
}

void Ordinal_403(uint32_t entry) {
    log("403(" + std::to_string(entry) + ")");
}

int32_t Ordinal_821(void) {
    log("821");
    return state().script.lastError;
}

} // extern "C"
