#pragma once
// A second, deliberately plain decoder of whole DCT images for differential tests: one bit
// at a time with a byte position and a mask, the Huffman tree walked bit by bit, every table
// recomputed from its formula. It trusts its input (tests give it well-formed payloads).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media_test {

// Decodes a whole-image payload into width x (8 x strips) pixels (5-5-5 when pixelBits is
// 15, else 5-6-5).
std::vector<uint16_t> ReferenceDecode(const std::vector<uint8_t>& payload, int32_t quality,
                                      int width, int strips, int pixelBits);

// Expands a Huffman block by walking the tree of media::BuildHuffmanTree bit by bit,
// stopping at the end-of-stream symbol or where the block ends.
std::vector<uint8_t> ReferenceExpand(const uint8_t* block, size_t length);

// Decodes the `count` 8 x 8 squares of an animation frame payload, each into 64 pixels
// (row after row; 5-6-5 when pixelBits is 16, else 5-5-5), with the frames' byte
// coefficients, colour model and serpentine error diffusion.
std::vector<std::vector<uint16_t>> ReferenceDecodeSquares(const std::vector<uint8_t>& payload,
                                                          int32_t quality, int count,
                                                          int pixelBits);

}  // namespace media_test
