// Contents of the three symbol tables and their once-only creation.
#include "engine/SymbolTables.h"

#include "engine/Words.h"

// The words, with their spelling, arity and priority, are the table in engine/Words.h.

namespace {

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
        Words[i] = words::kWords[i].spelling;
        Arities[i] = words::kWords[i].arity;
        Priorities[i] = words::kWords[i].priority;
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
