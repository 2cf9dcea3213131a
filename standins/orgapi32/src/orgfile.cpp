#include "orgfile.h"

#include <crypt.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "dw/fileio/atomic_file.h"
#include "dw/runtime/error.h"

namespace dw::orgapi32 {

namespace {

constexpr std::string_view kMagic = "DWORG\t1";

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return false;
        }
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

std::string stampText(const Stamp& s) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", s.year, s.month, s.day, s.hour,
                  s.minute, s.second);
    return buf;
}

std::string minutesText(const Stamp& s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", s.year, s.month, s.day, s.hour,
                  s.minute);
    return buf;
}

bool parseInt(std::string_view text, int& value) {
    if (text.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseStamp(std::string_view text, Stamp& s) {
    // YYYY-MM-DD HH:MM:SS, fixed widths apart from the year.
    std::size_t dash = text.find('-');
    if (dash == std::string_view::npos || text.size() != dash + 15 || text[dash + 3] != '-' ||
        text[dash + 6] != ' ' || text[dash + 9] != ':' || text[dash + 12] != ':') {
        return false;
    }
    return parseInt(text.substr(0, dash), s.year) && parseInt(text.substr(dash + 1, 2), s.month) &&
           parseInt(text.substr(dash + 4, 2), s.day) &&
           parseInt(text.substr(dash + 7, 2), s.hour) &&
           parseInt(text.substr(dash + 10, 2), s.minute) &&
           parseInt(text.substr(dash + 13, 2), s.second) && s.valid();
}

const char* kindWord(SectionKind kind) {
    return kind == SectionKind::Anniversary ? "anniversary" : "calendar";
}

[[noreturn]] void badLine(std::size_t number, const std::string& why) {
    throw FileError(code::kBadFormat, "line " + std::to_string(number) + ": " + why);
}

} // namespace

bool Stamp::valid() const {
    return year >= 0 && year <= 65535 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

Section* OrgFile::find(std::string_view key) {
    for (Section& s : sections) {
        if (s.key == key) {
            return &s;
        }
    }
    return nullptr;
}

std::string serialize(const OrgFile& file) {
    std::string out;
    out += kMagic;
    out += "\npassword\t" + escape(file.passwordHash) + "\n";
    for (const Section& s : file.sections) {
        out +=
            "section\t" + escape(s.key) + "\t" + kindWord(s.kind) + "\t" + escape(s.title) + "\n";
        for (const Entry& e : s.entries) {
            if (s.kind == SectionKind::Calendar) {
                out += "calendar\t" + stampText(e.start) + "\t" + stampText(e.end);
            } else {
                out += "anniversary\t" + stampText(e.start) + "\t" + std::to_string(e.month) +
                       "\t" + std::to_string(e.day);
            }
            out += "\t" + escape(e.text);
            for (const std::string& c : e.categories) {
                out += "\t" + escape(c);
            }
            out += "\n";
        }
    }
    return out;
}

OrgFile parse(std::string_view text) {
    OrgFile file;
    bool sawMagic = false;
    bool sawPassword = false;
    std::size_t number = 0;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (!sawMagic) {
            if (line != kMagic) {
                badLine(number, "not an Organizer stand-in file");
            }
            sawMagic = true;
            continue;
        }
        std::vector<std::string_view> f = splitTabs(line);
        std::vector<std::string> texts;
        const std::string_view tag = f[0];
        if (tag == "password") {
            if (f.size() != 2 || sawPassword || !unescape(f[1], file.passwordHash)) {
                badLine(number, "bad password line");
            }
            sawPassword = true;
        } else if (tag == "section") {
            Section s;
            if (f.size() != 4 || !unescape(f[1], s.key) || !unescape(f[3], s.title)) {
                badLine(number, "bad section line");
            }
            if (f[2] == "calendar") {
                s.kind = SectionKind::Calendar;
            } else if (f[2] == "anniversary") {
                s.kind = SectionKind::Anniversary;
            } else {
                badLine(number, "unknown section kind");
            }
            if (file.find(s.key) != nullptr) {
                badLine(number, "duplicate section key");
            }
            file.sections.push_back(std::move(s));
        } else if (tag == "calendar" || tag == "anniversary") {
            const bool calendar = tag == "calendar";
            if (file.sections.empty() ||
                file.sections.back().kind !=
                    (calendar ? SectionKind::Calendar : SectionKind::Anniversary)) {
                badLine(number, "entry outside a section of its kind");
            }
            Entry e;
            const std::size_t fixed = calendar ? 4 : 5;
            bool ok = f.size() >= fixed && parseStamp(f[1], e.start);
            if (ok && calendar) {
                ok = parseStamp(f[2], e.end);
            } else if (ok) {
                ok = parseInt(f[2], e.month) && parseInt(f[3], e.day) && e.month >= 1 &&
                     e.month <= 12 && e.day >= 1 && e.day <= 31;
            }
            ok = ok && unescape(f[fixed - 1], e.text);
            for (std::size_t i = fixed; ok && i < f.size(); ++i) {
                ok = unescape(f[i], e.categories.emplace_back());
            }
            if (!ok) {
                badLine(number, "bad entry line");
            }
            file.sections.back().entries.push_back(std::move(e));
        } else {
            badLine(number, "unknown line");
        }
    }
    if (!sawMagic || !sawPassword) {
        throw FileError(code::kBadFormat, "incomplete Organizer stand-in file");
    }
    return file;
}

OrgFile load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FileError(code::kCannotRead, "cannot open " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw FileError(code::kCannotRead, "cannot read " + path);
    }
    return parse(text.str());
}

