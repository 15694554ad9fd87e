// LeakSanitizer's options for the OpenGL tests: no leak check. Mesa's drivers allocate in
// code that SDL unloads (with libEGL) before the check runs, so their allocations can be
// neither named nor suppressed; AddressSanitizer's other checks stay on.
extern "C" const char* __lsan_default_options() {
  return "detect_leaks=0";
}
