#include "dw/desktop/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

#include "dw/runtime/error.h"

namespace dw::desktop {
namespace {

constexpr std::string_view kSpecial = "+^%~(){}[]";

// Named keys and their aliases.
constexpr std::array<std::pair<std::string_view, std::string_view>, 36> kNames{{
    {"BACKSPACE", "BACKSPACE"},
    {"BS", "BACKSPACE"},
    {"BKSP", "BACKSPACE"},
    {"BREAK", "BREAK"},
    {"CAPSLOCK", "CAPSLOCK"},
    {"DELETE", "DELETE"},
    {"DEL", "DELETE"},
    {"DOWN", "DOWN"},
    {"END", "END"},
    {"ENTER", "ENTER"},
    {"ESC", "ESC"},
    {"ESCAPE", "ESC"},
    {"HELP", "HELP"},
    {"HOME", "HOME"},
    {"INSERT", "INSERT"},
    {"INS", "INSERT"},
    {"LEFT", "LEFT"},
    {"NUMLOCK", "NUMLOCK"},
    {"PGDN", "PGDN"},
    {"PGUP", "PGUP"},
    {"PRTSC", "PRTSC"},
    {"RIGHT", "RIGHT"},
    {"SCROLLLOCK", "SCROLLLOCK"},
    {"TAB", "TAB"},
    {"UP", "UP"},
    {"ADD", "ADD"},
    {"SUBTRACT", "SUBTRACT"},
    {"MULTIPLY", "MULTIPLY"},
    {"DIVIDE", "DIVIDE"},
    {"F1", "F1"},
    {"F2", "F2"},
    {"F3", "F3"},
    {"F4", "F4"},
    {"F5", "F5"},
    {"F6", "F6"},
    {"F7", "F7"},
}};

std::string keyName(std::string_view name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const auto& [alias, key] : kNames) {
        if (alias == upper) {
            return std::string(key);
        }
    }
    // F8 to F16.
    if (upper.size() >= 2 && upper[0] == 'F') {
        int n = 0;
        const auto [end, ec] = std::from_chars(upper.data() + 1, upper.data() + upper.size(), n);
        if (ec == std::errc() && end == upper.data() + upper.size() && n >= 1 && n <= 16 &&
            upper[1] != '0') {
            return upper;
        }
    }
    raise(err::kIllegalFunctionCall);
}

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    std::vector<KeyStroke> run() {
        KeyStroke mods;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '+' || c == '^' || c == '%') {
                ++pos_;
                (c == '+' ? mods.shift : c == '^' ? mods.ctrl : mods.alt) = true;
                if (pos_ >= s_.size()) {
                    raise(err::kIllegalFunctionCall);
                }
                continue;
            }
            if (c == '(') {
                const size_t close = s_.find(')', pos_ + 1);
                if (close == std::string_view::npos) {
                    raise(err::kIllegalFunctionCall);
                }
                const auto inner = Parser(s_.substr(pos_ + 1, close - pos_ - 1)).run();
                for (auto k : inner) {
                    k.shift = k.shift || mods.shift;
                    k.ctrl = k.ctrl || mods.ctrl;
                    k.alt = k.alt || mods.alt;
                    out_.push_back(std::move(k));
                }
                pos_ = close + 1;
            } else if (c == '{') {
                braced(mods);
            } else if (c == '~') {
                push(mods, "ENTER", 1);
                ++pos_;
            } else if (c == ')' || c == '}' || c == '[' || c == ']') {
                raise(err::kIllegalFunctionCall);
            } else {
                push(mods, std::string(1, c), 1);
                ++pos_;
            }
            mods = KeyStroke{};
        }
        return std::move(out_);
    }

private:
    void braced(const KeyStroke& mods) {
        // "{}}" is a closing brace: the first '}' after at least one character closes.
        const size_t close = s_.find('}', pos_ + 2);
        if (close == std::string_view::npos) {
            raise(err::kIllegalFunctionCall);
        }
        std::string_view body = s_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        int count = 1;
        if (const size_t blank = body.rfind(' '); blank != std::string_view::npos && blank > 0) {
            const std::string_view num = body.substr(blank + 1);
            const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), count);
            if (ec != std::errc() || end != num.data() + num.size() || count < 0 || count > 1000) {
                raise(err::kIllegalFunctionCall);
            }
            body = body.substr(0, blank);
        }
        if (body.size() == 1) {
            push(mods, std::string(body), count);
        } else {
            push(mods, keyName(body), count);
        }
    }

    void push(const KeyStroke& mods, const std::string& key, int count) {
        for (int i = 0; i < count; ++i) {
            KeyStroke k = mods;
            k.key = key;
            out_.push_back(std::move(k));
        }
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::vector<KeyStroke> out_;
};

} // namespace

std::vector<KeyStroke> parseKeys(std::string_view keys) {
    return Parser(keys).run();
}

std::string keyText(const KeyStroke& stroke) {
    std::string out;
    if (stroke.shift) {
        out += '+';
    }
    if (stroke.ctrl) {
        out += '^';
    }
    if (stroke.alt) {
        out += '%';
    }
    if (stroke.named() || kSpecial.find(stroke.key[0]) != std::string_view::npos) {
        out += '{' + stroke.key + '}';
    } else {
        out += stroke.key;
    }
    return out;
}

} // namespace dw::desktop
