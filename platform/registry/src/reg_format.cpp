// The REGEDIT4 text form of the registry; the layout is described in registry_format.md.
#include "dw/registry/registry.h"

#include "dw/runtime/text.h"

#include <algorithm>
#include <cstdio>

namespace dw::registry {

namespace {

// Bytes per line of a hex value before it continues on the next line.
constexpr std::size_t kHexBytesPerLine = 24;

std::optional<Root> parseRoot(std::string_view name) {
    static constexpr std::pair<std::string_view, Root> kNames[] = {
        {"HKEY_CLASSES_ROOT", Root::ClassesRoot},
        {"HKCR", Root::ClassesRoot},
        {"HKEY_CURRENT_USER", Root::CurrentUser},
        {"HKCU", Root::CurrentUser},
        {"HKEY_LOCAL_MACHINE", Root::LocalMachine},
        {"HKLM", Root::LocalMachine},
        {"HKEY_USERS", Root::Users},
        {"HKU", Root::Users},
        {"HKEY_PERFORMANCE_DATA", Root::PerformanceData},
        {"HKEY_CURRENT_CONFIG", Root::CurrentConfig},
        {"HKCC", Root::CurrentConfig},
        {"HKEY_DYN_DATA", Root::DynData},
    };
    for (const auto& [text, root] : kNames) {
        if (equalsNoCase(text, name)) {
            return root;
        }
    }
    return std::nullopt;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A hex number of 1 to `maxDigits` digits making up all of `text`.
std::optional<uint32_t> parseHex(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    uint32_t n = 0;
    for (char c : text) {
        const int d = hexDigit(c);
        if (d < 0) {
            return std::nullopt;
        }
        n = n << 4 | static_cast<uint32_t>(d);
    }
    return n;
}

// A quoted text starting at text[pos] == '"'; on success pos is past the closing quote.
// \\ and \" are the escapes; any other backslash stays as it is.
std::optional<std::string> parseQuoted(std::string_view text, std::size_t& pos) {
    std::string out;
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            out.push_back(text[++i]);
        } else {
            out.push_back(c);
        }
    }
    return std::nullopt;
}

std::optional<std::string> parseHexBytes(std::string_view list) {
    std::string bytes;
    list = trimBlanks(list);
    if (list.empty()) {
        return bytes;
    }
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t comma = list.find(',', pos);
        if (comma == std::string_view::npos) {
            comma = list.size();
        }
        const std::string_view item = trimBlanks(list.substr(pos, comma - pos));
        if (item.empty() && comma == list.size() && !bytes.empty()) {
            break; // a trailing comma
        }
        const std::optional<uint32_t> byte = parseHex(item, 2);
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(*byte));
        pos = comma + 1;
    }
    return bytes;
}

bool storableName(std::string_view name) {
    return name.find_first_of("\r\n") == std::string_view::npos;
}

std::string escaped(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

void appendHex(std::string& out, std::string_view prefix, std::string_view bytes) {
    out.append(prefix);
    char buffer[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
            if (i % kHexBytesPerLine == 0) {
                out.append("\\\r\n  ");
            }
        }
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(bytes[i]));
        out.append(buffer);
    }
}

void appendValue(std::string& out, const std::string& name, const Value& value) {
    out.append(name.empty() ? std::string("@") : escaped(toAnsi(name)));
    out.push_back('=');
    const std::string& data = value.data;
    if (value.type == type::kString && !data.empty() && data.find('\0') == data.size() - 1 &&
        data.find_first_of("\r\n") == std::string::npos) {
        out.append(escaped(std::string_view(data).substr(0, data.size() - 1)));
    } else if (value.type == type::kDword && data.size() == 4) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", value.number());
        out.append(buffer);
    } else if (value.type == type::kBinary) {
        appendHex(out, "hex:", data);
    } else {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
        appendHex(out, buffer, data);
    }
    out.append("\r\n");
}

} // namespace

