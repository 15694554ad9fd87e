// Linked into every test program: a test that aborts or crashes where no sanitizer reports
// it prints its stack before it dies, so that a failure seen once on a busy machine can be
// read from the test's output.
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace {

void writeText(const char* text) {
  const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

void reportAndDie(int signal) {
  writeText("\n*** the test process got signal ");
  writeText(strsignal(signal));
  writeText("; its stack:\n");
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
  // Dies of the same signal, so that the test runner reports what happened.
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Only where nothing else handles the signal: a sanitizer's own report is better.
void reportWhereUnhandled(int signal) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = reportAndDie;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(signal, &action, nullptr);
}

const bool installed = [] {
  // The first call loads what backtrace needs, which must not happen inside the handler.
  void* frame;
  backtrace(&frame, 1);
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) reportWhereUnhandled(signal);
  return true;
}();

}  // namespace
