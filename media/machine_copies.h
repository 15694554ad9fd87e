#pragma once
// Functions marked MEDIA_MACHINE_COPIES are compiled three times, for processors with
// AVX-512 (x86-64-v4: its 32 vector registers hold a whole block without spilling), for those
// with AVX2 and for all others, and the program loader picks the copy for the processor it
// runs on; all give the same results. A build with PANOPLAY_MEDIA_BASELINE has only the last
// copy, which is how the tests check that claim on any machine (tests/media/machine_copies_test
// checks the pick).
//
// MEDIA_BIT_MACHINE_COPIES does the same for processors with the BMI2 shifts, which shift by
// a variable count in one step, for the bit readers.

#if defined(PANOPLAY_MEDIA_BASELINE)
#define MEDIA_MACHINE_COPIES
#define MEDIA_BIT_MACHINE_COPIES
#elif defined(PANOPLAY_MEDIA_AVX2)
// Only the AVX2 copy, for the tests of that copy on machines that would pick another.
#define MEDIA_MACHINE_COPIES __attribute__((target("avx2")))
#define MEDIA_BIT_MACHINE_COPIES __attribute__((target("bmi2")))
#elif defined(__clang__)
// clang (14) tests an "arch=" copy with __builtin_cpu_is, which knows processor models but not
// the x86-64-v4 level: its test compares the processor's maker with 0, which is no maker at
// all, so the AVX-512 copy was not picked by the AVX-512 processors it is for. clang gets that
// copy for AVX512VL instead (which brings the 32 vector registers at 256 bits), picked by that
// feature; GCC takes no single AVX-512 feature as a copy of its own, and picks x86-64-v4 right.
#define MEDIA_MACHINE_COPIES __attribute__((target_clones("avx512vl", "avx2", "default")))
#define MEDIA_BIT_MACHINE_COPIES __attribute__((target_clones("bmi2", "default")))
#else
#define MEDIA_MACHINE_COPIES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#define MEDIA_BIT_MACHINE_COPIES __attribute__((target_clones("bmi2", "default")))
#endif
