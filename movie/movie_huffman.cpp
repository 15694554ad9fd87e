#include "movie/movie_huffman.h"

#include <array>

#include "media/huffman_decoder.h"
#include "media/huffman_encoder.h"

namespace movie {

namespace {

size_t RoundUpTo4(size_t n) {
  return (n + 3) & ~size_t{3};
}

// Reverses the byte order of every whole 32-bit word of `bytes` from `start` on, padding
// the bytes to a whole word first: the words' bits, most significant first, become the
// bytes' bits in reading order, as the shared decoder reads them.
void SwapWords(std::vector<uint8_t>& bytes, size_t start) {
  bytes.resize(start + RoundUpTo4(bytes.size() - start));
  for (size_t i = start; i + 4 <= bytes.size(); i += 4) {
    std::swap(bytes[i], bytes[i + 3]);
    std::swap(bytes[i + 1], bytes[i + 2]);
  }
}

}  // namespace

long ExpandMovieHuffman(const uint8_t* block, size_t length, uint8_t* destination,
                        size_t capacity) {
  std::array<uint8_t, 256> counts;
  const size_t header = media::ReadHuffmanCounts(block, length, counts);
  if (header == 0) return -1;
  const size_t codeStart = RoundUpTo4(header);
  // The shared decoder wants the code bits right after the header, bytes in reading order.
  std::vector<uint8_t> reordered(block, block + header);
  if (codeStart < length) {
    const size_t words = (length - codeStart) / 4 * 4;
    reordered.insert(reordered.end(), block + codeStart, block + codeStart + words);
  }
  SwapWords(reordered, header);
  media::HuffmanDecoder decoder;
  return static_cast<long>(
      decoder.Expand(reordered.data(), reordered.size(), destination, capacity).count);
}

std::vector<uint8_t> EncodeMovieHuffman(const uint8_t* symbols, size_t count) {
  std::vector<uint8_t> block = media::EncodeHuffmanBlock(symbols, count);
  std::array<uint8_t, 256> counts;
  const size_t header = media::ReadHuffmanCounts(block.data(), block.size(), counts);
  std::vector<uint8_t> codes(block.begin() + static_cast<long>(header), block.end());
  block.resize(RoundUpTo4(header), 0);
  const size_t codeStart = block.size();
  block.insert(block.end(), codes.begin(), codes.end());
  SwapWords(block, codeStart);
  return block;
}

}  // namespace movie
