// The keypad's one table: every key's control name, caption, place, font, role and extras.
// Adding a key means adding one row; the window creates every key from its row alone.
#pragma once

#include <array>

/// Where a key lies: the digit pad or one of the three tab pages.
enum class KeyPlace { DigitPad, Trig, Constants, Common };

/// What a click on the key does.
// clang-format off
enum class KeyRole {
    Append,    ///< appends its caption to the current edit box
    Clear,     ///< empties the current edit box ("AC")
    Evaluate,  ///< evaluates the input line ("="; Enter clicks it)
};
// clang-format on

/// The caption font of a key: a design font name, its pixel size and weight.
struct KeyFont {
    const char* designName;
    int pixelSize;
    bool bold = false;
};

inline constexpr KeyFont kWindowFont{"宋体", 12};               ///< the window's font
inline constexpr KeyFont kDigitFont{"宋体", 20};                ///< the digit pad
inline constexpr KeyFont kConstantFont{"MS Sans Serif", 16};    ///< page "常数"
inline constexpr KeyFont kTildeFont{"Arial", 16};               ///< the "~" keys
inline constexpr KeyFont kBracketFont{"宋体", 16};              ///< the "(" and ")" keys
inline constexpr KeyFont kFactorialFont{"MS Serif", 16, true};  ///< the "!" key

/// A key's rectangle inside its cell where it differs from the whole cell.
struct KeyBox {
    int left = 0;  ///< from the cell's left edge
    int width = 0;
    int height = 0;
};

/// One keypad key.
struct KeyDefinition {
    const char* name;
    const char* caption;
    KeyPlace place;
    int row;
    int column;
    KeyFont font;
    bool helpLine;  ///< wired to the help line
    KeyRole role = KeyRole::Append;
    const char* tooltip = nullptr;
    KeyBox box = {};        ///< a width of 0: the whole cell
    bool variable = false;  ///< "x" or "y": enabled only by the function layout
};

