/*
 * Converts zone records from radians to lines of degrees and back. Writing picks the fewest
 * decimals that still give the same float; reading strips the comment, splits the line into
 * numbers and checks them before converting. Both directions use radiansOf, so the writer tests
 * its text with the very conversion the parser will apply.
 */
#include "tools/zone_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace zone_text {

namespace {

constexpr double Pi = 3.14159265358979323846;

float radiansOf(double degrees) {
  return static_cast<float>(degrees * Pi / 180.0);
}

// The shortest decimal degrees (fixed notation) that read back as exactly `radians`, so
// that a zone file converted to text and back keeps every byte.
std::string degreesOf(float radians) {
  const double degrees = static_cast<double>(radians) * 180.0 / Pi;
  char text[64];
  // For the float nearest to pi / 2 the first try prints "90", which converts back to the same
  // float, so no decimals are added.
  for (int decimals = 0; decimals <= 12; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, degrees);
    if (radiansOf(std::strtod(text, nullptr)) == radians) return text;
  }
  // Reached by angles too small for twelve decimals to show; 17 significant digits pin down a
  // double.
  std::snprintf(text, sizeof text, "%.17g", degrees);
  return text;
}

std::string withoutComment(const std::string& line) {
  // Without a '#', find returns npos and substr keeps the whole line.
  return line.substr(0, line.find('#'));
}

// The numbers of a line (blanks or commas between them); false at a word that is none.
bool readNumbers(const std::string& line, std::vector<double>& numbers, std::string& bad) {
  std::string spaced = line;
  // Treating '\r' as a blank lets text with CRLF line ends read the same.
  for (char& c : spaced)
    if (c == ',' || c == '\t' || c == '\r') c = ' ';
  std::istringstream words(spaced);
  for (std::string word; words >> word;) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12x" is caught by the end test. It
    // also accepts "nan" and "inf"; a NaN would slip through the range tests in parseZones, where
    // its comparisons are false.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) {
      bad = word;
      return false;
    }
    numbers.push_back(value);
  }
  return true;
}

}  // namespace

std::string formatZones(const std::vector<demo::ZoneRecord>& records,
                        const std::string& zoneFileName) {
  std::ostringstream text;
  text << "# " << zoneFileName << ": " << records.size()
       << " zones in degrees. Yaw 0 looks along +y (north), 90 along +x; pitch 0 looks\n"
          "# straight down, 90 at the horizon, 180 straight up. Edges that are more than 180\n"
          "# apart take the short way round: 350 10 covers the 20 degrees across north.\n"
          "# yaw from, yaw to, pitch from, pitch to   # the zone's number ([TEST] : N)\n";
  for (size_t index = 0; index < records.size(); ++index) {
    const demo::ZoneRecord& record = records[index];
    text << degreesOf(record.yawA) << ' ' << degreesOf(record.yawB) << ' '
         << degreesOf(record.pitchA) << ' ' << degreesOf(record.pitchB) << "  # zone " << index
         << '\n';
  }
  return text.str();
}

bool parseZones(const std::string& text, std::vector<demo::ZoneRecord>& records,
                std::string& error) {
  // After a failure the records of the lines before the bad one remain here.
  records.clear();
  std::istringstream lines(text);
  int lineNumber = 0;
  for (std::string line; std::getline(lines, line);) {
    // Blank and comment lines count too, so the number matches what an editor shows.
    ++lineNumber;
    const std::string where = std::to_string(lineNumber) + ": ";
    std::vector<double> numbers;
    std::string bad;
    if (!readNumbers(withoutComment(line), numbers, bad)) {
      error = where + "'" + bad + "' is not a number";
      return false;
    }
    if (numbers.empty()) continue;
    if (numbers.size() != 4) {
      error = where + "a zone is four numbers (yaw from, yaw to, pitch from, pitch to), found " +
              std::to_string(numbers.size());
      return false;
    }
    // Checks one yaw and one pitch a turn: numbers 0 and 1 are yaws, 2 and 3 pitches. Their order
    // is left alone, so 350 10 passes.
    for (int k = 0; k < 2; ++k) {
      if (numbers[k] < 0 || numbers[k] > 360) {
        error = where + "a yaw is 0 to 360 degrees (for a zone across north give 350 10)";
        return false;
      }
      if (numbers[2 + k] < 0 || numbers[2 + k] > 180) {
        error = where + "a pitch is 0 (straight down) to 180 (straight up) degrees";
        return false;
      }
    }
    records.push_back({radiansOf(numbers[0]), radiansOf(numbers[1]), radiansOf(numbers[2]),
                       radiansOf(numbers[3])});
  }
  return true;
}

}  // namespace zone_text
