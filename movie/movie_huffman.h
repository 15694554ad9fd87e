#pragma once
// The Huffman blocks of movies: the count header and tree of the warp images' blocks, with
// the code bits starting at the first multiple of 4 after the header and read from 32-bit
// little-endian words, most significant bit first.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace movie {

// Expands the block into at most `capacity` symbols; the number written, or -1 when the
// block ends inside its header.
long ExpandMovieHuffman(const uint8_t* block, size_t length, uint8_t* destination, size_t capacity);
// Codes the symbols and the end symbol into a movie Huffman block.
std::vector<uint8_t> EncodeMovieHuffman(const uint8_t* symbols, size_t count);

}  // namespace movie
