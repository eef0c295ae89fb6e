// Contents of the three symbol tables and their once-only creation.
#include "engine/SymbolTables.h"

#include "engine/Words.h"

namespace {

struct OperatorRow {
    const char* word;
    std::int32_t priority;
};

// Row order is the operator index; it must match enum OperatorIndex. The arity, with each word's
// other facts, is in engine/Words.h.
// clang-format off
constexpr OperatorRow kOperatorRows[JOperatorSet::kCount] = {
    {"(", 0},      {")", 0},      {"~", 1},      {"E", 2},      {"sin", 3},
    {"cos", 3},    {"tan", 3},    {"cot", 3},    {"arcsin", 3}, {"arccos", 3},
    {"arctan", 3}, {"arccot", 3}, {"sec", 3},    {"csc", 3},    {"exp", 3},
    {"abs", 3},    {"SinH", 3},   {"CosH", 3},   {"TanH", 3},   {"!", 3},
    {"ln", 3},     {"lg", 3},     {"sqrt", 3},   {"mod", 22},   {"pow", 22},
    {"*", 22},     {"/", 22},     {"+", 27},     {"-", 27},     {"rect", 3},
    {"Sa", 3},
};
// clang-format on

struct ConstantRow {
    const char* name;
    double value;
};

// clang-format off
constexpr ConstantRow kConstantRows[JConstantSet::kCount] = {
    {"\xCF\x80", 3.141592653589793},        // π
    {"Na", 6.022045e23},
    {"k", 1.380662e-23},
    {"Vm", 0.02241383},
    {"e", 1.6021892e-19},                   // elementary charge, not Euler's number
    {"me", 9.109534e-31},
    {"u", 1.6605655e-27},
    {"\xCE\xB5o", 8.854187818e-12},         // εo, Latin letter o
    {"\xCE\xBCo", 1.256637061e-06},         // μo, Latin letter o
    {"c", 299792458.0},
    {"h", 6.626176e-34},
    {"G", 6.672e-11},
    {"g", 9.80665},
    {"R", 8.31441},
};
// clang-format on

}  // namespace

JOperatorSet::JOperatorSet() : Count(kCount) {
    for (int i = 0; i < kCount; ++i) {
        Words[i] = kOperatorRows[i].word;
        Arities[i] = words::kWords[i].arity;
        Priorities[i] = kOperatorRows[i].priority;
    }
}

JConstantSet::JConstantSet() : Count(kCount) {
    for (int i = 0; i < kCount; ++i) {
        Names[i] = kConstantRows[i].name;
        Values[i] = kConstantRows[i].value;
    }
}

JVariableSet::JVariableSet() : Count(2) {
    Names[0] = "x";
    Names[1] = "y";
}

const JOperatorSet* GetOperatorSet() {
    static const JOperatorSet instance;
    return &instance;
}

const JConstantSet* GetConstantSet() {
    static const JConstantSet instance;
    return &instance;
}

const JVariableSet* GetVariableSet() {
    static const JVariableSet instance;
    return &instance;
}
