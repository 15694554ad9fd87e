#include "media/dct_image.h"

#include <algorithm>
#include <cstdio>

#include "media/colour_planes.h"
#include "media/dct_payload.h"
#include "media/dct_quant.h"
#include "media/dct_tables.h"
#include "media/huffman_decoder.h"
#include "media/inverse_transform.h"

namespace media {

namespace {

// The texts of the capacity message, one for each member of the decoder.
const char* CapacityMessage(DctLayout layout, PixelFormat format) {
  if (layout == DctLayout::Cube && format == PixelFormat::Rgb555)
    return "The module dct needs %d bytes to continue. Contact Tessaly to correct the "
           "problem...";
  return "The module dct.dll need %d bytes to continue. Contact Tessaly to correct the "
         "problem...";
}

void ShowCapacityMessage(DctLayout layout, PixelFormat format, uint32_t needed,
                         const MessageBoxCallback& messageBox) {
  if (!messageBox) return;
  char text[160];
  std::snprintf(text, sizeof text, CapacityMessage(layout, format), static_cast<int>(needed));
  messageBox(text, "Dct.dll");
}

// The steps in the order the coefficients are coded.
std::array<int32_t, 64> ByZigZag(const std::array<int32_t, 64>& steps) {
  std::array<int32_t, 64> ordered;
  for (int k = 0; k < 64; ++k) ordered[k] = steps[kZigZag[k]];
  return ordered;
}

}  // namespace

DctStatus DecodeDctImage(uint16_t* pixels, const uint8_t* payload, size_t payloadLength,
                         int32_t quality, DctLayout layout, int pixelBits,
                         const MessageBoxCallback& messageBox, int* decodedBlocks) {
  int unused = 0;
  int& written = decodedBlocks ? *decodedBlocks : unused;
  written = 0;
  const PixelFormat format = PixelFormatForBits(pixelBits);
  const QuantSteps tables = MakeScaledQuantTables(quality);
  DctPayload streams;
  if (!ParseDctPayload(payload, payloadLength, streams)) return DctStatus::Damaged;
  if (streams.symbolCount > kSymbolCapacity) {
    ShowCapacityMessage(layout, format, streams.symbolCount, messageBox);
    return DctStatus::CapacityExceeded;
  }

  // Symbols are decoded as the blocks need them; a block needing more than the declared
  // count is damaged.
  HuffmanDecoder huffman;
  HuffmanDecoder::SymbolReader symbols;
  if (!huffman.Begin(streams.huffman, streams.huffmanLength, symbols)) return DctStatus::Damaged;

  const int width = LayoutWidth(layout);
  const int strips = LayoutHeight(layout) / 8;
  DctBlockReader reader(symbols, streams.symbolCount, streams);
  ColourPlanes planes(width);
  planes.ClearCarry();
  // The blocks are decoded a few pixel blocks at a time and then transformed: by then the
  // decoder's stores of single coefficients have landed, and the transform's wide loads of
  // them need not wait for them.
  constexpr int kPixelBlocksAtOnce = 8;
  ComponentBlock blocks[3 * kPixelBlocksAtOnce] = {};
  const std::array<int32_t, 64> luma = ByZigZag(tables.luma), chroma = ByZigZag(tables.chroma);
  for (int i = 0; i < 3 * kPixelBlocksAtOnce; ++i) blocks[i].steps = i % 3 == 0 ? luma : chroma;
  for (int strip = 0; strip < strips; ++strip) {
    int columns = 0;
    bool intact = true;
    while (columns < width && intact) {
      const int wanted = std::min(kPixelBlocksAtOnce, (width - columns) / 8);
      const int complete = reader.DecodeComponents(3 * wanted, blocks) / 3;
      TransformPixelBlocks(blocks, complete, planes, columns);
      columns += 8 * complete;
      intact = complete == wanted;
    }
    planes.Pack(pixels + static_cast<size_t>(strip) * 8 * width, columns, format);
    written += columns / 8;
    if (!intact) return DctStatus::Damaged;
  }
  return DctStatus::Complete;
}

}  // namespace media
