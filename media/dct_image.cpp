#include "media/dct_image.h"

#include <cstdio>
#include <memory>
#include <new>

#include "media/colour_planes.h"
#include "media/dct_payload.h"
#include "media/dct_quant.h"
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

// Decodes one 8 x 8 pixel block (luma, first chroma, second chroma) into the planes.
bool DecodePixelBlock(DctBlockReader& reader, const QuantSteps& tables, ColourPlanes& planes,
                      int x) {
  alignas(32) int32_t blocks[3][64];
  for (int component = 0; component < 3; ++component) {
    bool dcOnly;
    if (!reader.DecodeComponent(component == 0 ? tables.luma : tables.chroma, blocks[component],
                                dcOnly))
      return false;
    if (dcOnly) {
      InverseTransformDcOnly(blocks[component]);
    } else {
      InverseTransform(blocks[component]);
    }
  }
  planes.StoreBlock(x, blocks[0], blocks[1], blocks[2]);
  return true;
}

}  // namespace

DctStatus DecodeDctImage(uint16_t* pixels, const uint8_t* payload, size_t payloadLength,
                         int32_t quality, DctLayout layout, int pixelBits,
                         const MessageBoxCallback& messageBox) {
  const PixelFormat format = PixelFormatForBits(pixelBits);
  const QuantSteps tables = MakeScaledQuantTables(quality);
  DctPayload streams;
  if (!ParseDctPayload(payload, payloadLength, streams)) return DctStatus::Damaged;
  if (streams.symbolCount > kSymbolCapacity) {
    ShowCapacityMessage(layout, format, streams.symbolCount, messageBox);
    return DctStatus::CapacityExceeded;
  }

  // The symbol buffer holds the declared count; a stream that decodes to more is damaged.
  std::unique_ptr<uint8_t[]> symbols(new (std::nothrow) uint8_t[streams.symbolCount + 1]);
  if (!symbols) return DctStatus::Damaged;
  HuffmanDecoder huffman;
  const HuffmanDecoder::Result expanded =
      huffman.Expand(streams.huffman, streams.huffmanLength, symbols.get(), streams.symbolCount);

  const int width = LayoutWidth(layout);
  const int strips = LayoutHeight(layout) / 8;
  DctBlockReader reader(symbols.get(), expanded.count, streams);
  ColourPlanes planes(width);
  planes.ClearCarry();
  for (int strip = 0; strip < strips; ++strip) {
    int columns = 0;
    while (columns < width && DecodePixelBlock(reader, tables, planes, columns)) columns += 8;
    planes.Pack(pixels + static_cast<size_t>(strip) * 8 * width, columns, format);
    if (columns < width) return DctStatus::Damaged;
  }
  return expanded.complete ? DctStatus::Complete : DctStatus::Damaged;
}

}  // namespace media
