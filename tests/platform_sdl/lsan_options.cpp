// LeakSanitizer reads its options from here before main: leaks inside system libraries
// that SDL loads (video or audio) are kept out by the suppression file beside this one.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" PANOPLAY_SOURCE_DIR "/tests/platform_sdl/lsan.supp";
}
