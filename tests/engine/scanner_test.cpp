// The tables and the scanner: which text becomes which elements.
#include <gtest/gtest.h>

#include <thread>

#include "support.h"

// The position of a row in the table is its operator index, so the loop compares by position and
// the two enumerator checks after it tie names in the code to rows. Inserting a word in the middle
// shifts the rows behind it and has to go together with the enumerators.
TEST(SymbolTables, RowsAndValues) {
    // The whole language, in operator-index order: a word's row moved or mistyped shows here.
    struct Row {
        const char* word;
        std::int32_t arity, priority;
    };
    constexpr Row kRows[] = {
        {"(", 1, 0},    {")", 1, 0},   {"~", 1, 1},      {"E", 2, 2},      {"sin", 1, 3},    {"cos", 1, 3},
        {"tan", 1, 3},  {"cot", 1, 3}, {"arcsin", 1, 3}, {"arccos", 1, 3}, {"arctan", 1, 3}, {"arccot", 1, 3},
        {"sec", 1, 3},  {"csc", 1, 3}, {"exp", 1, 3},    {"abs", 1, 3},    {"SinH", 1, 3},   {"CosH", 1, 3},
        {"TanH", 1, 3}, {"!", 1, 3},   {"ln", 1, 3},     {"lg", 1, 3},     {"sqrt", 1, 3},   {"mod", 2, 22},
        {"pow", 2, 22}, {"*", 2, 22},  {"/", 2, 22},     {"+", 2, 27},     {"-", 2, 27},     {"rect", 1, 3},
        {"Sa", 1, 3},
    };
    const JOperatorSet* ops = GetOperatorSet();
    // An ASSERT, because the loop below indexes rows 0 to 30 and must not run on a shorter table.
    ASSERT_EQ(ops->GetCount(), 31);
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE(kRows[i].word);
        EXPECT_EQ(ops->GetWords()[i], kRows[i].word);
        EXPECT_EQ(ops->GetArities()[i], kRows[i].arity);
        EXPECT_EQ(ops->GetPriorities()[i], kRows[i].priority);
    }
    // Counting from 0, "SinH" is row 16 and "-" is row 28, so a shifted enumerator fails here even
    // when the table itself is right.
    EXPECT_EQ(ops->GetWords()[opSinH], "SinH");
    EXPECT_EQ(ops->GetWords()[opSubtract], "-");

    const JConstantSet* constants = GetConstantSet();
    ASSERT_EQ(constants->GetCount(), 14);
    EXPECT_EQ(constants->GetNames()[0], "π");
    // Written as bytes because a Greek omicron looks like the Latin o in an editor but is encoded
    // differently and would not compare equal.
    EXPECT_EQ(constants->GetNames()[7], "\xCE\xB5\x6F");  // ε then the Latin letter o
    EXPECT_EQ(constants->GetNames()[8], "\xCE\xBC\x6F");  // μ then the Latin letter o
    EXPECT_EQ(constants->GetValues()[0], 3.141592653589793);
    EXPECT_EQ(constants->GetValues()[9], 299792458.0);
    EXPECT_EQ(constants->GetValues()[4], 1.6021892e-19);

    const JVariableSet* variables = GetVariableSet();
    EXPECT_EQ(variables->GetCount(), 2);
    EXPECT_EQ(variables->GetNames()[0], "x");
    EXPECT_EQ(variables->GetNames()[1], "y");
    EXPECT_EQ(variables->GetNames()[2], "");
}

// Without shared prefixes, a growing candidate can complete at most one word of the table. This
// holds within a table only: the constant c also begins cos and cot.
TEST(SymbolTables, NoNameIsAPrefixOfAnotherInItsTable) {
    const auto& words = GetOperatorSet()->GetWords();
    // Pairs are told apart by address, not by text, so a word entered twice still fails as a
    // prefix of its copy.
    for (const auto& a : words)
        for (const auto& b : words)
            if (&a != &b) {
                EXPECT_FALSE(b.starts_with(a)) << a << " / " << b;
            }
    // The length is in bytes: "εo" counts as 3.
    for (const auto& a : words) EXPECT_LE(a.size(), kLongestName);
    for (const auto& a : GetConstantSet()->GetNames()) EXPECT_LE(a.size(), kLongestName);
}

