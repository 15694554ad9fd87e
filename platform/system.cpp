/*
 * Keeps 32-bit values in a mutex-guarded map shared by the whole process and hands accepted web
 * addresses to xdg-open. Keys and names are lowered for both reading and writing, which makes the
 * lookup blind to case.
 */
#include "platform/system.h"

#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

extern char** environ;

namespace platform {
namespace {

// Lowers ASCII letters only, so the result does not depend on the locale and keeps the input's
// length, which lets isWebAddress use one offset for both strings.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The process-wide store standing in for the system's per-user settings.
struct RegistryStore {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, uint32_t> values;
};

RegistryStore& registryStore() {
  static RegistryStore store;
  return store;
}

}  // namespace

bool readRegistryValue(std::string_view key, std::string_view name, uint32_t& value) {
  RegistryStore& store = registryStore();
  std::lock_guard lock(store.mutex);
  auto found = store.values.find({lowered(key), lowered(name)});
  if (found == store.values.end()) return false;
  value = found->second;
  return true;
}

void writeRegistryValue(std::string_view key, std::string_view name, uint32_t value) {
  RegistryStore& store = registryStore();
  std::lock_guard lock(store.mutex);
  store.values[{lowered(key), lowered(name)}] = value;
}

bool isWebAddress(std::string_view address) {
  std::string lower = lowered(address);
  size_t hostStart;
  if (lower.rfind("http://", 0) == 0)
    hostStart = 7;
  else if (lower.rfind("https://", 0) == 0)
    hostStart = 8;
  else
    return false;
  if (hostStart >= address.size() || address[hostStart] == '/') return false;
  // Unsigned, so that bytes of 0x80 and up count as large values; they are refused along with
  // blanks, control characters and DEL.
  for (unsigned char c : address)
    if (c <= ' ' || c >= 0x7F) return false;
  return true;
}

bool openWebAddress(std::string_view address) {
  if (!isWebAddress(address)) return false;
  std::string program = "xdg-open", argument(address);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child;
  if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // The browser may outlive the call; reap the launcher whenever it ends.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
  return true;
}

}  // namespace platform
