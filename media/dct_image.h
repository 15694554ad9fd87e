#pragma once
// Whole-image decoding of a DctPayload into a scene buffer: the cube tile buffer
// (256 x 6144 pixels, 768 strips of 8 rows) or the flat picture (640 x 480, 60 strips).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace media {

enum class DctLayout { Cube, Picture };

constexpr int kCubeWidth = 256, kCubeHeight = 6144;
constexpr int kPictureWidth = 640, kPictureHeight = 480;
// The most symbol bytes a whole image may declare.
constexpr uint32_t kSymbolCapacity = 5000000;

inline int LayoutWidth(DctLayout layout) {
  return layout == DctLayout::Cube ? kCubeWidth : kPictureWidth;
}
inline int LayoutHeight(DctLayout layout) {
  return layout == DctLayout::Cube ? kCubeHeight : kPictureHeight;
}
// The number of 8 x 8 blocks of the whole picture.
inline int LayoutBlocks(DctLayout layout) {
  return LayoutWidth(layout) / 8 * (LayoutHeight(layout) / 8);
}

// Shows a message to the user in a box with one OK button (the platform's message box).
using MessageBoxCallback = std::function<void(const std::string& text, const std::string& caption)>;

enum class DctStatus {
  Complete,          // every strip decoded
  CapacityExceeded,  // the payload declared more symbols than allowed; pixels unchanged
  Damaged,           // decoding stopped at an inconsistency; what came before it is kept
};

// Decodes a whole image into `pixels` (LayoutWidth x LayoutHeight Pixel16, row after row),
// 5-5-5 when pixelBits is 15, 5-6-5 otherwise. A declared symbol count above
// kSymbolCapacity shows the capacity message through `messageBox` (may be empty) and
// leaves the pixels as they were. On damaged data every 8 x 8 block decoded before the
// first inconsistency is written; the rest of the picture keeps its previous content.
// decodedBlocks, when given, receives the number of 8 x 8 blocks written (of
// LayoutBlocks(layout)).
DctStatus DecodeDctImage(uint16_t* pixels, const uint8_t* payload, size_t payloadLength,
                         int32_t quality, DctLayout layout, int pixelBits,
                         const MessageBoxCallback& messageBox, int* decodedBlocks = nullptr);

}  // namespace media
