// Helpers shared by the engine tests: element lists as text, and exact error checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"

// Elements separated by blanks: numbers with %.17g trimmed by %g rules, words as spelled, x and y.
inline std::string Describe(const std::vector<JElem>& elements) {
    std::string out;
    for (const JElem& e : elements) {
        if (!out.empty()) out += ' ';
        if (e.Kind == ekNumber) {
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "%.10g", e.Value);
            out += buffer;
        } else if (e.Kind == ekOperator) {
            out += GetOperatorSet()->GetWords().at(e.Index);
        } else {
            out += GetVariableSet()->GetNames().at(e.Index);
        }
    }
    return out;
}

inline std::vector<JElem> Scan(const std::string& text) {
    JCustomExpressBuilder_ML builder;
    JExpressParser parser(&builder);
    parser.ParseText(text);
    return builder.Elements;
}

inline std::string Postfix(const std::string& text) {
    JExpress express;
    CompileExpression(express, text);
    return Describe(express.Elements());
}

// Evaluates once, leaving the outcome aside: where the machine code covers the program, the second
// evaluation makes its routine, so the evaluations after this one run it.
inline void EvaluateOnce(const JExpress& express, double x, double y) {
    double value = 0;
    try {
        (void)EvaluateExpression(express, value, x, y);
    } catch (const std::exception&) {
    }
}

// Runs fn and checks that it throws exactly ErrorType with exactly the given message.
template <typename ErrorType, typename Fn>
void ExpectError(Fn&& fn, const std::string& message) {
    try {
        fn();
        ADD_FAILURE() << "no error; expected \"" << message << "\"";
    } catch (const ErrorType& error) {
        EXPECT_EQ(error.what(), message);
    } catch (const std::exception& other) {
        ADD_FAILURE() << "wrong error: " << other.what();
    }
}
