#pragma once
// Writes Huffman blocks that HuffmanDecoder expands: a count header chosen from the
// symbols' frequencies, then the codes of the tree that the decoder builds from it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {

// Codes `count` symbol bytes and the end-of-stream symbol into a Huffman block.
std::vector<uint8_t> EncodeHuffmanBlock(const uint8_t* symbols, size_t count);

}  // namespace media
