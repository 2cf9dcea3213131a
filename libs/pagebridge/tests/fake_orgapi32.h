#pragma once
// A recording fake of orgapi32: a shared library exporting the same ordinals, which answers
// from a script and writes every call, with its arguments, into a log.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "dw/orgapi32/orgapi32.h"

namespace dw::pagebridge::fake {

struct Script {
    uint32_t connection = 11; ///< 101's result
    int32_t initError = 0;    ///< written to 101's error out-value
    uint32_t file = 22;       ///< 200's result
    uint32_t section = 33;    ///< 300's result
    /// The sections 706 hands out, three at a time.
    std::vector<OrgSectionInfo> sections;
    /// When set, 706 reports this count instead of the number filled.
    int32_t forcedCount = -1;
    /// Results of 500 and 502 in turn; when used up, entries get 1000, 1001, ...
    std::deque<uint32_t> entries;
    /// 821's result; the bridge keeps its low 16 bits.
    int32_t lastError = 0x70005;
};

struct State {
    Script script;
    std::vector<std::string> calls;
    std::size_t listed = 0; ///< sections handed out so far
    uint32_t nextEntry = 1000;
};

/// The fake's state, exported as the C function "FakeOrgApi_state".
using StateFn = State* (*)();

/// A section info record.
inline OrgSectionInfo section(const std::string& key, const std::string& title, int32_t kind) {
    OrgSectionInfo r{};
    key.copy(r.key, sizeof r.key - 1);
    title.copy(r.title, sizeof r.title - 1);
    r.kind = kind;
    return r;
}

} // namespace dw::pagebridge::fake
