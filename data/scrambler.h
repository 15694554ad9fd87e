#pragma once
// The word scrambler of package names and data (and of the game shell's saved state).
// A payload of n bytes is taken as n / 2 little-endian 16-bit words; payloads shorter
// than 4 bytes are left as they are and the last byte of an odd-length payload is never
// changed. With K the format's constant and all arithmetic modulo 2^16:
//   s0 = not p0,  s1 = not ((p0 + K) xor p1),  si = not (p(i-1) xor pi) for i >= 2.

#include <cstdint>

// Fixed by the package format (every writer and reader of package data uses it).
constexpr uint16_t ScramblerKey = 0x1F3D;

// Scrambles / unscrambles `size` bytes in place.
void scrambleWords(void* data, uint32_t size);
void unscrambleWords(void* data, uint32_t size);
