#include "dw/desktop/keys.h"

#include <gtest/gtest.h>

#include "dw/runtime/error.h"

namespace dw::desktop {
namespace {

std::string strokes(std::string_view keys) {
    std::string out;
    for (const auto& k : parseKeys(keys)) {
        out += (out.empty() ? "" : "|") + keyText(k);
    }
    return out;
}

TEST(Keys, TheNotationTheWizardTypes) {
    struct Case {
        const char* keys;
        const char* strokes;
    } cases[] = {
        {"%FO", "%F|O"},
        {"%FND", "%F|N|D"},
        {"% x", "% |x"},
        {"%{F4}", "%{F4}"},
        {"{ESC}{ESC}", "{ESC}|{ESC}"},
        {"{ENTER}{esc}~", "{ENTER}|{ESC}|{ENTER}"},
        {"{BS 3}%FI", "{BACKSPACE}|{BACKSPACE}|{BACKSPACE}|%F|I"},
        {"{~}{%}{{}{}}{+}", "{~}|{%}|{{}|{}}|{+}"},
        {"C:\\DW\\notes.txt", "C|:|\\|D|W|\\|n|o|t|e|s|.|t|x|t"},
        {"+(ab)c", "+a|+b|c"},
        {"^%{DEL}", "^%{DELETE}"},
        {"{F12}{TAB 0}", "{F12}"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strokes(c.keys), c.strokes) << c.keys;
    }
}

TEST(Keys, TextOfEveryStrokeParsesBack) {
    for (const auto& k : parseKeys("%F{ENTER}+{TAB}{%}{(}x{}}^{F16}")) {
        const auto again = parseKeys(keyText(k));
        ASSERT_EQ(again.size(), 1u) << keyText(k);
        EXPECT_EQ(again[0], k);
    }
}

TEST(Keys, InvalidNotationRaises5) {
    for (const char* bad : {"{NOSUCH}", "{ENTER", "%", "(ab", "a)", "{BS x}", "{BS 5000}", "{F0}",
                            "{F17}", "]", "{}"}) {
        try {
            parseKeys(bad);
            ADD_FAILURE() << bad;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), err::kIllegalFunctionCall) << bad;
        }
    }
}

} // namespace
} // namespace dw::desktop
