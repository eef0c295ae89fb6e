// The exceptions that leave the engine; what() is exactly the message the user sees.
#pragma once

#include <stdexcept>
#include <string>

/// Base of every error the engine raises.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A result beyond the range of a double: "Floating point overflow".
class FloatOverflowError : public EngineError {
public:
    FloatOverflowError() : EngineError("Floating point overflow") {}
};

/// An operation without a defined result (inf - inf, 0 * inf, a comparison with NaN):
/// "Invalid floating point operation".
class FloatInvalidOperationError : public EngineError {
public:
    FloatInvalidOperationError() : EngineError("Invalid floating point operation") {}
};

/// A division by zero: "Floating point division by zero". The evaluator's guards keep every
/// division away from zero, so it is declared for callers that catch by type but never raised.
class FloatDivisionByZeroError : public EngineError {
public:
    FloatDivisionByZeroError() : EngineError("Floating point division by zero") {}
};

/// A number run that is not a decimal number (two or more points):
/// "'1.2.3' is not a valid floating point value".
class NumberConversionError : public EngineError {
public:
    explicit NumberConversionError(const std::string& run)
        : EngineError("'" + run + "' is not a valid floating point value") {}
};
