// panotool warp-encode: makes a warp file from pictures: six cube faces, an equirectangular
// panorama resampled into the faces, or a flat 640 x 480 picture.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "media/cube_faces.h"
#include "media/dct_encoder.h"
#include "media/warp_writer.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/file_output.h"
#include "tools/imageio/image_io.h"
#include "tools/warp_files.h"

namespace {

using media::DctLayout;

// Builds a warp file from pictures through one shared RGB buffer. Depending on the options, Run
// fills the buffer from a flat picture, from a panorama resampled face by face, or from six face
// pictures, then codes it and wraps the result as a warp file. The buffer is sized for the layout
// before any reader runs, and the cube readers rely on that because they place faces straight into
// it. Output is written only after all coding is done, so a bad input picture leaves an existing
// file alone.
int Fail(const std::string& message) {
  std::cerr << "panotool warp-encode: " << message << "\n";
  return 1;
}

bool ReadPicture(const std::string& path, imageio::RgbImage& image, std::string& error) {
  return imageio::readImage(path, image, error);
}

// The RGB bytes of a picture that must be exactly width x height.
bool ReadSizedPicture(const std::string& path, int width, int height, std::vector<uint8_t>& rgb,
                      std::string& error) {
  imageio::RgbImage image;
  if (!ReadPicture(path, image, error)) return false;
  // There is no scaling: a picture of any other size is refused, and the message gives both sizes.
  if (image.width != width || image.height != height) {
    error = path + ": picture is " + std::to_string(image.width) + " x " +
            std::to_string(image.height) + ", must be " + std::to_string(width) + " x " +
            std::to_string(height);
    return false;
  }
  rgb.resize(static_cast<size_t>(width) * height * 3);
  // Three channels are copied and a fourth is dropped. For pixel 2 of a four-channel picture,
  // source bytes 8, 9 and 10 go to 6, 7 and 8.
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = image.pixels[i * image.channels + c];
  return true;
}

// Expects one path per face in the order of the face numbers, which the six pictures demanded by
// --cube provide. The cube buffer must already have its full size. One face buffer is reused for
// all of them, and the first bad picture ends the work.
bool CubeFromFaces(const std::vector<std::string>& faces, std::vector<uint8_t>& cube,
                   std::string& error) {
  std::vector<uint8_t> face;
  for (int f = 0; f < media::kFaceCount; ++f) {
    if (!ReadSizedPicture(faces[f], media::kFaceSize, media::kFaceSize, face, error)) return false;
    media::PlaceFace(face.data(), f, cube.data());
  }
  return true;
}

bool CubeFromPanorama(const std::string& path, std::vector<uint8_t>& cube, std::string& error) {
  imageio::RgbImage panorama;
  if (!ReadPicture(path, panorama, error)) return false;
  // The shape is tested and not the size: 4096 x 2048 passes, 4096 x 2000 does not.
  if (panorama.width != 2 * panorama.height) {
    error = path + ": an equirectangular panorama is twice as wide as high, this one is " +
            std::to_string(panorama.width) + " x " + std::to_string(panorama.height);
    return false;
  }
  // The names are looked up by face number, so their order must stay that of the faces.
  static const char* const kFaceNames[] = {"front", "right", "left", "back", "up", "down"};
  std::vector<uint8_t> face(static_cast<size_t>(media::kFaceSize) * media::kFaceSize * 3);
  for (int f = 0; f < media::kFaceCount; ++f) {
    std::cerr << "warp-encode: resampling face " << f + 1 << "/6 (" << kFaceNames[f] << ")\n";
    // The channel count is passed along, so the panorama needs no conversion to plain RGB first,
    // while the face that comes out has three bytes a pixel.
    media::RenderEquirectFace(panorama.pixels.data(), panorama.width, panorama.height,
                              panorama.channels, f, face.data());
    media::PlaceFace(face.data(), f, cube.data());
  }
  return true;
}

int Run(const std::vector<std::string>& args) {
  CLI::App app{
      "Codes pictures (PNG or TGA) into a warp file: --cube takes six 512 x 512 faces in the "
      "order front, right, left, back, up, down; --equirect a 2:1 equirectangular panorama "
      "(its centre looks forward, its top straight up), resampled into the six faces; --flat "
      "a 640 x 480 picture.",
      "panotool warp-encode"};
  int quality = 75;
  std::vector<std::string> faces;
  std::string flat, equirect, out;
  app.add_option("--quality", quality, "Coding quality, 0 (smallest) to 100 (best)")
      ->required()
      ->check(CLI::Range(0, 100));
  // The count is enforced here, and CubeFromFaces indexes the list without checking it again.
  auto* cube = app.add_option("--cube", faces, "Six face pictures")->expected(6);
  auto* flatOption = app.add_option("--flat", flat, "A 640 x 480 picture");
  auto* equirectOption = app.add_option("--equirect", equirect, "A 2:1 panorama");
  // The two lines together rule out each pair of sources, so at most one is set and the tests
  // below can go by which one is not empty.
  cube->excludes(flatOption, equirectOption);
  flatOption->excludes(equirectOption);
  app.add_option("OUT", out, "The warp file to write (.vr)")->required();
  if (const auto status = panotool::parseArguments(app, args)) return *status;
  // The exclusions cannot demand that a source is given, so that is tested by hand, with status 2
  // and the help text.
  if (faces.empty() && flat.empty() && equirect.empty()) {
    std::cerr << "panotool warp-encode: one of --cube, --flat or --equirect is needed\n\n"
              << app.help();
    return 2;
  }

  const DctLayout layout = flat.empty() ? DctLayout::Cube : DctLayout::Picture;
  // A flat picture takes 640 * 480 * 3 = 921600 bytes. A cube takes 256 * 6144 * 3 = 4718592,
  // which is just six faces of 512 x 512.
  std::vector<uint8_t> rgb(static_cast<size_t>(media::LayoutWidth(layout)) *
                           media::LayoutHeight(layout) * 3);
  std::string error;
  const bool read = !flat.empty()       ? ReadSizedPicture(flat, 640, 480, rgb, error)
                    : !equirect.empty() ? CubeFromPanorama(equirect, rgb, error)
                                        : CubeFromFaces(faces, rgb, error);
  if (!read) return Fail(error);

  int shownPercent = -1;
  const std::vector<uint8_t> payload =
      media::EncodeDctImage(rgb.data(), layout, quality, [&shownPercent](int done, int total) {
        const int percent = done * 100 / total;
        // Progress is printed once per ten percent. Of 24 steps, the third gives 12 and is
        // printed, the fourth gives 16 and stays silent, the fifth gives 20 and is printed.
        if (percent / 10 == shownPercent / 10) return;
        shownPercent = percent;
        std::cerr << "warp-encode: coding " << percent << "%\n";
      });
  // The layout and quality go into this call as well as the encoder's, and both calls must get the
  // same values.
  const std::vector<uint8_t> file = media::MakeImageWarpFile(layout, quality, payload);
  if (!panotool::writeWholeFile(out, file)) return Fail(out + ": cannot write the warp file");
  std::cout << out << ": " << (layout == DctLayout::Cube ? "cube" : "flat") << ", quality "
            << quality << ", " << file.size() << " bytes\n";
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("warp-encode", "make a warp file (.vr) from cube faces, a panorama or a picture",
                 Run);
