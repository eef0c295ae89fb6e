// Expression elements and the scanner: builders with their recognisers, and the parser that drives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/SymbolTables.h"

/// Kind of an expression element.
enum JElemKind : std::uint8_t { ekNumber = 0, ekOperator = 1, ekVariable = 2 };

/// One element of an expression: a number (literal or constant), an operator word, or a variable.
struct JElem {
    JElemKind Kind = ekNumber;
    double Value = 0.0;      ///< the number of an ekNumber element
    std::int32_t Index = 0;  ///< operator index (ekOperator) or variable slot (ekVariable)

    friend bool operator==(const JElem&, const JElem&) = default;
};

/// True for the digits 0 to 9 and the decimal point.
constexpr bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

/// Base of the builders: holds the three tables; every recogniser consumes nothing and reports false.
class JExpressBuilder {
public:
    JExpressBuilder();
    virtual ~JExpressBuilder() = default;

    /// Recognises a number at pos; the base consumes nothing.
    virtual void ParseNumber(const std::string& text, std::size_t& pos, std::size_t& end);
    /// Recognises an operator word at pos; true when one was appended.
    virtual bool ParseOperator(const std::string& text, std::size_t& pos, std::size_t& end);
    /// Recognises a constant name at pos; true when one was appended.
    virtual bool ParseConstant(const std::string& text, std::size_t& pos, std::size_t& end);
    /// Recognises a variable name at pos; true when one was appended.
    virtual bool ParseVariable(const std::string& text, std::size_t& pos, std::size_t& end);
    /// Builds the builder's own element list from the given one; the base builds nothing.
    virtual void Convert(std::vector<JElem> elements);

protected:
    const JOperatorSet* OperatorSet;
    const JConstantSet* ConstantSet;
    const JVariableSet* VariableSet;
};

/// The scanning builder: its recognisers append the elements of the text in text order.
class JCustomExpressBuilder_ML : public JExpressBuilder {
public:
    std::vector<JElem> Elements;

    /// Appends the number of the longest run of digits and points; throws NumberConversionError
    /// for a run with two or more points.
    void ParseNumber(const std::string& text, std::size_t& pos, std::size_t& end) override;
    bool ParseOperator(const std::string& text, std::size_t& pos, std::size_t& end) override;
    bool ParseConstant(const std::string& text, std::size_t& pos, std::size_t& end) override;
    bool ParseVariable(const std::string& text, std::size_t& pos, std::size_t& end) override;
};

/// The converting builder: Convert appends the postfix order of an infix element list.
class JPostfixExpressBuilder_ML : public JExpressBuilder {
public:
    std::vector<JElem> Elements;

    void Convert(std::vector<JElem> elements) override;
};

/// Drives a builder over a text or an element list; does not own the builder.
class JExpressParser {
public:
    explicit JExpressParser(JExpressBuilder* builder) : Builder(builder) {}

    /// Scans the whole text; stops silently at the first character no recogniser accepts.
    void ParseText(const std::string& text);
    /// Passes a copy of the elements to the builder's Convert.
    void ParseElements(const std::vector<JElem>& elements);

private:
    JExpressBuilder* Builder;
};
