#pragma once
// The movie object's interface, in its fixed slot order (0-23, then the destructor).
// Only MoviePlayer (movie_player.h) is made; it is destroyed through this interface.

#include <cstdint>

#include "movie/movie_types.h"

namespace movie {

class MovieInterface {
 public:
  // Opens a movie held in memory (borrowed until Close); 0 success, 1 failure.
  /* 0 */ virtual int OpenMemory(const uint8_t* data, uint32_t size,
                                 const MovieOptions* options) = 0;
  // Opens a movie file, starting its reader thread; 0 success, 1 failure (call Close).
  /* 1 */ virtual int OpenFile(const char* fileName, const MovieOptions* options) = 0;
  // Stops the reader, closes the file and frees everything; the object can open again.
  /* 2 */ virtual void Close() = 0;
  // Restarts at the first frame (decoded at once); 0 success.
  /* 3 */ virtual int Rewind() = 0;
  // The "std_" record, owned by the movie.
  /* 4 */ virtual const StdRecord* GetHeader() = 0;
  // Movie name and information, owned by the movie; null when the file has none.
  /* 5 */ virtual const char* GetName() = 0;
  /* 6 */ virtual const char* GetInfo() = 0;
  // Number of tracks matching the kind mask.
  /* 7 */ virtual int CountTracks(uint32_t kindMask) = 0;
  // The kind word of the index-th matching track followed by its header words (track id
  // at word 1); null when there is no such track.
  /* 8 */ virtual const uint32_t* GetTrackHeader(int index, uint32_t kindMask) = 0;
  // Name and information of the index-th matching track; null when none.
  /* 9 */ virtual const char* GetTrackName(int index, uint32_t kindMask) = 0;
  /* 10 */ virtual const char* GetTrackInfo(int index, uint32_t kindMask) = 0;
  // Copies width x height pixels at (x, y) of the video track's current picture to the
  // destination (pitch in bytes) with the conversion, when the frame is to be shown;
  // whether it copied.
  /* 11 */ virtual bool DrawFrame(int track, int x, int y, int width, int height,
                                  int destinationPitch, void* destination, int conversion) = 0;
  // Decoded sound bytes of the current frame of the sound track; 0 for none.
  /* 12 */ virtual int GetSoundSize(int track) = 0;
  // Copies the current frame's sound into one area, or split over two.
  /* 13 */ virtual void CopySound(int track, void* first, uint32_t firstLength, void* second,
                                  uint32_t secondLength) = 0;
  // Enables a sound track at any time, a video track only before the first Advance.
  /* 14 */ virtual void EnableTrack(int index, uint32_t kindMask) = 0;
  /* 15 */ virtual void DisableTrack(int index, uint32_t kindMask) = 0;
  /* 16 */ virtual bool IsTrackEnabled(int index, uint32_t kindMask) = 0;
  // Frames advanced since the start (0 while the first frame is shown).
  /* 17 */ virtual int GetFrameCounter() = 0;
  // Decodes the next frame (rewinding while loops are left); false at the end.
  /* 18 */ virtual bool Advance() = 0;
  // Whether the next frame is due; counts a dropped frame when playing is late.
  /* 19 */ virtual bool IsFrameDue() = 0;
  /* 20 */ virtual void TogglePause() = 0;
  /* 21 */ virtual bool IsPaused() = 0;
  /* 22 */ virtual void GetStatistics(MovieStatistics& statistics) = 0;
  // Copies height rows of width pixels with a conversion; any other conversion copies
  // nothing.
  /* 23 */ virtual void Blit(void* destination, int destinationPitch, const uint16_t* source,
                             int sourcePitch, int width, int height, int conversion) = 0;
  /* 24 */ virtual ~MovieInterface() = default;
};

}  // namespace movie
