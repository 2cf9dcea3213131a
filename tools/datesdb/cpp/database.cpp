#include <sqlite3.h>

#include <memory>
#include <system_error>

#include "datesdb/dump.h"

namespace dw::datesdb {
namespace {

// Column names and order are those the wizard's queries use; EventDate is ISO text, so text
// order is date order.
constexpr const char* kSchema = R"sql(
CREATE TABLE DWDates (
    ID         INTEGER PRIMARY KEY CHECK (ID > 0),
    EventTitle TEXT    NOT NULL CHECK (EventTitle <> ''),
    EventDate  TEXT    NOT NULL CHECK (EventDate GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'),
    EventMemo  TEXT    NOT NULL DEFAULT '',
    SID        INTEGER NOT NULL,
    TID        INTEGER NOT NULL,
    Country    INTEGER NOT NULL CHECK (Country BETWEEN 0 AND 6),
    Special    INTEGER NOT NULL CHECK (Special IN (0, 1)),
    HighRele   INTEGER NOT NULL DEFAULT 0,
    LowRele    INTEGER NOT NULL DEFAULT 0,
    HighPar    INTEGER NOT NULL DEFAULT 0,
    LowPar     INTEGER NOT NULL DEFAULT 0,
    Region     INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX DWDates_EventDate ON DWDates (EventDate);
CREATE TABLE DWMeta (
    Key   TEXT PRIMARY KEY,
    Value TEXT NOT NULL
);
PRAGMA user_version = 1;
)sql";

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(db, "SQL failed");
    }
}

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        fail(db, "cannot prepare");
    }
    return Statement(raw);
}

void bindText(sqlite3* db, sqlite3_stmt* s, int i, const std::string& v) {
    if (sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
        fail(db, "cannot bind");
    }
}

void bindInt(sqlite3* db, sqlite3_stmt* s, int i, std::int64_t v) {
    if (sqlite3_bind_int64(s, i, v) != SQLITE_OK) {
        fail(db, "cannot bind");
    }
}

void step(sqlite3* db, sqlite3_stmt* s, const std::string& what) {
    if (sqlite3_step(s) != SQLITE_DONE) {
        fail(db, what);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

void fill(sqlite3* db, const Dump& dump) {
    exec(db, kSchema);
    exec(db, "BEGIN");
    auto meta = prepare(db, "INSERT INTO DWMeta (Key, Value) VALUES (?, ?)");
    for (const auto& [key, value] : dump.meta) {
        bindText(db, meta.get(), 1, key);
        bindText(db, meta.get(), 2, value);
        step(db, meta.get(), "cannot store metadata " + key);
    }
    auto row = prepare(db, "INSERT INTO DWDates (ID, EventTitle, EventDate, EventMemo, SID, TID, "
                           "Country, Special, HighRele, LowRele, HighPar, LowPar, Region) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& r : dump.records) {
        auto* s = row.get();
        bindInt(db, s, 1, r.id);
        bindText(db, s, 2, r.eventTitle);
        bindText(db, s, 3, r.eventDate);
        bindText(db, s, 4, r.eventMemo);
        bindInt(db, s, 5, r.sid);
        bindInt(db, s, 6, r.tid);
        bindInt(db, s, 7, r.country);
        bindInt(db, s, 8, r.special ? 1 : 0);
        bindInt(db, s, 9, r.highRele);
        bindInt(db, s, 10, r.lowRele);
        bindInt(db, s, 11, r.highPar);
        bindInt(db, s, 12, r.lowPar);
        bindInt(db, s, 13, r.region);
        step(db, s, "cannot store record " + std::to_string(r.id));
    }
    exec(db, "COMMIT");
}

} // namespace

void writeDatabase(const Dump& dump, const std::filesystem::path& path) {
    auto temp = path;
    temp += ".partial";
    std::filesystem::remove(temp);
    {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(temp.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) {
            fail(db.get(), "cannot create " + temp.string());
        }
        exec(db.get(), "PRAGMA journal_mode = OFF");
        try {
            fill(db.get(), dump);
        } catch (...) {
            db.reset();
            std::filesystem::remove(temp);
            throw;
        }
    }
    std::filesystem::rename(temp, path);
}

} // namespace dw::datesdb
