// panotool movie-info: the header of a movie, its tracks, and its frames with the kinds of
// media chunks they hold.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <map>

#include "movie/chunk_cursor.h"
#include "movie/movie_player.h"
#include "tools/arguments.h"
#include "tools/command.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "panotool movie-info: " << message << "\n";
  return 1;
}

// A null pointer prints as (none) without quotes, which keeps it apart from an empty text, printed
// as "".
std::string Text(const char* text) {
  return text != nullptr ? std::string("\"") + text + "\"" : std::string("(none)");
}

// Takes the lowest byte as the first character: 0x4D415246 becomes "FRAM".
std::string IdText(uint32_t id) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[static_cast<size_t>(i)] = static_cast<char>(id >> (8 * i));
  return text;
}

// Counts the frames and, over all of them, the media chunks of each kind.
void PrintFrames(const std::vector<uint8_t>& bytes) {
  movie::ChunkCursor cursor;
  // The cursor is given a pointer into `bytes`, not a copy to keep, so the vector must outlive it.
  cursor.Init(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  cursor.Enter();
  // The first Enter steps into the outermost chunk, and MOVI is looked for among its children.
  // Without one the function returns before printing even the "frames:" line.
  if (cursor.Find(movie::FourCc("MOVI")) != movie::FourCc("MOVI")) return;
  cursor.Enter();
  int frames = 0;
  std::map<std::string, int> kinds;
  // Find is called again after each frame and the loop ends when it returns something other than
  // FRAM, so chunks of other kinds between frames are not counted.
  while (cursor.Find(movie::FourCc("FRAM")) == movie::FourCc("FRAM")) {
    ++frames;
    cursor.Enter();
    while (cursor.Next()) ++kinds[IdText(cursor.current().id)];
    // Pairs with the Enter above: the cursor has to be back at the level of the frames before the
    // next Find, or it would search inside this frame.
    cursor.Leave();
  }
  std::cout << "frames: " << frames;
  // The first kind is preceded by the opening bracket and later ones by a comma, as in "frames: 3
  // (2 AAAA, 1 BBBB)". With no kinds neither bracket is printed.
  const char* separator = " (";
  for (const auto& [kind, count] : kinds) {
    std::cout << separator << count << " " << kind;
    separator = ", ";
  }
  std::cout << (kinds.empty() ? "" : ")") << "\n";
}

int Run(const std::vector<std::string>& args) {
  CLI::App app{"Prints a movie's header, its tracks, and its frame count and chunk kinds.",
               "panotool movie-info"};
  std::string in;
  app.add_option("IN", in, "The movie file")->required();
  if (const auto status = panotool::parseArguments(app, args)) return *status;
  std::string logged;
  movie::MoviePlayer player({}, [&](const std::string& message) { logged += message + "\n"; });
  // A nonzero result ends the command before any header is touched. The last logged newline is cut
  // off because Fail ends the line itself.
  if (player.OpenFile(in.c_str(), nullptr) != 0)
    return Fail(logged.empty() ? in + ": not a movie" : logged.substr(0, logged.size() - 1));
  const movie::StdRecord* header = player.GetHeader();
  std::cout << in << "\nname: " << Text(player.GetName()) << "\ninfo: " << Text(player.GetInfo())
            << "\nframes a second: " << header->framesPerSecond << "\nstd_ value: " << header->value
            << "\n";
  for (int t = 0; t < player.CountTracks(movie::KindVideo); ++t) {
    const uint32_t* h = player.GetTrackHeader(t, movie::KindVideo);
    std::cout << "video track " << t << ": id " << h[1] << ", coded " << h[1 + 7] << " x "
              << h[1 + 8] << ", picture " << h[1 + 9] << " x " << h[1 + 10] << ", name "
              << Text(player.GetTrackName(t, movie::KindVideo)) << "\n";
  }
  // Indexed by the codec number in h[2]; the test against 3 below must follow the length of this
  // table, as larger numbers print "unknown codec".
  static const char* const codecs[] = {"PCM", "4-bit ADPCM", "2-bit ADPCM"};
  for (int t = 0; t < player.CountTracks(movie::KindSound); ++t) {
    const uint32_t* h = player.GetTrackHeader(t, movie::KindSound);
    std::cout << "sound track " << t << ": id " << h[1] << ", "
              << (h[2] < 3 ? codecs[h[2]] : "unknown codec") << ", " << h[1 + 7] << " channels, "
              << h[1 + 8] << " Hz, " << h[1 + 9] << " bits, name "
              << Text(player.GetTrackName(t, movie::KindSound)) << "\n";
  }
  // The header, names and track records are reached through pointers obtained from the player, so
  // all printing from them is done before it is closed.
  player.Close();
  // The file is read a second time as plain bytes because PrintFrames walks the chunks itself
  // instead of playing the movie.
  std::ifstream file(in, std::ios::binary);
  PrintFrames(std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), {}));
  if (!logged.empty()) std::cerr << logged;
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("movie-info", "print a movie's header, tracks and frames", Run);
