// The keypad's one table: every key's control name, place, caption, what it does and its help
// text. Adding a key means adding one row; the window creates the key, its handler and its help
// line from that row alone.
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

/// The font of the keys of a place that name no font of their own.
constexpr const KeyFont& PlaceFont(KeyPlace place) {
    switch (place) {
        case KeyPlace::DigitPad: return kDigitFont;
        case KeyPlace::Constants: return kConstantFont;
        case KeyPlace::Trig:
        case KeyPlace::Common: break;
    }
    return kWindowFont;
}

/// What the help line shows while the pointer is over a key; a key without one is not wired to it.
struct KeyHelp {
    const char* text = nullptr;  ///< shown as written
    bool constantValue = false;  ///< the value of the constant the caption names, as "=" shows it
};

constexpr KeyHelp Help(const char* text) { return KeyHelp{text}; }
inline constexpr KeyHelp kConstantValue{nullptr, true};

/// What a key is, on whichever page it lies.
struct Key {
    const char* caption;
    KeyHelp help = {};
    KeyRole role = KeyRole::Append;
    const KeyFont* font = nullptr;  ///< nullptr: the font of its place
};

// The keys that lie on more than one page.
inline constexpr Key kTilde{"~", Help("负号，例：3.2*(~5)"), KeyRole::Append, &kTildeFont};
inline constexpr Key kOpenBracket{"(", Help("左括号"), KeyRole::Append, &kBracketFont};
inline constexpr Key kCloseBracket{")", Help("右括号"), KeyRole::Append, &kBracketFont};
// More digits than a double holds: the help shows π as written, not as "=" would show its value.
inline constexpr Key kPi{"π", Help("3.14159265358979323846")};

/// A key's rectangle inside its cell where it differs from the whole cell.
struct KeyBox {
    int left = 0;  ///< from the cell's left edge
    int width = 0;
    int height = 0;
};

/// One keypad key: its control, its place and the key itself.
struct KeyDefinition {
    const char* name;
    KeyPlace place;
    int row;
    int column;
    Key key;
    const char* tooltip = nullptr;
    KeyBox box = {};        ///< a width of 0: the whole cell
    bool variable = false;  ///< "x" or "y": enabled only by the function layout
};

