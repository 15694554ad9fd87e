// panotool zones-to-text and zones-from-text: zone files to and from a text form in
// degrees, so that hot spots can be written and reviewed by hand.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "engine/zone_file.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/file_output.h"
#include "tools/zone_text.h"

namespace {

// Converts zone files to text and back, with one command for each direction. Both read their input
// whole through readWholeFile and hold the zones as a list of records, whose order gives the zones
// their numbers. zonesToText parses the binary shapes and formats them; zonesFromText parses the
// text and writes the binary file only once all of it was accepted.
std::optional<std::string> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end of the file is normal and does not set bad, so only a real read error gives
  // no value. An empty file gives an empty string, which callers must keep apart from a failure.
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The command name is a parameter because two commands share this helper.
int fail(const char* command, const std::string& message) {
  std::cerr << "panotool " << command << ": " << message << "\n";
  return 1;
}

int zonesToText(const std::vector<std::string>& args) {
  CLI::App app{
      "Prints zone file IN.zon as text: one zone a line, yaw from, yaw to, pitch from and "
      "pitch to in degrees, with a comment giving the zone's number. zones-from-text reads "
      "the text back.",
      "panotool zones-to-text"};
  std::string in;
  app.add_option("IN.zon", in, "the zone file")->required();
  if (const auto status = panotool::parseArguments(app, args)) return *status;
  // On some systems a folder can be opened like a file, so it is ruled out by name before reading.
  if (std::filesystem::is_directory(in)) return fail("zones-to-text", in + ": is a folder");
  const std::optional<std::string> bytes = readWholeFile(in);
  if (!bytes) return fail("zones-to-text", in + ": cannot be read");
  const std::vector<script::ZoneShape> shapes =
      zone_file::parseShapes(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  std::vector<demo::ZoneRecord> records;
  for (const script::ZoneShape& shape : shapes) {
    // A record holds both yaws and then both pitches, so the fields are put in that order here.
    records.push_back({shape.yawA, shape.yawB, shape.pitchA, shape.pitchB});
  }
  std::cout << zone_text::formatZones(records, std::filesystem::path(in).filename().string());
  // Leftover bytes draw a warning after the text is printed, and the status stays 0. A file of 35
  // bytes gives two zones and a notice about 3 bytes.
  if (const size_t extra = bytes->size() % zone_file::RecordSize) {
    std::cerr << "panotool zones-to-text: " << in << ": the last " << extra
              << " bytes are no whole 16-byte record; the player ignores them too\n";
  }
  return 0;
}

int zonesFromText(const std::vector<std::string>& args) {
  CLI::App app{
      "Writes zone file OUT.zon from the text IN.txt: one zone a line, four numbers in "
      "degrees (yaw from, yaw to, pitch from, pitch to; yaw 0 north, 90 east; pitch 0 "
      "straight down, 90 the horizon, 180 straight up), blanks or commas between them, '#' "
      "starting a comment. The first zone line is zone 0. OUT.zon is left as it was when "
      "the text has a mistake.",
      "panotool zones-from-text"};
  std::string in, out;
  app.add_option("IN.txt", in, "the zones as text")->required();
  app.add_option("OUT.zon", out, "the zone file to write")->required();
  if (const auto status = panotool::parseArguments(app, args)) return *status;
  if (std::filesystem::is_directory(in)) return fail("zones-from-text", in + ": is a folder");
  const std::optional<std::string> text = readWholeFile(in);
  if (!text) return fail("zones-from-text", in + ": cannot be read");
  std::vector<demo::ZoneRecord> records;
  std::string error;
  // The whole text is parsed before the output is opened, and this is what keeps an existing
  // OUT.zon unchanged after a mistake.
  if (!zone_text::parseZones(*text, records, error))
    return fail("zones-from-text", in + ":" + error);
  // The zone number is not stored from the text: it follows from the position in records, so
  // moving a line renumbers the zones.
  if (!panotool::writeWholeFile(out, demo::zoneFile(records))) {
    return fail("zones-from-text", out + ": cannot be written");
  }
  std::cout << "wrote " << out << " (" << records.size() << " zones)\n";
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("zones-to-text", "print a zone file as text in degrees", zonesToText);
PANOTOOL_COMMAND("zones-from-text", "write a zone file from text in degrees", zonesFromText);
