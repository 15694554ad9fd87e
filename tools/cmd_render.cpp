// panotool render: one 640 x 480 frame of the software renderer for a view of a warp file.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <vector>

#include "data/stream.h"
#include "engine/zone_file.h"
#include "media/warp_file.h"
#include "render/pixel_convert.h"
#include "render/software/software_renderer.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/engine_pictures.h"
#include "tools/imageio/image_io.h"
#include "tools/warp_report.h"

namespace {

// Renders one view of a warp file off screen and stores the frame as a picture. Run parses the
// options and prepares the renderer, LoadScene decodes the warp straight into the renderer's scene
// buffers, and after the camera is set the scene is rendered. DrawZones, when asked for, paints
// over the finished frame, so it has to follow the rendering and precede the writing. The pixels
// then go to one of three writers, chosen by the extension of the output name.
constexpr int FrameWidth = 640, FrameHeight = 480;
constexpr float RadiansPerDegree = 3.1415927f / 180.0f;
constexpr Pixel16 ZoneColour = 0x00FF;  // the editor's colour of a zone the cursor is not in

int Fail(const std::string& message) {
  std::cerr << "panotool render: " << message << "\n";
  return 1;
}

// Loads the warp file's image into the renderer's scene buffers; false when the file holds
// neither a cube panorama nor a flat picture. report tells how much of the picture decoded.
bool LoadScene(Renderer& renderer, const std::string& path, media::WarpImageReport& report) {
  // The reader reports problems through a message box callback; here the text goes to stderr and
  // loading goes on without waiting for anybody.
  const media::MessageBoxCallback messageBox = [](const std::string& text,
                                                  const std::string& caption) {
    std::cerr << caption << ": " << text << "\n";
  };
  // The depth is asked of the renderer rather than assumed, because the decoded pixels must have
  // the format of the buffers they are written to.
  const int bits = renderer.GetPixelBits();
  FileStream stream(path);
  // The cube reader is tried first and the flat one only when it returns false. Each fills its own
  // buffer, and the scene mode set afterwards must match the buffer that was filled: 1 for the
  // cube tiles, 0 for the flat image.
  if (media::ReadCubeWarpImage(stream, renderer.GetCubeTileBuffer(), bits, messageBox, &report)) {
    renderer.SetSceneMode(1);
  } else if (media::ReadPictureWarpImage(stream, renderer.GetFlatImageBuffer(), bits, messageBox,
                                         &report)) {
    renderer.SetSceneMode(0);
  } else {
    return false;
  }
  // The pixels were written directly through the renderer's buffer pointers, so this call comes
  // after both the decoding and the choice of mode.
  renderer.InvalidateScene();
  return true;
}

// Draws the zone file's shapes over the frame with their numbers, as the zone editor shows
// them; an error message naming the file when it cannot be read.
std::string DrawZones(Renderer& renderer, const std::string& path) {
  FileStream stream(path);
  if (!stream.open(ModeRead)) return path + ": cannot be opened";
  std::vector<uint8_t> bytes(stream.size());
  // A short read counts as a failure: the number of bytes read must equal the size the stream
  // gave.
  const bool complete = stream.read(bytes.data(), static_cast<uint32_t>(bytes.size())) ==
                        static_cast<uint32_t>(bytes.size());
  // Closing before the result is tested covers the good and the failed path alike.
  stream.close();
  if (!complete) return path + ": cannot be read";
  // A remainder is only a warning. With 16-byte records, a file of 40 bytes gives two shapes and a
  // notice about the last 8 bytes.
  if (bytes.size() % zone_file::RecordSize != 0)
    std::cerr << "panotool render: " << path << ": the last "
              << bytes.size() % zone_file::RecordSize
              << " bytes are not a whole shape and are ignored, as the player ignores them\n";
  const std::vector<script::ZoneShape> shapes = zone_file::parseShapes(bytes.data(), bytes.size());
  for (size_t k = 0; k < shapes.size(); ++k) {
    const script::ZoneShape& shape = shapes[k];
    // The position in the file is the number drawn, counting from 0. The corners go in as yaw and
    // pitch of A, then yaw and pitch of B.
    renderer.DrawZoneBox(static_cast<int>(k), shape.yawA, shape.pitchA, shape.yawB, shape.pitchB,
                         ZoneColour);
  }
  return {};
}

// Stores each pixel low byte first whatever the byte order of the machine, so 0x00FF becomes the
// bytes FF 00. A frame takes 640 * 480 * 2 = 614400 bytes. The pixels must hold a full frame, as
// no length is passed.
bool WriteRaw(const std::string& path, const Pixel16* pixels) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(FrameWidth) * FrameHeight * 2);
  for (int i = 0; i < FrameWidth * FrameHeight; ++i) {
    bytes.push_back(static_cast<uint8_t>(pixels[i] & 0xFF));
    bytes.push_back(static_cast<uint8_t>(pixels[i] >> 8));
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Flushing before the test brings out errors that would otherwise stay hidden in the stream's
  // buffer. A file that could not be opened also ends up here as false, since the stream is
  // already in a failed state.
  return static_cast<bool>(out.flush());
}