// clang-format off
inline constexpr auto kKeys = std::to_array<KeyDefinition>({
    // Digit pad, 4 rows of 5 cells; "y" and "x" share the cell (0, 3).
    {"SpeedButton26", KeyPlace::DigitPad, 0, 0, {"7"}},
    {"SpeedButton27", KeyPlace::DigitPad, 0, 1, {"8"}},
    {"SpeedButton28", KeyPlace::DigitPad, 0, 2, {"9"}},
    {"SpeedButton29", KeyPlace::DigitPad, 0, 3, {"y"}, nullptr, {0, 19, 40}, true},
    {"SpeedButton46", KeyPlace::DigitPad, 0, 3, {"x"}, nullptr, {19, 23, 40}, true},
    {"SpeedButton30", KeyPlace::DigitPad, 0, 4, {"AC", {}, KeyRole::Clear}},
    {"SpeedButton31", KeyPlace::DigitPad, 1, 0, {"4"}},
    {"SpeedButton32", KeyPlace::DigitPad, 1, 1, {"5"}},
    {"SpeedButton33", KeyPlace::DigitPad, 1, 2, {"6"}},
    {"SpeedButton34", KeyPlace::DigitPad, 1, 3, {"*"}},
    {"SpeedButton35", KeyPlace::DigitPad, 1, 4, {"/"}},
    {"SpeedButton36", KeyPlace::DigitPad, 2, 0, {"1"}},
    {"SpeedButton37", KeyPlace::DigitPad, 2, 1, {"2"}},
    {"SpeedButton38", KeyPlace::DigitPad, 2, 2, {"3"}},
    {"SpeedButton39", KeyPlace::DigitPad, 2, 3, {"+"}},
    {"SpeedButton40", KeyPlace::DigitPad, 2, 4, {"-"}},
    {"SpeedButton41", KeyPlace::DigitPad, 3, 0, {"0"}},
    {"SpeedButton42", KeyPlace::DigitPad, 3, 1, {"."}},
    {"SpeedButton43", KeyPlace::DigitPad, 3, 2, {"E", Help("科学计数法，例：2.3E3 的值为 2300")}},
    {"SpeedButton44", KeyPlace::DigitPad, 3, 3, kPi},
    {"SpeedButton45", KeyPlace::DigitPad, 3, 4, {"=", {}, KeyRole::Evaluate}},
    // Page "三角".
    {"SpeedButton1", KeyPlace::Trig, 0, 0, {"sin", Help("求正弦，例：sin(π/6)")}, "sin"},
    {"SpeedButton2", KeyPlace::Trig, 0, 1, {"cos", Help("求余弦，例：cos(π/6)")}},
    {"SpeedButton3", KeyPlace::Trig, 0, 2, {"tan", Help("求正切，例：tan(π/6)")}},
    {"SpeedButton4", KeyPlace::Trig, 0, 3, {"cot", Help("求余切，例：cot(π/6)")}},
    {"SpeedButton5", KeyPlace::Trig, 0, 4, {"sec", Help("求正割，例：sec(π/6)")}},
    {"SpeedButton6", KeyPlace::Trig, 1, 0, {"arcsin", Help("求反正弦，例：arcsin(π/6)")}},
    {"SpeedButton7", KeyPlace::Trig, 1, 1, {"arccos", Help("求反余弦，例：arccos(π/6)")}},
    {"SpeedButton8", KeyPlace::Trig, 1, 2, {"arctan", Help("求反正切，例：arctan(π/6)")}},
    {"SpeedButton9", KeyPlace::Trig, 1, 3, {"arccot", Help("求反余切，例：arccot(π/6)")}},
    {"SpeedButton10", KeyPlace::Trig, 1, 4, {"csc", Help("求余割，例：csc(π/6)")}},
    {"SpeedButton66", KeyPlace::Trig, 2, 0, {"SinH", Help("求双曲正弦，例：SinH(π/6)")}},
    {"SpeedButton62", KeyPlace::Trig, 2, 1, {"CosH", Help("求双曲余弦，例：CosH(π/6)")}},
    {"SpeedButton61", KeyPlace::Trig, 2, 2, {"TanH", Help("求双曲正切，例：TanH(π/6)")}},
    {"SpeedButton50", KeyPlace::Trig, 4, 0, kTilde},
    {"SpeedButton51", KeyPlace::Trig, 4, 3, kOpenBracket},
    {"SpeedButton52", KeyPlace::Trig, 4, 4, kCloseBracket},
    // Page "常数".
    {"SpeedButton11", KeyPlace::Constants, 0, 0, {"Na", kConstantValue}},
    {"SpeedButton13", KeyPlace::Constants, 0, 1, {"k", kConstantValue}},
    {"SpeedButton15", KeyPlace::Constants, 0, 2, {"Vm", kConstantValue}},
    {"SpeedButton17", KeyPlace::Constants, 0, 3, {"e", kConstantValue}},
    {"SpeedButton19", KeyPlace::Constants, 0, 4, {"me", kConstantValue}},
    {"SpeedButton12", KeyPlace::Constants, 1, 0, {"u", kConstantValue}},
    {"SpeedButton14", KeyPlace::Constants, 1, 1, {"εo", kConstantValue}},
    {"SpeedButton16", KeyPlace::Constants, 1, 2, {"μo", kConstantValue}},
    {"SpeedButton18", KeyPlace::Constants, 1, 3, {"c", kConstantValue}},
    {"SpeedButton20", KeyPlace::Constants, 1, 4, {"h", kConstantValue}},
    {"SpeedButton21", KeyPlace::Constants, 2, 0, {"G", kConstantValue}},
    {"SpeedButton22", KeyPlace::Constants, 2, 1, {"g", kConstantValue}},
    {"SpeedButton23", KeyPlace::Constants, 2, 2, {"R", kConstantValue}},
    {"SpeedButton24", KeyPlace::Constants, 2, 3, kPi},
    {"SpeedButton49", KeyPlace::Constants, 4, 0, kTilde},
    {"SpeedButton48", KeyPlace::Constants, 4, 3, kOpenBracket},
    {"SpeedButton47", KeyPlace::Constants, 4, 4, kCloseBracket},
    // Page "普通".
    {"SpeedButton53", KeyPlace::Common, 0, 0, {"exp", Help("e 的 n 次方，例：exp(2)的值为7.39")}},
    {"SpeedButton55", KeyPlace::Common, 0, 1, {"abs", Help("求绝对值，例：abs(~5)的值是5")}},
    {"SpeedButton57", KeyPlace::Common, 0, 2, {"sqrt", Help("求平方根，例：sqrt(9)的值是3")}},
    {"SpeedButton59", KeyPlace::Common, 0, 3, {"!", Help("求阶乘，例：5! 为 5*4*3*2*1 = 120"), KeyRole::Append, &kFactorialFont}},
    {"SpeedButton54", KeyPlace::Common, 1, 0, {"ln", Help("求以 e 为底的对数，例：ln(e)")}},
    {"SpeedButton56", KeyPlace::Common, 1, 1, {"lg", Help("求以10为底的对数，例：lg(10)")}},
    {"SpeedButton58", KeyPlace::Common, 1, 2, {"pow", Help("乘方，例：3pow2 的值是9")}},
    {"SpeedButton60", KeyPlace::Common, 1, 3, {"mod", Help("求余数，例：7mod2 的值是1")}},
    {"SpeedButton65", KeyPlace::Common, 4, 0, kTilde},
    {"SpeedButton63", KeyPlace::Common, 4, 3, kOpenBracket},
    {"SpeedButton64", KeyPlace::Common, 4, 4, kCloseBracket},
});
// clang-format on
