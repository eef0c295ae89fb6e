// The general number format with 15 significant digits, as the result line shows values.
#pragma once

#include <string>
#include <string_view>

/// "INF", "-INF", "NAN", "0", fixed notation for decimal exponents -3 to 15, scientific
/// otherwise ("1E-5", "1.23456789012346E15"); rounds half up at the 16th significant digit of
/// the exact value; decimalSeparator stands in place of the point.
std::string FormatNumber(double value, std::string_view decimalSeparator = ".");