// The frame in 8-bit RGB, converted as the engine converts its screen captures.
imageio::RgbImage FrameImage(const Pixel16* pixels) {
  imageio::RgbImage image = imageio::makeImage(FrameWidth, FrameHeight, 3);
  // The last argument is the length of an output row in bytes, 640 * 3 = 1920, so rows follow each
  // other without padding.
  Pixel16ToRgb24(pixels, image.pixels.data(), FrameWidth, FrameHeight, FrameWidth * 3);
  for (size_t i = 0; i + 2 < image.pixels.size(); i += 3)
    std::swap(image.pixels[i], image.pixels[i + 2]);  // blue, green, red to red, green, blue
  return image;
}

// Returns 2 for an output name with an unsupported extension, 1 when a step fails, and otherwise
// the status that damagedPictureStatus derives from the load report.
int Run(const std::vector<std::string>& args) {
  CLI::App app{
      "Renders one 640 x 480 frame of a warp file's scene with the software renderer, as the "
      "player shows it for the view given. Angles are in degrees: yaw 0 looks at the front "
      "face, 90 at the right face; pitch 0 looks straight down, 90 at the horizon, 180 "
      "straight up. A flat picture is shown whatever the view. OUT is .png, .raw "
      "(little-endian 16-bit 5-6-5 pixels, no header), or .bmp or .tga written by the engine's "
      "own picture writer (16-bit, or 24-bit with --depth 24). --zones draws the hot spots of "
      "a zone file over the frame, numbered, as the player's zone editor shows them. A damaged "
      "picture is rendered as far as it decodes, and the exit status is 3.",
      "panotool render"};
  std::string in, out;
  float yaw = 0, pitch = 90, fov = 85;
  int filter = 0, depth = 16;
  std::string zones;
  app.add_option("IN", in, "The warp file (.vr)")->required();
  app.add_option("OUT", out, "The frame to write (.png, .raw, .bmp or .tga)")->required();
  app.add_option("--yaw", yaw, "View yaw in degrees")->required();
  app.add_option("--pitch", pitch, "View pitch in degrees (0 down, 90 horizon, 180 up)")
      ->required()
      ->check(CLI::Range(0.0f, 180.0f));
  app.add_option("--fov", fov, "Horizontal field of view in degrees")
      ->required()
      ->check(CLI::Range(1.0f, 170.0f));
  app.add_option("--filter", filter, "0 plain, 1 smoothed (the player's still-view filter)")
      ->check(CLI::IsMember({0, 1}));
  app.add_option("--depth", depth, "Bits per pixel of a .bmp or .tga file: 16 (default) or 24")
      ->check(CLI::IsMember({16, 24}));
  app.add_option("--zones", zones, "A zone file (.zon) whose shapes are drawn over the frame");
  if (const auto status = panotool::parseArguments(app, args)) return *status;
  // The extension is settled before the renderer is created, so a mistyped name costs no
  // rendering.
  const bool raw = imageio::hasExtension(out, ".raw");
  const bool enginePicture = panotool::isEnginePicture(out);
  if (!raw && !enginePicture && !imageio::hasExtension(out, ".png")) {
    std::cerr << "panotool render: " << out << ": OUT must end in .png, .raw, .bmp or .tga\n";
    return 2;
  }

  std::unique_ptr<Renderer> renderer = createOffscreenSoftwareRenderer();
  if (!renderer->Prepare()) return Fail("the renderer cannot be prepared");
  renderer->SetSize(FrameWidth, FrameHeight, 16);
  media::WarpImageReport report;
  if (!LoadScene(*renderer, in, report))
    return Fail(in +
                ": cannot be read as a warp file with an image (no HEAD header, or no STWP or "
                "STPC chunk)");
  // The options are in degrees and the camera takes radians: a pitch of 90 becomes about 1.571 and
  // a field of view of 85 about 1.484.
  renderer->SetCamera(yaw * RadiansPerDegree, pitch * RadiansPerDegree, 0.0f,
                      fov * RadiansPerDegree);
  renderer->RenderScene(filter);
  if (!zones.empty()) {
    const std::string error = DrawZones(*renderer, zones);
    if (!error.empty()) return Fail(error);
  }

  // The frame belongs to the renderer, which therefore has to live until the pixels are written.
  const Pixel16* frame = renderer->GetFramePixels();
  std::string error;
  if (raw) {
    if (!WriteRaw(out, frame)) return Fail(out + ": cannot write");
  } else if (enginePicture) {
    // The 16 is the depth of the frame, while depth is that of the file to write. This writer
    // returns its error as text, empty on success, unlike writePng, which returns a bool and fills
    // in error.
    error = panotool::writeEnginePicture(out, frame, FrameWidth, FrameHeight, 16, depth);
    if (!error.empty()) return Fail(error);
  } else if (!imageio::writePng(out, FrameImage(frame), error)) {
    return Fail(error);
  }
  // A damaged picture has been written like a whole one by now; only the exit status sets it
  // apart.
  return panotool::damagedPictureStatus(in, report);
}

}  // namespace

PANOTOOL_COMMAND("render", "render one frame of a warp file's scene for a view", Run);
