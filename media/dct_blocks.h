#pragma once
// The frames of animation blocks: a DctPayload of separate 8 x 8 squares, each painted in
// place into a scene buffer. Unlike the whole-image coding, coefficients are kept in bytes
// (a coded value keeps only its low 8 bits, as a signed number), the colour transform is a
// simpler one and the error diffusion runs serpentine inside each square:
//   blue  = Y + 2u
//   green = Y - trunc(u / 3) - trunc(8v / 10)
//   red   = Y + trunc(16v / 10)        (Y = luma + 128, u and v the two chroma samples)

#include <cstddef>
#include <cstdint>

#include "media/dct_payload.h"
#include "media/dct_quant.h"

namespace media {

enum class DctBlocksStatus {
  Complete,  // every square decoded
  Damaged,   // decoding stopped at an inconsistency; the squares before it are painted
};

// Decodes the `count` squares of `payload` (payloadLength bytes) at `quality` into `image`
// (imagePixels Pixel16 with rows of `pitch` pixels): square i goes to the 8 x 8 pixels whose
// top-left one is image[positions[i]]. 5-6-5 when pixelBits is 16, 5-5-5 otherwise. A square
// that does not lie wholly inside the image is decoded but not painted.
DctBlocksStatus DecodeDctBlocks(uint16_t* image, size_t imagePixels, const uint32_t* positions,
                                int count, int pitch, const uint8_t* payload, size_t payloadLength,
                                int32_t quality, int pixelBits);

// Decodes payload after payload as DecodeDctBlocks does, keeping what the next one can
// use again: the Huffman tree and lookup (rebuilt when a payload's counts differ from the
// last one's) and the steps of the last quality.
class DctBlocksDecoder {
 public:
  // As DecodeDctBlocks, on a payload followed by kDctPayloadPadding readable bytes.
  DctBlocksStatus DecodePadded(uint16_t* image, size_t imagePixels, const uint32_t* positions,
                               int count, int pitch, const uint8_t* payload, size_t payloadLength,
                               int32_t quality, int pixelBits);

 private:
  const QuantSteps& StepsFor(int32_t quality);

  HuffmanDecoder huffman_;
  bool haveSteps_ = false;
  int32_t stepsQuality_ = 0;
  QuantSteps steps_;
};

}  // namespace media