void save(const std::string& path, const OrgFile& file) {
    const std::string text = serialize(file);
    try {
        fileio::replaceFile(path, text);
    } catch (const RuntimeError&) {
        throw FileError(code::kCannotWrite, "cannot write " + path);
    }
}

std::string hashPassword(std::string_view password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (::crypt_gensalt_rn(nullptr, 0, nullptr, 0, setting, sizeof setting) == nullptr) {
        throw FileError(code::kCannotWrite, "cannot make a password salt");
    }
    auto data = std::make_unique<crypt_data>();
    const std::string pw(password);
    const char* hash = ::crypt_rn(pw.c_str(), setting, data.get(), sizeof(crypt_data));
    if (hash == nullptr || hash[0] == '*') {
        throw FileError(code::kCannotWrite, "cannot hash the password");
    }
    return hash;
}

bool checkPassword(std::string_view hash, std::string_view password) {
    if (hash.empty() || hash.front() == '*') {
        return false;
    }
    auto data = std::make_unique<crypt_data>();
    const std::string pw(password);
    const std::string setting(hash);
    const char* result = ::crypt_rn(pw.c_str(), setting.c_str(), data.get(), sizeof(crypt_data));
    if (result == nullptr || std::strlen(result) != hash.size()) {
        return false;
    }
    // Compare every byte, so the time taken does not tell how much matched.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < hash.size(); ++i) {
        diff |= static_cast<unsigned char>(result[i] ^ hash[i]);
    }
    return diff == 0;
}

std::string listing(const OrgFile& file) {
    std::string out;
    for (const Section& s : file.sections) {
        out += "section " + escape(s.key) + " (" +
               (s.kind == SectionKind::Calendar ? "Calendar" : "Anniversary") + ") " +
               escape(s.title) + "\n";
        for (const Entry& e : s.entries) {
            out += "  " + minutesText(e.start);
            if (s.kind == SectionKind::Calendar) {
                out += " - " + minutesText(e.end);
            } else {
                char md[24];
                std::snprintf(md, sizeof md, " every %02d-%02d", e.month, e.day);
                out += md;
            }
            out += "  " + escape(e.text) + "  [";
            for (std::size_t i = 0; i < e.categories.size(); ++i) {
                out += (i ? ", " : "") + escape(e.categories[i]);
            }
            out += "]\n";
        }
    }
    return out;
}

} // namespace dw::orgapi32
