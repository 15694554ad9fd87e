/*
 * Reads, merges, writes and applies the player's settings; an optional left unset means that the
 * default holds. The ini parser hands each key to Reading::take, which checks the value against
 * the name tables or a number range. formatSettings uses the same tables in reverse, so what it
 * writes can be read back. A bad value costs only its own setting and a warning, while a malformed
 * line discards the whole file's settings.
 */
#include "shell/player_settings.h"

#include <ini.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/files.h"
#include "platform/paths.h"
#include "shell/game_shell.h"

namespace {

using platform::SdlFiltering;
using platform::SdlScaling;

constexpr int MaxWindowScale = 16;

// These tables serve both reading and writing, so each value should have one name: with two,
// nameOf would write whichever sorts first.
const std::map<std::string, bool> DisplayModes{{"window", false}, {"fullscreen", true}};
const std::map<std::string, SdlScaling> Scalings{{"fit", SdlScaling::AspectFit},
                                                 {"integer", SdlScaling::Integer}};
const std::map<std::string, SdlFiltering> Filterings{{"nearest", SdlFiltering::Nearest},
                                                     {"linear", SdlFiltering::Linear}};
const std::map<std::string, int> Renderers{{"software", SoftwareRenderer},
                                           {"opengl", OpenGlRenderer}};
const std::map<std::string, bool> YesNo{{"yes", true}, {"no", false}};

// A value without an entry gives an empty name, which pick would refuse at the next read, so a new
// value needs its entry in the table.
template <typename T>
std::string nameOf(const std::map<std::string, T>& names, T value) {
  for (const auto& [name, named] : names)
    if (named == value) return name;
  return {};
}

// Names come in the map's sorted order, whatever the order of the table: DisplayModes gives
// "fullscreen or window".
template <typename T>
std::string choices(const std::map<std::string, T>& names) {
  std::string text;
  for (const auto& [name, named] : names) text += (text.empty() ? "" : " or ") + name;
  return text;
}

// The limit of three digits keeps std::stoi from overflowing, and the digit check keeps it from
// throwing. Signs, spaces and fractions are refused, while leading zeros pass: "007" is 7.
std::optional<int> wholeNumber(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int value = std::stoi(text);
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The state of one parse, passed through the parser's untyped user pointer. It borrows the file
// name and the warning list, so both must outlive the parse.
struct Reading {
  PlayerSettings settings;
  const std::string* fileName;
  std::vector<std::string>* warnings;

  void warn(const std::string& section, const std::string& key, const std::string& what) {
    warnings->push_back(*fileName + ": [" + section + "] " + key + ": " + what);
  }

  // Names match exactly, including case: "Fit" is refused with a warning and the field is left
  // untouched.
  template <typename T>
  void pick(std::optional<T>& field, const std::map<std::string, T>& names,
            const std::string& section, const std::string& key, const std::string& value) {
    auto found = names.find(value);
    if (found != names.end())
      field = found->second;
    else
      warn(section, key,
           "'" + value + "' is not one of " + choices(names) + "; the default is used");
  }

  // The field is assigned even on failure, so volume=50 followed by volume=loud leaves the volume
  // unset.
  void number(std::optional<int>& field, const std::string& section, const std::string& key,
              const std::string& value, int low, int high) {
    field = wholeNumber(value, low, high);
    if (!field)
      warn(section, key,
           "'" + value + "' is not a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + "; the default is used");
  }

  // A key counts only in its own section: volume under [display] is unknown. Unknown keys just
  // warn, so the rest of the file still applies.
  void take(const std::string& section, const std::string& key, const std::string& value) {
    if (section == "display" && key == "mode")
      pick(settings.fullScreen, DisplayModes, section, key, value);
    else if (section == "display" && key == "window_scale")
      number(settings.windowScale, section, key, value, 0, MaxWindowScale);
    else if (section == "display" && key == "scaling")
      pick(settings.scaling, Scalings, section, key, value);
    else if (section == "display" && key == "filtering")
      pick(settings.filtering, Filterings, section, key, value);
    else if (section == "display" && key == "renderer")
      pick(settings.rendererMode, Renderers, section, key, value);
    else if (section == "sound" && key == "background_mute")
      pick(settings.muteInBackground, YesNo, section, key, value);
    else if (section == "sound" && key == "volume")
      number(settings.volume, section, key, value, 0, 100);
    else
      warn(section, key, "unknown setting; it is ignored");
  }

  // Static, because the C parser takes a plain function pointer. It returns 1 even for a refused
  // value: 0 would make the parser report the line as an error, and parseSettings would then drop
  // every setting.
  static int handle(void* self, const char* section, const char* key, const char* value) {
    static_cast<Reading*>(self)->take(section, key, value);
    return 1;
  }
};

}  // namespace

// Empty when there is no configuration directory; readSettingsFile then returns the defaults
// without a warning, and writeSettingsFile fails with a reason.
std::string settingsFilePath() {
  const std::string home = platform::configHome();
  return home.empty() ? std::string() : home + "/panoplay/settings.ini";
}

PlayerSettings parseSettings(const std::string& text, const std::string& fileName,
                             std::vector<std::string>& warnings) {
  // Warnings are gathered here first, so that a damaged file yields one message and none about
  // settings that are thrown away with it.
  std::vector<std::string> found;
  Reading reading{{}, &fileName, &found};
  const int damagedLine = ini_parse_string(text.c_str(), &Reading::handle, &reading);
  if (damagedLine != 0) {
    warnings.push_back(fileName + ":" + std::to_string(damagedLine) +
                       ": not a setting line; the file is damaged and the default settings "
                       "are used");
    return {};
  }
  warnings.insert(warnings.end(), found.begin(), found.end());
  return reading.settings;
}

// A missing file is normal and gives unset settings silently; one that exists but cannot be read
// adds a warning.
PlayerSettings readSettingsFile(const std::string& path, std::vector<std::string>& warnings) {
  if (path.empty() || !platform::fileExists(path)) return {};
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  // An empty file passes this check, since inserting nothing sets the fail bit on text and not on
  // file; it then parses to no settings.
  if (!file || file.bad()) {
    warnings.push_back(path + ": cannot be read; the default settings are used");
    return {};
  }
  return parseSettings(text.str(), path, warnings);
}

// Unset fields are left out, so their defaults go on applying at the next read. Each key has to
// follow the header of the section that take expects it in.
std::string formatSettings(const PlayerSettings& settings) {
  std::ostringstream text;
  text << "; panoplay's settings: written by panoplay when you change them while playing.\n"
          "; The command line overrides them for one run.\n";
  text << "[display]\n";
  if (settings.fullScreen) text << "mode=" << nameOf(DisplayModes, *settings.fullScreen) << "\n";
  if (settings.windowScale) text << "window_scale=" << *settings.windowScale << "\n";
  if (settings.scaling) text << "scaling=" << nameOf(Scalings, *settings.scaling) << "\n";
  if (settings.filtering) text << "filtering=" << nameOf(Filterings, *settings.filtering) << "\n";
  if (settings.rendererMode)
    text << "renderer=" << nameOf(Renderers, *settings.rendererMode) << "\n";
  text << "[sound]\n";
  if (settings.muteInBackground)
    text << "background_mute=" << nameOf(YesNo, *settings.muteInBackground) << "\n";
  if (settings.volume) text << "volume=" << *settings.volume << "\n";
  return text.str();
}

// The text is built from the settings alone, so comments and unknown keys added to the file by
// hand are not carried over.
bool writeSettingsFile(const std::string& path, const PlayerSettings& settings,
                       std::string& error) {
  if (path.empty()) {
    error = "neither XDG_CONFIG_HOME nor HOME is set";
    return false;
  }
  return platform::writeFileAtomically(path, formatSettings(settings), error);
}

// Presence decides, not the value: a muteInBackground of false in over replaces true in base. A
// new setting needs a line here as well as in take and formatSettings, or it would be lost in the
// merge.
PlayerSettings overrideSettings(PlayerSettings base, const PlayerSettings& over) {
  if (over.fullScreen) base.fullScreen = over.fullScreen;
  if (over.windowScale) base.windowScale = over.windowScale;
  if (over.scaling) base.scaling = over.scaling;
  if (over.filtering) base.filtering = over.filtering;
  if (over.rendererMode) base.rendererMode = over.rendererMode;
  if (over.muteInBackground) base.muteInBackground = over.muteInBackground;
  if (over.volume) base.volume = over.volume;
  return base;
}

// Unset fields keep what sdl already holds, which makes those values the defaults. fullScreen and
// rendererMode are not passed on here.
void applySettings(const PlayerSettings& settings, platform::SdlSettings& sdl) {
  if (settings.windowScale) sdl.windowScale = *settings.windowScale;
  if (settings.scaling) sdl.scaling = *settings.scaling;
  if (settings.filtering) sdl.filtering = *settings.filtering;
  if (settings.muteInBackground) sdl.muteInBackground = *settings.muteInBackground;
  if (settings.volume) sdl.volume = *settings.volume;
}
