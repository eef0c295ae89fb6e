// The three fixed symbol tables of the expression language: operator words, named constants, variables.
#pragma once

#include <array>
#include <cstdint>
#include <string>

/// The 31 operator and function words with their arity and priority (smaller binds tighter).
class JOperatorSet {
public:
    static constexpr int kCount = 31;

    JOperatorSet();

    int GetCount() const { return Count; }
    const std::array<std::string, kCount>& GetWords() const { return Words; }
    const std::array<std::int32_t, kCount>& GetArities() const { return Arities; }
    const std::array<std::int32_t, kCount>& GetPriorities() const { return Priorities; }

private:
    std::int32_t Count = 0;
    std::array<std::string, kCount> Words;
    std::array<std::int32_t, kCount> Arities{};
    std::array<std::int32_t, kCount> Priorities{};
};

/// The 14 named constants; names are UTF-8 ("π", "εo" and "μo" end in the Latin letter o).
class JConstantSet {
public:
    static constexpr int kCount = 14;

    JConstantSet();

    int GetCount() const { return Count; }
    const std::array<std::string, kCount>& GetNames() const { return Names; }
    const std::array<double, kCount>& GetValues() const { return Values; }

private:
    std::int32_t Count = 0;
    std::array<std::string, kCount> Names;
    std::array<double, kCount> Values{};
};

/// The variable names: slot 0 is "x", slot 1 is "y"; the other slots stay empty and are never matched.
class JVariableSet {
public:
    static constexpr int kSlots = 50;

    JVariableSet();

    int GetCount() const { return Count; }
    const std::array<std::string, kSlots>& GetNames() const { return Names; }

private:
    std::int32_t Count = 0;
    std::array<std::string, kSlots> Names;
};

/// Operator indexes of the words, in table order; an `ekOperator` element's `Index` is one of these.
/// Each word's row in engine/Words.h names its index, and a static_assert there keeps the two in step.
enum OperatorIndex : std::int32_t {
    // clang-format off
    opOpen, opClose, opNegate, opExponent, opSin, opCos, opTan, opCot, opArcSin, opArcCos, opArcTan,
    opArcCot, opSec, opCsc, opExp, opAbs, opSinH, opCosH, opTanH, opFactorial, opLn, opLg, opSqrt,
    opMod, opPow, opMultiply, opDivide, opAdd, opSubtract, opRect, opSa
    // clang-format on
};

/// The one operator table, created on first request (thread-safe); never freed.
const JOperatorSet* GetOperatorSet();
/// The one constant table, created on first request (thread-safe); never freed.
const JConstantSet* GetConstantSet();
/// The one variable table, created on first request (thread-safe); never freed.
const JVariableSet* GetVariableSet();

/// Bytes of the longest name in any table: a word candidate longer than this can match nothing.
inline constexpr std::size_t kLongestName = 6;