TEST(SymbolTables, CreatedOnceUnderConcurrentFirstRequests) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them. The results are read only after every join.
    std::vector<const JOperatorSet*> seen(8);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = GetOperatorSet(); });
    for (auto& t : threads) t.join();
    for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(Scanner, ElementLists) {
    struct Case {
        const char* text;
        // Constants show up as their values because the scanner emits them as numbers, rounded
        // here to the 10 digits Describe prints.
        const char* elements;
    };
    // clang-format off
    const Case cases[] = {
        {"", ""},
        {"12.5+x", "12.5 + x"},
        {"2sin(x)", "2 sin ( x )"},
        {"sinh(x)", "sin 6.626176e-34 ( x )"},  // the constant h, not SinH
        {"SinH(x)", "SinH ( x )"},
        {"Sin(x)", ""},
        {"sINh(x)", ""},
        {"COSH", ""},
        {"exp(1)", "exp ( 1 )"},
        {"e", "1.6021892e-19"},
        {"cot", "cot"},
        {"c", "299792458"},
        {"ccos", "299792458 cos"},
        {"1E3", "1 E 3"},
        {"εo", "8.854187818e-12"},
        {"ε0", ""},
        {"μo*π", "1.256637061e-06 * 3.141592654"},
        {"-5", "- 5"},
        {"~5", "~ 5"},
        {".", "0"},
        {".5+5.", "0.5 + 5"},
        {"xy", "x y"},
        {"x y", "x"},
        {"2 + 3", "2"},
        {"1+2#", "1 + 2"},
        {"s in(x)", ""},           // a candidate grows across the blank and matches nothing
        {"arcsinx", "arcsin x"},
        {"Sa(x)rect(x)", "Sa ( x ) rect ( x )"},
        {"（1）", ""},              // full-width brackets from an input method
        {"2\xff\xfe", "2"},         // invalid UTF-8 ends the scan
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Text that matches nothing ends the scan without an error and keeps the elements found so
        // far: "1+2#" gives "1 + 2".
        EXPECT_EQ(Describe(Scan(c.text)), c.elements);
    }
}

// Index is a row in the table that Kind selects, so y is variable 1.
TEST(Scanner, ElementFields) {
    const std::vector<JElem> elements = Scan("12.5+y");
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0], (JElem{ekNumber, 12.5, 0}));
    EXPECT_EQ(elements[1].Kind, ekOperator);
    EXPECT_EQ(elements[1].Index, opAdd);
    EXPECT_EQ(elements[2].Kind, ekVariable);
    EXPECT_EQ(elements[2].Index, 1);
}

// The whole run of digits and points is taken before it is converted, so the message quotes
// "1.2.3" and not just the part up to the second point.
TEST(Scanner, NumberWithTwoPointsIsAConversionError) {
    ExpectError<NumberConversionError>([] { Scan("1+1.2.3*4"); },
                                       "'1.2.3' is not a valid floating point value");
    ExpectError<NumberConversionError>([] { Scan(".."); }, "'..' is not a valid floating point value");
}

// Too large is an error, too small is not: 1e400 throws, while 1e-401 lies below the smallest
// subnormal and becomes 0.
TEST(Scanner, NumbersBeyondTheRangeOfADouble) {
    ExpectError<FloatOverflowError>([] { Scan("1" + std::string(400, '0')); }, "Floating point overflow");
    EXPECT_EQ(Describe(Scan("0." + std::string(400, '0') + "1")), "0");
    EXPECT_EQ(Scan("0." + std::string(309, '0') + "1")[0].Value, 1e-310);  // subnormal, not zero
}
