// The help line's table: key caption to the one-line help shown in the keypad's status line.
#include "ui/HelpTexts.h"

#include <array>

namespace {

// One row of the help table.
struct HelpText {
    const char* caption;
    const char* text;
};

constexpr std::array<HelpText, 39> kHelpTexts{{
    {"sin", "求正弦，例：sin(π/6)"},
    {"cos", "求余弦，例：cos(π/6)"},
    {"tan", "求正切，例：tan(π/6)"},
    {"cot", "求余切，例：cot(π/6)"},
    {"sec", "求正割，例：sec(π/6)"},
    {"arcsin", "求反正弦，例：arcsin(π/6)"},
    {"arccos", "求反余弦，例：arccos(π/6)"},
    {"arctan", "求反正切，例：arctan(π/6)"},
    {"arccot", "求反余切，例：arccot(π/6)"},
    {"csc", "求余割，例：csc(π/6)"},
    {"SinH", "求双曲正弦，例：SinH(π/6)"},
    {"CosH", "求双曲余弦，例：CosH(π/6)"},
    {"TanH", "求双曲正切，例：TanH(π/6)"},
    {"~", "负号，例：3.2*(~5)"},
    {"(", "左括号"},
    {")", "右括号"},
    {"Na", "6.022045E23"},
    {"k", "1.380662E-23"},
    {"Vm", "0.02241383"},
    {"e", "1.6021892E-19"},
    {"me", "9.109534E-31"},
    {"u", "1.6605655E-27"},
    {"εo", "8.854187818E-12"},
    {"μo", "1.256637061E-6"},
    {"c", "299792458"},
    {"h", "6.626176E-34"},
    {"G", "6.672E-11"},
    {"g", "9.80665"},
    {"R", "8.31441"},
    {"π", "3.14159265358979323846"},
    {"exp", "e 的 n 次方，例：exp(2)的值为7.39"},
    {"abs", "求绝对值，例：abs(~5)的值是5"},
    {"sqrt", "求平方根，例：sqrt(9)的值是3"},
    {"!", "求阶乘，例：5! 为 5*4*3*2*1 = 120"},
    {"ln", "求以 e 为底的对数，例：ln(e)"},
    {"lg", "求以10为底的对数，例：lg(10)"},
    {"pow", "乘方，例：3pow2 的值是9"},
    {"mod", "求余数，例：7mod2 的值是1"},
    {"E", "科学计数法，例：2.3E3 的值为 2300"},
}};

}  // namespace

std::optional<QString> HelpTextFor(const QString& caption) {
    for (const HelpText& row : kHelpTexts) {
        if (caption == QString::fromUtf8(row.caption)) return QString::fromUtf8(row.text);
    }
    return std::nullopt;
}