// clang-format off
inline constexpr std::array<KeyDefinition, 65> kKeys{{
    // Digit pad, 4 rows of 5 cells; "y" and "x" share the cell (0, 3).
    {"SpeedButton26", "7", KeyPlace::DigitPad, 0, 0, kDigitFont, false},
    {"SpeedButton27", "8", KeyPlace::DigitPad, 0, 1, kDigitFont, false},
    {"SpeedButton28", "9", KeyPlace::DigitPad, 0, 2, kDigitFont, false},
    {"SpeedButton29", "y", KeyPlace::DigitPad, 0, 3, kDigitFont, false, KeyRole::Append, nullptr, {0, 19, 40}, true},
    {"SpeedButton46", "x", KeyPlace::DigitPad, 0, 3, kDigitFont, false, KeyRole::Append, nullptr, {19, 23, 40}, true},
    {"SpeedButton30", "AC", KeyPlace::DigitPad, 0, 4, kDigitFont, false, KeyRole::Clear},
    {"SpeedButton31", "4", KeyPlace::DigitPad, 1, 0, kDigitFont, false},
    {"SpeedButton32", "5", KeyPlace::DigitPad, 1, 1, kDigitFont, false},
    {"SpeedButton33", "6", KeyPlace::DigitPad, 1, 2, kDigitFont, false},
    {"SpeedButton34", "*", KeyPlace::DigitPad, 1, 3, kDigitFont, false},
    {"SpeedButton35", "/", KeyPlace::DigitPad, 1, 4, kDigitFont, false},
    {"SpeedButton36", "1", KeyPlace::DigitPad, 2, 0, kDigitFont, false},
    {"SpeedButton37", "2", KeyPlace::DigitPad, 2, 1, kDigitFont, false},
    {"SpeedButton38", "3", KeyPlace::DigitPad, 2, 2, kDigitFont, false},
    {"SpeedButton39", "+", KeyPlace::DigitPad, 2, 3, kDigitFont, false},
    {"SpeedButton40", "-", KeyPlace::DigitPad, 2, 4, kDigitFont, false},
    {"SpeedButton41", "0", KeyPlace::DigitPad, 3, 0, kDigitFont, false},
    {"SpeedButton42", ".", KeyPlace::DigitPad, 3, 1, kDigitFont, false},
    {"SpeedButton43", "E", KeyPlace::DigitPad, 3, 2, kDigitFont, true},
    {"SpeedButton44", "π", KeyPlace::DigitPad, 3, 3, kDigitFont, true},
    {"SpeedButton45", "=", KeyPlace::DigitPad, 3, 4, kDigitFont, false, KeyRole::Evaluate},
    // Page "三角".
    {"SpeedButton1", "sin", KeyPlace::Trig, 0, 0, kWindowFont, true, KeyRole::Append, "sin"},
    {"SpeedButton2", "cos", KeyPlace::Trig, 0, 1, kWindowFont, true},
    {"SpeedButton3", "tan", KeyPlace::Trig, 0, 2, kWindowFont, true},
    {"SpeedButton4", "cot", KeyPlace::Trig, 0, 3, kWindowFont, true},
    {"SpeedButton5", "sec", KeyPlace::Trig, 0, 4, kWindowFont, true},
    {"SpeedButton6", "arcsin", KeyPlace::Trig, 1, 0, kWindowFont, true},
    {"SpeedButton7", "arccos", KeyPlace::Trig, 1, 1, kWindowFont, true},
    {"SpeedButton8", "arctan", KeyPlace::Trig, 1, 2, kWindowFont, true},
    {"SpeedButton9", "arccot", KeyPlace::Trig, 1, 3, kWindowFont, true},
    {"SpeedButton10", "csc", KeyPlace::Trig, 1, 4, kWindowFont, true},
    {"SpeedButton66", "SinH", KeyPlace::Trig, 2, 0, kWindowFont, true},
    {"SpeedButton62", "CosH", KeyPlace::Trig, 2, 1, kWindowFont, true},
    {"SpeedButton61", "TanH", KeyPlace::Trig, 2, 2, kWindowFont, true},
    {"SpeedButton50", "~", KeyPlace::Trig, 4, 0, kTildeFont, true},
    {"SpeedButton51", "(", KeyPlace::Trig, 4, 3, kBracketFont, true},
    {"SpeedButton52", ")", KeyPlace::Trig, 4, 4, kBracketFont, true},
    // Page "常数".
    {"SpeedButton11", "Na", KeyPlace::Constants, 0, 0, kConstantFont, true},
    {"SpeedButton13", "k", KeyPlace::Constants, 0, 1, kConstantFont, true},
    {"SpeedButton15", "Vm", KeyPlace::Constants, 0, 2, kConstantFont, true},
    {"SpeedButton17", "e", KeyPlace::Constants, 0, 3, kConstantFont, true},
    {"SpeedButton19", "me", KeyPlace::Constants, 0, 4, kConstantFont, true},
    {"SpeedButton12", "u", KeyPlace::Constants, 1, 0, kConstantFont, true},
    {"SpeedButton14", "εo", KeyPlace::Constants, 1, 1, kConstantFont, true},
    {"SpeedButton16", "μo", KeyPlace::Constants, 1, 2, kConstantFont, true},
    {"SpeedButton18", "c", KeyPlace::Constants, 1, 3, kConstantFont, true},
    {"SpeedButton20", "h", KeyPlace::Constants, 1, 4, kConstantFont, true},
    {"SpeedButton21", "G", KeyPlace::Constants, 2, 0, kConstantFont, true},
    {"SpeedButton22", "g", KeyPlace::Constants, 2, 1, kConstantFont, true},
    {"SpeedButton23", "R", KeyPlace::Constants, 2, 2, kConstantFont, true},
    {"SpeedButton24", "π", KeyPlace::Constants, 2, 3, kConstantFont, true},
    {"SpeedButton49", "~", KeyPlace::Constants, 4, 0, kTildeFont, true},
    {"SpeedButton48", "(", KeyPlace::Constants, 4, 3, kBracketFont, true},
    {"SpeedButton47", ")", KeyPlace::Constants, 4, 4, kBracketFont, true},
    // Page "普通".
    {"SpeedButton53", "exp", KeyPlace::Common, 0, 0, kWindowFont, true},
    {"SpeedButton55", "abs", KeyPlace::Common, 0, 1, kWindowFont, true},
    {"SpeedButton57", "sqrt", KeyPlace::Common, 0, 2, kWindowFont, true},
    {"SpeedButton59", "!", KeyPlace::Common, 0, 3, kFactorialFont, true},
    {"SpeedButton54", "ln", KeyPlace::Common, 1, 0, kWindowFont, true},
    {"SpeedButton56", "lg", KeyPlace::Common, 1, 1, kWindowFont, true},
    {"SpeedButton58", "pow", KeyPlace::Common, 1, 2, kWindowFont, true},
    {"SpeedButton60", "mod", KeyPlace::Common, 1, 3, kWindowFont, true},
    {"SpeedButton65", "~", KeyPlace::Common, 4, 0, kTildeFont, true},
    {"SpeedButton63", "(", KeyPlace::Common, 4, 3, kBracketFont, true},
    {"SpeedButton64", ")", KeyPlace::Common, 4, 4, kBracketFont, true},
}};
// clang-format on
