#include "media/dct_image.h"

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

// Transforms one component block by the shortest way its reach allows.
void TransformComponent(int32_t* coefficients, int32_t* samples, uint8_t reach) {
  if (reach == 0) {
    InverseTransformDcOnly(coefficients, samples);
  } else {
    InverseTransform(coefficients, samples, reach);
  }
}

// Decodes one 8 x 8 pixel block (luma, first chroma, second chroma) into the planes.
// `coefficients` (three blocks) is all 0 before and after. All three are read before any is
// transformed, which gives the coefficient stores time to land before the transform's wide
// loads.
bool DecodePixelBlock(DctBlockReader& reader, const std::array<int32_t, 64>* const* steps,
                      int32_t (*coefficients)[64], ColourPlanes& planes, int x) {
  uint8_t reach[3];
  if (!reader.DecodeComponents(3, steps, coefficients, reach)) return false;
  alignas(32) int32_t samples[3][64];
  TransformComponent(coefficients[0], samples[0], reach[0]);
  // Chroma is mostly smooth: both blocks within their first four rows and columns share
  // one column pass, unless one of them is flat, which is cheaper on its own.
  constexpr uint8_t kHigh = kLowerRows | kRightColumns;
  if (reach[1] != 0 && reach[2] != 0 && ((reach[1] | reach[2]) & kHigh) == 0) {
    InverseTransformLowPair(coefficients[1], coefficients[2], samples[1], samples[2]);
  } else {
    TransformComponent(coefficients[1], samples[1], reach[1]);
    TransformComponent(coefficients[2], samples[2], reach[2]);
  }
  planes.StoreBlock(x, samples[0], samples[1], samples[2]);
  return true;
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
                         const MessageBoxCallback& messageBox) {
  const PixelFormat format = PixelFormatForBits(pixelBits);
  const QuantSteps tables = MakeScaledQuantTables(quality);
  const std::array<int32_t, 64> luma = ByZigZag(tables.luma), chroma = ByZigZag(tables.chroma);
  const std::array<int32_t, 64>* const steps[3] = {&luma, &chroma, &chroma};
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
  alignas(32) int32_t coefficients[3][64] = {};
  for (int strip = 0; strip < strips; ++strip) {
    int columns = 0;
    while (columns < width && DecodePixelBlock(reader, steps, coefficients, planes, columns))
      columns += 8;
    planes.Pack(pixels + static_cast<size_t>(strip) * 8 * width, columns, format);
    if (columns < width) return DctStatus::Damaged;
  }
  return DctStatus::Complete;
}

}  // namespace media
