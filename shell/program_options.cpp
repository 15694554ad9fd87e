/*
 * Describes the command line to CLI11, parses it and fills a ProgramOptions. Options bound to a
 * field write there during the parse, while the renderer and the display go through locals first.
 * Afterwards the count of each player setting decides whether it is copied into `chosen`, the set
 * that overrides the player's settings file. Those counts mean something only once app.parse has
 * returned.
 */
#include "shell/program_options.h"

#include <CLI/CLI.hpp>
#include <map>

#include "shell/game_shell.h"

// Gives none when the program should go on, or the exit code with which it should end at once:
// after the help, the version or a mistake on the command line. In those cases `chosen` has not
// been filled.
std::optional<int> parseProgramOptions(int argc, char** argv, ProgramOptions& options) {
  CLI::App app{
      "panoplay: plays point-and-click adventure games built from panoramic scenes.\n"
      "Without DIRECTORY the levels of the level file (*.wbm) of the current\n"
      "directory are played; with it, DIRECTORY's script.lst runs once."};
  app.set_version_flag("--version", std::string("panoplay ") + PANOPLAY_VERSION);
  app.add_option("DIRECTORY", options.directory, "run this directory's script.lst once");

  app.add_flag("--windowed", options.windowed,
               "start windowed at developer level 1 with the overlay shown");
  const std::map<std::string, int> renderers{{"software", SoftwareRenderer},
                                             {"opengl", OpenGlRenderer}};
  // The starting value only gives the variable something to hold; it reaches the options only if
  // --renderer was given.
  int renderer = SoftwareRenderer;
  CLI::Option* rendererOption =
      app.add_option("--renderer", renderer, "display back-end, overriding MODE in game.ini")
          ->transform(CLI::CheckedTransformer(renderers, CLI::ignore_case))
          ->option_text("software|opengl");

  CLI::Option* headless =
      app.add_flag("--headless", options.headless,
                   "run without a window system or sound device, on a virtual clock");
  // Giving --frames without --headless is a parse error, not an option silently ignored.
  app.add_option("--frames", options.frames, "headless: quit after N presented frames")
      ->needs(headless)
      ->check(CLI::Validator(
          [](std::string& text) {
            // The check works on the raw text, and an empty answer means accepted. "10" and "007"
            // pass; "0", "000", "-5" and "1.5" are refused, because they have no digit other than
            // 0 or hold something besides digits.
            const bool whole =
                !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            return whole && text.find_first_not_of('0') != std::string::npos
                       ? std::string()
                       : "'" + text + "' is not a whole number of frames of 1 or more";
          },
          "N >= 1"))
      ->option_text("N");
  app.add_option("--replay", options.replayFile,
                 "headless: recorded input, one event a line (FRAME EVENT ARGUMENTS)")
      ->needs(headless)
      ->check(CLI::ExistingFile)
      ->option_text("FILE");

  app.add_flag("--log", options.log, "copy every engine log message to stderr as 'log MESSAGE'");
  app.add_flag("--dump-vars", options.dumpVars,
               "before each script is unloaded, print 'var NAME VALUE' for every variable");
  app.add_flag("--frame-stats", options.frameStats,
               "at exit, print the number of frames presented and the frames a second");
  app.add_option("--dump-frames", options.dumpFramesDirectory,
                 "write every frame the engine presents (not a movie's own pictures) as "
                 "DIR/frame_NNNNNN.png")
      ->option_text("DIR");

  const std::map<std::string, platform::SdlScaling> scalings{
      {"fit", platform::SdlScaling::AspectFit}, {"integer", platform::SdlScaling::Integer}};
  CLI::Option* scalingOption =
      app.add_option("--scaling", options.sdl.scaling,
                     "how the 640 x 480 picture fills the window (default fit)")
          ->transform(CLI::CheckedTransformer(scalings, CLI::ignore_case))
          ->option_text("fit|integer");
  const std::map<std::string, platform::SdlFiltering> filterings{
      {"nearest", platform::SdlFiltering::Nearest}, {"linear", platform::SdlFiltering::Linear}};
  CLI::Option* filteringOption =
      app.add_option("--filtering", options.sdl.filtering,
                     "how the picture is smoothed when scaled (default linear)")
          ->transform(CLI::CheckedTransformer(filterings, CLI::ignore_case))
          ->option_text("nearest|linear");
  CLI::Option* windowScaleOption =
      app.add_option("--window-scale", options.sdl.windowScale,
                     "window size as a multiple of 640 x 480 (default: the largest that fits)")
          ->check(CLI::Range(0, 16))
          ->option_text("N");
  // The words map to "in a window", the opposite sense of the fullScreen setting, so the value is
  // inverted when it is copied into `chosen`.
  const std::map<std::string, bool> displays{{"window", true}, {"fullscreen", false}};
  bool inWindow = false;
  CLI::Option* displayOption =
      app.add_option("--display", inWindow,
                     "show the game in a window or full screen, whatever the mode asks "
                     "(Alt+Enter switches too)")
          ->transform(CLI::CheckedTransformer(displays, CLI::ignore_case))
          ->option_text("window|fullscreen");
  // The flag can only turn the muting off. Its count, tested below, tells a player's choice from
  // the default.
  CLI::Option* muteOption = app.add_flag_callback(
      "--no-background-mute", [&options] { options.sdl.muteInBackground = false; },
      "keep the sound on while the window is in the background");
  CLI::Option* volumeOption =
      app.add_option("--volume", options.sdl.volume,
                     "the player's volume, 0 to 100, over the game's own volumes (default 100)")
          ->check(CLI::Range(0, 100))
          ->option_text("N");
  // Each --cd takes exactly one image. Otherwise a list option would go on taking words, and in
  // "--cd a.iso game" the directory would be read as a second image.
  app.add_option("--cd", options.discImages,
                 "a disc image (ISO 9660, or BIN/CUE by its .cue file) that acts as a CD-ROM "
                 "drive; give it again for more discs, in drive order")
      ->option_text("IMAGE")
      ->allow_extra_args(false)
      ->check(CLI::ExistingFile);

  // Help and version requests arrive as exceptions derived from ParseError, so their handlers must
  // come before the general one. For them, app.exit prints the text and returns 0.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Called for the message it prints; its own code is dropped, so that every command-line
    // mistake ends with 2.
    app.exit(e);
    return 2;
  }
  // Without the count, the starting value of `renderer` would look like a choice of software and
  // override game.ini.
  if (rendererOption->count() > 0) options.rendererMode = renderer;
  if (displayOption->count() > 0) options.inWindow = inWindow;
  PlayerSettings& chosen = options.chosen;
  if (options.rendererMode) chosen.rendererMode = options.rendererMode;
  if (options.inWindow) chosen.fullScreen = !*options.inWindow;
  // options.sdl holds a value whether or not the option was given, so only the count shows a
  // choice. If the settings file says integer and --scaling is absent, chosen.scaling stays empty
  // and integer is kept.
  if (windowScaleOption->count() > 0) chosen.windowScale = options.sdl.windowScale;
  if (scalingOption->count() > 0) chosen.scaling = options.sdl.scaling;
  if (filteringOption->count() > 0) chosen.filtering = options.sdl.filtering;
  if (muteOption->count() > 0) chosen.muteInBackground = options.sdl.muteInBackground;
  if (volumeOption->count() > 0) chosen.volume = options.sdl.volume;
  return std::nullopt;
}
