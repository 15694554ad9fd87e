// Prints a line "NAME picked COPY wanted COPY" for each kind of machine copies: the copy of a
// function marked MEDIA_MACHINE_COPIES ("vector": avx512, avx2 or baseline) or
// MEDIA_BIT_MACHINE_COPIES ("bit": bmi2 or baseline) that the program loader picked, and the
// one this processor calls for. The picked copy is found by the symbol around an address
// inside it, read with nm from this program's own file; the tests build this program with each
// compiler the project builds with.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "media/machine_copies.h"

namespace {

// The address this function returns to: one inside its caller. Also the known place that
// gives where the program was loaded.
extern "C" __attribute__((noinline)) const void* ReturnAddress() {
  return __builtin_extract_return_addr(__builtin_return_address(0));
}

// Addresses inside the copies that run. The work after the call keeps it from becoming a
// jump, which would return into their caller.
extern "C" MEDIA_MACHINE_COPIES const void* InVectorCopy() {
  const void* inside = ReturnAddress();
  asm volatile("" ::: "memory");
  return inside;
}
extern "C" MEDIA_BIT_MACHINE_COPIES const void* InBitCopy() {
  const void* inside = ReturnAddress();
  asm volatile("" ::: "memory");
  return inside;
}

// The copy a symbol's name is for (GCC and clang name copies after their target).
const char* CopyOfSymbol(const std::string& name) {
  if (name.find("avx512") != std::string::npos || name.find("x86_64_v4") != std::string::npos ||
      name.find("x86-64-v4") != std::string::npos)
    return "avx512";
  if (name.find("avx2") != std::string::npos) return "avx2";
  if (name.find("bmi2") != std::string::npos) return "bmi2";
  if (name.find("default") != std::string::npos) return "baseline";
  return "unknown";
}

struct Symbol {
  uint64_t at;
  std::string name;
};

// This program's defined symbols, at their addresses in its file.
std::vector<Symbol> Symbols() {
  std::vector<Symbol> symbols;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  FILE* nm = popen(("nm --defined-only '" + program + "'").c_str(), "r");
  if (!nm) return symbols;
  char line[512];
  while (std::fgets(line, sizeof line, nm)) {
    unsigned long long at;
    char kind;
    char name[400];
    if (std::sscanf(line, "%llx %c %399s", &at, &kind, name) == 3) symbols.push_back({at, name});
  }
  pclose(nm);
  return symbols;
}

// The copy of `function` whose code holds `address`.
const char* PickedCopy(const std::vector<Symbol>& symbols, const std::string& function,
                       const void* address) {
  uint64_t knownInFile = 0;
  for (const Symbol& symbol : symbols)
    if (symbol.name == "ReturnAddress") knownInFile = symbol.at;
  const uint64_t inFile = reinterpret_cast<uintptr_t>(address) -
                          (reinterpret_cast<uintptr_t>(&ReturnAddress) - knownInFile);
  const Symbol* around = nullptr;
  for (const Symbol& symbol : symbols) {
    const bool isCopy = symbol.name.rfind(function + ".", 0) == 0 &&
                        symbol.name.find("resolver") == std::string::npos;
    if (isCopy && symbol.at <= inFile && (!around || symbol.at > around->at)) around = &symbol;
  }
  return around ? CopyOfSymbol(around->name) : "unknown";
}

// What the loader should pick: the AVX-512 copy needs the x86-64-v4 set.
const char* WantedVectorCopy() {
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vl"))
    return "avx512";
  return __builtin_cpu_supports("avx2") ? "avx2" : "baseline";
}

const char* WantedBitCopy() {
  return __builtin_cpu_supports("bmi2") ? "bmi2" : "baseline";
}

}  // namespace

int main() {
  __builtin_cpu_init();
  const std::vector<Symbol> symbols = Symbols();
  std::printf("vector picked %s wanted %s\n", PickedCopy(symbols, "InVectorCopy", InVectorCopy()),
              WantedVectorCopy());
  std::printf("bit picked %s wanted %s\n", PickedCopy(symbols, "InBitCopy", InBitCopy()),
              WantedBitCopy());
  return 0;
}
