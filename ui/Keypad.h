// The keypad's one table: every key's control name, caption, place and font.
#pragma once

#include <array>

/// Where a key lies: the digit pad or one of the three tab pages.
enum class KeyPlace { DigitPad, Trig, Constants, Common };

/// The caption font of a key.
enum class KeyFont {
    Window,     ///< the window's "宋体" 12 px
    Digit,      ///< "宋体" 20 px, the digit pad
    Constant,   ///< "MS Sans Serif" 16 px, page "常数"
    Tilde,      ///< "Arial" 16 px, the "~" keys
    Bracket,    ///< "宋体" 16 px, the "(" and ")" keys
    Factorial,  ///< "MS Serif" 16 px bold, the "!" key
};

/// One keypad key. Every key appends its caption except "AC" and "=".
struct KeyDefinition {
    const char* name;
    const char* caption;
    KeyPlace place;
    int row;
    int column;
    KeyFont font;
    bool helpLine;  ///< wired to the help line
};

inline constexpr std::array<KeyDefinition, 65> kKeys{{
    // Digit pad, 4 rows of 5 cells; "y" and "x" share the cell (0, 3).
    {"SpeedButton26", "7", KeyPlace::DigitPad, 0, 0, KeyFont::Digit, false},
    {"SpeedButton27", "8", KeyPlace::DigitPad, 0, 1, KeyFont::Digit, false},
    {"SpeedButton28", "9", KeyPlace::DigitPad, 0, 2, KeyFont::Digit, false},
    {"SpeedButton29", "y", KeyPlace::DigitPad, 0, 3, KeyFont::Digit, false},
    {"SpeedButton46", "x", KeyPlace::DigitPad, 0, 3, KeyFont::Digit, false},
    {"SpeedButton30", "AC", KeyPlace::DigitPad, 0, 4, KeyFont::Digit, false},
    {"SpeedButton31", "4", KeyPlace::DigitPad, 1, 0, KeyFont::Digit, false},
    {"SpeedButton32", "5", KeyPlace::DigitPad, 1, 1, KeyFont::Digit, false},
    {"SpeedButton33", "6", KeyPlace::DigitPad, 1, 2, KeyFont::Digit, false},
    {"SpeedButton34", "*", KeyPlace::DigitPad, 1, 3, KeyFont::Digit, false},
    {"SpeedButton35", "/", KeyPlace::DigitPad, 1, 4, KeyFont::Digit, false},
    {"SpeedButton36", "1", KeyPlace::DigitPad, 2, 0, KeyFont::Digit, false},
    {"SpeedButton37", "2", KeyPlace::DigitPad, 2, 1, KeyFont::Digit, false},
    {"SpeedButton38", "3", KeyPlace::DigitPad, 2, 2, KeyFont::Digit, false},
    {"SpeedButton39", "+", KeyPlace::DigitPad, 2, 3, KeyFont::Digit, false},
    {"SpeedButton40", "-", KeyPlace::DigitPad, 2, 4, KeyFont::Digit, false},
    {"SpeedButton41", "0", KeyPlace::DigitPad, 3, 0, KeyFont::Digit, false},
    {"SpeedButton42", ".", KeyPlace::DigitPad, 3, 1, KeyFont::Digit, false},
    {"SpeedButton43", "E", KeyPlace::DigitPad, 3, 2, KeyFont::Digit, true},
    {"SpeedButton44", "π", KeyPlace::DigitPad, 3, 3, KeyFont::Digit, true},
    {"SpeedButton45", "=", KeyPlace::DigitPad, 3, 4, KeyFont::Digit, false},
    // Page "三角".
    {"SpeedButton1", "sin", KeyPlace::Trig, 0, 0, KeyFont::Window, true},
    {"SpeedButton2", "cos", KeyPlace::Trig, 0, 1, KeyFont::Window, true},
    {"SpeedButton3", "tan", KeyPlace::Trig, 0, 2, KeyFont::Window, true},
    {"SpeedButton4", "cot", KeyPlace::Trig, 0, 3, KeyFont::Window, true},
    {"SpeedButton5", "sec", KeyPlace::Trig, 0, 4, KeyFont::Window, true},
    {"SpeedButton6", "arcsin", KeyPlace::Trig, 1, 0, KeyFont::Window, true},
    {"SpeedButton7", "arccos", KeyPlace::Trig, 1, 1, KeyFont::Window, true},
    {"SpeedButton8", "arctan", KeyPlace::Trig, 1, 2, KeyFont::Window, true},
    {"SpeedButton9", "arccot", KeyPlace::Trig, 1, 3, KeyFont::Window, true},
    {"SpeedButton10", "csc", KeyPlace::Trig, 1, 4, KeyFont::Window, true},
    {"SpeedButton66", "SinH", KeyPlace::Trig, 2, 0, KeyFont::Window, true},
    {"SpeedButton62", "CosH", KeyPlace::Trig, 2, 1, KeyFont::Window, true},
    {"SpeedButton61", "TanH", KeyPlace::Trig, 2, 2, KeyFont::Window, true},
    {"SpeedButton50", "~", KeyPlace::Trig, 4, 0, KeyFont::Tilde, true},
    {"SpeedButton51", "(", KeyPlace::Trig, 4, 3, KeyFont::Bracket, true},
    {"SpeedButton52", ")", KeyPlace::Trig, 4, 4, KeyFont::Bracket, true},
    // Page "常数".
    {"SpeedButton11", "Na", KeyPlace::Constants, 0, 0, KeyFont::Constant, true},
    {"SpeedButton13", "k", KeyPlace::Constants, 0, 1, KeyFont::Constant, true},
    {"SpeedButton15", "Vm", KeyPlace::Constants, 0, 2, KeyFont::Constant, true},
    {"SpeedButton17", "e", KeyPlace::Constants, 0, 3, KeyFont::Constant, true},
    {"SpeedButton19", "me", KeyPlace::Constants, 0, 4, KeyFont::Constant, true},
    {"SpeedButton12", "u", KeyPlace::Constants, 1, 0, KeyFont::Constant, true},
    {"SpeedButton14", "εo", KeyPlace::Constants, 1, 1, KeyFont::Constant, true},
    {"SpeedButton16", "μo", KeyPlace::Constants, 1, 2, KeyFont::Constant, true},
    {"SpeedButton18", "c", KeyPlace::Constants, 1, 3, KeyFont::Constant, true},
    {"SpeedButton20", "h", KeyPlace::Constants, 1, 4, KeyFont::Constant, true},
    {"SpeedButton21", "G", KeyPlace::Constants, 2, 0, KeyFont::Constant, true},
    {"SpeedButton22", "g", KeyPlace::Constants, 2, 1, KeyFont::Constant, true},
    {"SpeedButton23", "R", KeyPlace::Constants, 2, 2, KeyFont::Constant, true},
    {"SpeedButton24", "π", KeyPlace::Constants, 2, 3, KeyFont::Constant, true},
    {"SpeedButton49", "~", KeyPlace::Constants, 4, 0, KeyFont::Tilde, true},
    {"SpeedButton48", "(", KeyPlace::Constants, 4, 3, KeyFont::Bracket, true},
    {"SpeedButton47", ")", KeyPlace::Constants, 4, 4, KeyFont::Bracket, true},
    // Page "普通".
    {"SpeedButton53", "exp", KeyPlace::Common, 0, 0, KeyFont::Window, true},
    {"SpeedButton55", "abs", KeyPlace::Common, 0, 1, KeyFont::Window, true},
    {"SpeedButton57", "sqrt", KeyPlace::Common, 0, 2, KeyFont::Window, true},
    {"SpeedButton59", "!", KeyPlace::Common, 0, 3, KeyFont::Factorial, true},
    {"SpeedButton54", "ln", KeyPlace::Common, 1, 0, KeyFont::Window, true},
    {"SpeedButton56", "lg", KeyPlace::Common, 1, 1, KeyFont::Window, true},
    {"SpeedButton58", "pow", KeyPlace::Common, 1, 2, KeyFont::Window, true},
    {"SpeedButton60", "mod", KeyPlace::Common, 1, 3, KeyFont::Window, true},
    {"SpeedButton65", "~", KeyPlace::Common, 4, 0, KeyFont::Tilde, true},
    {"SpeedButton63", "(", KeyPlace::Common, 4, 3, KeyFont::Bracket, true},
    {"SpeedButton64", ")", KeyPlace::Common, 4, 4, KeyFont::Bracket, true},
}};
