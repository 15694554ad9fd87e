#pragma once
// The player's own settings, kept between runs in $XDG_CONFIG_HOME/panoplay/settings.ini
// (~/.config when unset). A setting the file does not give is not chosen: the game's
// choice (game.ini) or the program's default applies. The command line overrides the file
// for one run; the file is written back (atomically) only when the player changes
// something while playing, such as Alt+Enter, as soon as it is changed.
//
//   [display]
//   mode = window | fullscreen
//   window_scale = 0..16          (0: the largest that fits the desktop)
//   scaling = fit | integer
//   filtering = nearest | linear
//   renderer = software | opengl
//   [sound]
//   background_mute = yes | no
//   volume = 0..100               (applied in the mixer, on top of the game's volumes)

#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"

struct PlayerSettings {
  std::optional<bool> fullScreen;
  std::optional<int> windowScale;
  std::optional<platform::SdlScaling> scaling;
  std::optional<platform::SdlFiltering> filtering;
  std::optional<int> rendererMode;  // SoftwareRenderer or OpenGlRenderer
  std::optional<bool> muteInBackground;
  std::optional<int> volume;

  bool operator==(const PlayerSettings&) const = default;
};

// $XDG_CONFIG_HOME/panoplay/settings.ini; empty when the user's folders are unknown.
std::string settingsFilePath();

// The settings of `text`, read as the file `fileName` (for messages). A line that is not
// a setting makes the whole text count as damaged: a warning, and nothing chosen. A value
// out of its range, or an unknown key, gives a warning and leaves only that one unchosen.
PlayerSettings parseSettings(const std::string& text, const std::string& fileName,
                             std::vector<std::string>& warnings);
// The settings file at `path`: nothing chosen, without a warning, when it does not exist;
// nothing chosen, with a warning, when it cannot be read or is damaged.
PlayerSettings readSettingsFile(const std::string& path, std::vector<std::string>& warnings);
// The text of a settings file giving the chosen settings.
std::string formatSettings(const PlayerSettings& settings);
// Writes the file atomically; false with the reason in `error`.
bool writeSettingsFile(const std::string& path, const PlayerSettings& settings, std::string& error);

// `base` with every setting that `over` chooses replaced by that choice.
PlayerSettings overrideSettings(PlayerSettings base, const PlayerSettings& over);
// Puts the chosen display and sound settings into the SDL platform's settings.
void applySettings(const PlayerSettings& settings, platform::SdlSettings& sdl);
