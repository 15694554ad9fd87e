#pragma once
// Names for the cases of parameterised tests, so that a failure names its case (for example
// Cases/Evaluate.ValueTokens/12_information) instead of a number and the case's raw bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

namespace casenames {

// The case's index (which keeps names unique), then the letters and digits of text, every
// other run of characters made one underscore, cut to a length a report shows whole.
inline std::string caseName(size_t index, const std::string& text) {
  constexpr size_t MaxTextLength = 48;
  std::string name = std::to_string(index);
  bool gap = true;
  for (char c : text) {
    if (name.size() > MaxTextLength) break;
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

// A name generator for INSTANTIATE_TEST_SUITE_P that names each case by how the test
// prints it: give the case's struct a PrintTo that says what the case is.
inline auto byPrintedCase() {
  return [](const auto& info) { return caseName(info.index, testing::PrintToString(info.param)); };
}

}  // namespace casenames
