#pragma once
// The key-string notation of simulated typing: "+" Shift, "^" Ctrl and "%" Alt hold for the
// next key or for a group in parentheses ("%(fo)"); a braced name is a named key ("{ENTER}",
// "{F4}"), optionally with a count ("{BS 10}"); a braced single character is that character
// ("{~}", "{%}", "{{}"); "~" alone is Enter; every other character is typed as it stands.

#include <string>
#include <string_view>
#include <vector>

namespace dw::desktop {

struct KeyStroke {
    /// One character as typed ("F", " ") or a named key in upper case ("ENTER", "F4",
    /// "BACKSPACE"; aliases such as "BS" and "ESCAPE" are given their one name).
    std::string key;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    bool named() const { return key.size() > 1; }
    bool operator==(const KeyStroke&) const = default;
};

/// The strokes of a key string; raises 5 for notation that is not valid (an unknown name, an
/// unclosed brace or parenthesis, a modifier with nothing to act on, a count above 1000).
std::vector<KeyStroke> parseKeys(std::string_view keys);

/// One stroke in the notation, such that parseKeys gives it back ("%F", "{ENTER}", "+{TAB}",
/// "{%}").
std::string keyText(const KeyStroke& stroke);

} // namespace dw::desktop
