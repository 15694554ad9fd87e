#pragma once
// Script values: every value is a 32-bit float. The named constants with a leading
// underscore, and the float-to-integer conversion commands use.

namespace script {

// The value of the named constant with exactly this name; false when there is none.
bool findNamedConstant(const char* name, float* value);

// Truncates toward zero into a 32-bit int; NaN and values outside the int range give
// INT_MIN, the integer-indefinite value of the original hardware conversion.
int truncateToInt(float value);

}  // namespace script