Registry Registry::parse(std::string_view text) {
    Registry reg;
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) {
            lf = text.size();
        }
        std::string_view line = text.substr(pos, lf - pos);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        pos = lf + 1;
    }

    Key* current = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trimBlanks(lines[i]);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            current = nullptr; // values after a header we cannot use go nowhere
            if (line.size() < 2 || line.back() != ']') {
                continue;
            }
            std::string_view inner = line.substr(1, line.size() - 2);
            const bool remove = !inner.empty() && inner.front() == '-';
            if (remove) {
                inner.remove_prefix(1);
            }
            const std::string path = fromAnsi(inner);
            const std::size_t sep = path.find('\\');
            const std::optional<Root> root = parseRoot(std::string_view(path).substr(0, sep));
            const std::string_view rest =
                sep == std::string::npos ? std::string_view() : std::string_view(path).substr(sep);
            if (!root || !storableName(rest) ||
                static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\\')) >
                    kMaxKeyDepth) {
                continue;
            }
            if (remove) {
                reg.deleteKey(*root, rest);
            } else {
                current = &reg.createKey(*root, rest);
            }
            continue;
        }
        if (current == nullptr) {
            continue; // the file's header line, or values outside any usable key
        }

        std::size_t pos = 0;
        std::string name;
        if (line.front() == '@') {
            pos = 1;
        } else if (line.front() == '"') {
            std::optional<std::string> quoted = parseQuoted(line, pos);
            if (!quoted) {
                continue;
            }
            name = fromAnsi(*quoted);
        } else {
            continue;
        }
        std::string_view rest = trimBlanks(line.substr(pos));
        if (rest.empty() || rest.front() != '=' || !storableName(name)) {
            continue;
        }
        rest = trimBlanks(rest.substr(1));

        if (rest == "-") {
            current->deleteValue(name);
        } else if (!rest.empty() && rest.front() == '"') {
            std::size_t end = 0;
            std::optional<std::string> data = parseQuoted(rest, end);
            if (data && trimBlanks(rest.substr(end)).empty()) {
                data->push_back('\0');
                current->setValue(name, Value{type::kString, std::move(*data)});
            }
        } else if (rest.size() > 6 && equalsNoCase(rest.substr(0, 6), "dword:")) {
            if (const std::optional<uint32_t> n = parseHex(rest.substr(6), 8)) {
                current->setValue(name, Value::dword(*n));
            }
        } else if (rest.size() >= 4 && equalsNoCase(rest.substr(0, 3), "hex")) {
            // Continuation lines end with a backslash.
            std::string list(rest);
            while (!list.empty() && list.back() == '\\' && i + 1 < lines.size()) {
                list.pop_back();
                list.append(trimBlanks(lines[++i]));
            }
            std::string_view typed = std::string_view(list).substr(3);
            uint32_t valueType = type::kBinary;
            if (typed.front() == '(') {
                const std::size_t close = typed.find(')');
                const std::optional<uint32_t> t = close == std::string_view::npos
                                                      ? std::nullopt
                                                      : parseHex(typed.substr(1, close - 1), 8);
                if (!t) {
                    continue;
                }
                valueType = *t;
                typed.remove_prefix(close + 1);
            }
            if (typed.empty() || typed.front() != ':') {
                continue;
            }
            if (std::optional<std::string> bytes = parseHexBytes(typed.substr(1))) {
                current->setValue(name, Value{valueType, std::move(*bytes)});
            }
        }
    }
    return reg;
}

std::string Registry::serialize() const {
    std::string out = "REGEDIT4\r\n";
    // Iterative walk: every key below the roots gets a header; a root only when it has values.
    struct Pending {
        const Key* key;
        std::string path;
        bool isRoot;
    };
    std::vector<Pending> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) {
        stack.push_back({it->get(), (*it)->name(), true});
    }
    while (!stack.empty()) {
        Pending item = std::move(stack.back());
        stack.pop_back();
        const Key& key = *item.key;
        if (!item.isRoot || !key.values_.empty()) {
            out.append("\r\n[").append(toAnsi(item.path)).append("]\r\n");
            for (const auto& [name, value] : key.values_) {
                appendValue(out, name, value);
            }
        }
        for (auto it = key.subkeys_.rbegin(); it != key.subkeys_.rend(); ++it) {
            stack.push_back({it->get(), item.path + "\\" + (*it)->name(), false});
        }
    }
    out.append("\r\n");
    return out;
}

} // namespace dw::registry
