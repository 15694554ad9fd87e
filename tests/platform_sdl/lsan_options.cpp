// LeakSanitizer reads its options from here before main: leaks inside system libraries
// that SDL loads (video or audio) are kept out by the suppression file beside this one.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" PANOPLAY_SOURCE_DIR "/tests/platform_sdl/lsan.supp";
}

// The sanitizer does not follow the blocks of thread-local storage that libraries loaded at
// run time (Mesa's driver) get from glibc. Its own record of them went wrong now and then on
// a busy machine, and the leak check at exit then crashed reading it. The blocks are heap
// memory that the thread's own storage points to, so the check still finds what they hold.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
