// Fuzz target: zone text of any content. What parses is written out as text again, which
// must parse to the very same records (zones-to-text and zones-from-text keep every byte).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/zone_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<demo::ZoneRecord> records;
  std::string error;
  if (!zone_text::parseZones(text, records, error)) return 0;
  std::vector<demo::ZoneRecord> again;
  if (!zone_text::parseZones(zone_text::formatZones(records, "fuzz.zon"), again, error)) abort();
  if (again.size() != records.size() ||
      std::memcmp(again.data(), records.data(), records.size() * sizeof records[0]) != 0)
    abort();
  return 0;
}
