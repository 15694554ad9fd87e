#include "script/values.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace script {
namespace {

struct NamedConstant {
  const char* name;
  float value;
};

// The named constants of the script language. The key codes are Windows virtual-key codes,
// as the keyboard input reports them, except _KEY_RIGHT_CLIC: 7 is the code under which the
// input records the right mouse button held alone. _ON_IDDLE and _KEY_SUBSTRACT are spelt
// so in the games' scripts.
constexpr NamedConstant namedConstants[] = {
    {"_OFF", 0},
    {"_ON", 1},
    {"_FALSE", 0},
    {"_TRUE", 1},
    {"_BLEND_ALPHA", 0},
    {"_BLEND_ADD", 1},
    {"_BLEND_AVERAGE", 2},
    {"_LEFT_MOUSE_BUTTON", 1},
    {"_RIGHT_MOUSE_BUTTON", 2},
    {"_BOTH_MOUSE_BUTTON", 3},
    {"_CURSOR_STATIC", 1},
    {"_CURSOR_BOUND", 2},
    {"_CURSOR_FOLLOW", 3},
    {"_IN_EVENT", 0},
    {"_OUT_EVENT", 1},
    {"_CLIC_EVENT", 2},
    {"_ON_IDDLE", 0},
    {"_ON_TEST", 1},
    {"_ON_WARP", 0},
    {"_ON_SCREEN", 1},
    {"_FADE_OUT", 0},
    {"_FADE_IN", 1},
    {"_FILTER_NONE", 0},
    {"_FILTER_AUTO", 1},
    {"_FILTER_ALWAYS", 2},
    {"_KEY_RIGHT_CLIC", 7},
    {"_KEY_BACK", 8},
    {"_KEY_TAB", 9},
    {"_KEY_RETURN", 13},
    {"_KEY_ESCAPE", 27},
    {"_KEY_SPACE", 32},
    {"_KEY_PRIOR", 33},
    {"_KEY_NEXT", 34},
    {"_KEY_END", 35},
    {"_KEY_HOME", 36},
    {"_KEY_LEFT", 37},
    {"_KEY_UP", 38},
    {"_KEY_RIGHT", 39},
    {"_KEY_DOWN", 40},
    {"_KEY_INSERT", 45},
    {"_KEY_DELETE", 46},
    {"_KEY_HELP", 47},
    {"_KEY_0", 48},
    {"_KEY_1", 49},
    {"_KEY_2", 50},
    {"_KEY_3", 51},
    {"_KEY_4", 52},
    {"_KEY_5", 53},
    {"_KEY_6", 54},
    {"_KEY_7", 55},
    {"_KEY_8", 56},
    {"_KEY_9", 57},
    {"_KEY_A", 65},
    {"_KEY_B", 66},
    {"_KEY_C", 67},
    {"_KEY_D", 68},
    {"_KEY_E", 69},
    {"_KEY_F", 70},
    {"_KEY_G", 71},
    {"_KEY_H", 72},
    {"_KEY_I", 73},
    {"_KEY_J", 74},
    {"_KEY_K", 75},
    {"_KEY_L", 76},
    {"_KEY_M", 77},
    {"_KEY_N", 78},
    {"_KEY_O", 79},
    {"_KEY_P", 80},
    {"_KEY_Q", 81},
    {"_KEY_R", 82},
    {"_KEY_S", 83},
    {"_KEY_T", 84},
    {"_KEY_U", 85},
    {"_KEY_V", 86},
    {"_KEY_W", 87},
    {"_KEY_X", 88},
    {"_KEY_Y", 89},
    {"_KEY_Z", 90},
    {"_KEY_NUM0", 96},
    {"_KEY_NUM1", 97},
    {"_KEY_NUM2", 98},
    {"_KEY_NUM3", 99},
    {"_KEY_NUM4", 100},
    {"_KEY_NUM5", 101},
    {"_KEY_NUM6", 102},
    {"_KEY_NUM7", 103},
    {"_KEY_NUM8", 104},
    {"_KEY_NUM9", 105},
    {"_KEY_MULTIPLY", 106},
    {"_KEY_ADD", 107},
    {"_KEY_SEPARATOR", 108},
    {"_KEY_SUBSTRACT", 109},
    {"_KEY_DECIMAL", 110},
    {"_KEY_DIVIDE", 111},
    {"_KEY_F1", 112},
    {"_KEY_F2", 113},
    {"_KEY_F3", 114},
    {"_KEY_F4", 115},
    {"_KEY_F5", 116},
    {"_KEY_F6", 117},
    {"_KEY_F7", 118},
    {"_KEY_F8", 119},
    {"_KEY_LSHIFT", 160},
    {"_KEY_RSHIFT", 161},
    {"_KEY_LCONTROL", 162},
    {"_KEY_RCONTROL", 163},
};

// The length of the run of decimal digits at text.
size_t digitRun(const char* text) {
  size_t length = 0;
  while (std::isdigit(static_cast<unsigned char>(text[length]))) ++length;
  return length;
}

// The length of the decimal number at the start of text, 0 when there is none.
size_t decimalNumberLength(const char* text) {
  size_t length = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  size_t integerDigits = digitRun(text + length);
  length += integerDigits;
  size_t fractionDigits = 0;
  if (text[length] == '.') {
    fractionDigits = digitRun(text + length + 1);
    length += 1 + fractionDigits;
  }
  if (integerDigits + fractionDigits == 0) return 0;
  if (text[length] == 'e' || text[length] == 'E') {
    size_t sign = (text[length + 1] == '+' || text[length + 1] == '-') ? 1 : 0;
    size_t exponentDigits = digitRun(text + length + 1 + sign);
    if (exponentDigits > 0) length += 1 + sign + exponentDigits;
  }
  return length;
}

}  // namespace

bool readDecimalNumber(const char* text, float* value) {
  size_t length = decimalNumberLength(text);
  if (length == 0) return false;
  // The copy ends the number where the decimal form ends, so that strtof cannot read on
  // into a hexadecimal form; out-of-range numbers give strtof's infinity or zero.
  std::string number(text, length);
  *value = std::strtof(number.c_str(), nullptr);
  return true;
}

bool findNamedConstant(const char* name, float* value) {
  if (name[0] != '_') return false;
  for (const NamedConstant& constant : namedConstants) {
    if (std::strcmp(constant.name, name) == 0) {
      *value = constant.value;
      return true;
    }
  }
  return false;
}

int truncateToInt(float value) {
  // Outside (INT_MIN - 1, INT_MAX + 1) the C++ conversion is undefined.
  if (!(value > -2147483904.0f && value < 2147483648.0f)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace script
