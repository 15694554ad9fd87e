#pragma once
// Script values: every value is a 32-bit float. The named constants with a leading
// underscore, and the float-to-integer conversion commands use.

namespace script {

// The value of the named constant with exactly this name; false when there is none.
bool findNamedConstant(const char* name, float* value);

// Reads the decimal number at the start of text: an optional sign, digits with an optional
// point (at least one digit), an optional exponent; what follows is ignored (12abc gives
// 12, 0x10 gives 0). False when the text does not start with such a number: the words
// inf, infinity and nan and hexadecimal forms are names, not numbers.
bool readDecimalNumber(const char* text, float* value);

// Truncates toward zero into a 32-bit int; NaN and values outside the int range give
// INT_MIN, the integer-indefinite value of the original hardware conversion.
int truncateToInt(float value);

}  // namespace script
