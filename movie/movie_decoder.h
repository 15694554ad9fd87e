#pragma once
// The movie object's decoding half: the header and its tracks, the per-frame dispatch of
// media chunks to the video and sound decoders, frame timing with dropping, looping and
// statistics. Where the bytes come from (memory or the reader's ring) is MoviePlayer's.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "movie/chunk_cursor.h"
#include "movie/movie_interface.h"
#include "movie/movie_tracks.h"

namespace movie {

// Where a movie's messages go (the engine's log); messages name the movie and the fault.
using MovieLog = std::function<void(const std::string& message)>;

class MovieDecoder : public MovieInterface {
 public:
  /* 0 */ int OpenMemory(const uint8_t* data, uint32_t size, const MovieOptions* options) override;
  /* 2 */ void Close() override;
  /* 4 */ const StdRecord* GetHeader() override { return &std_; }
  /* 5 */ const char* GetName() override { return TextOrNull(name_); }
  /* 6 */ const char* GetInfo() override { return TextOrNull(info_); }
  /* 7 */ int CountTracks(uint32_t kindMask) override;
  /* 8 */ const uint32_t* GetTrackHeader(int index, uint32_t kindMask) override;
  /* 9 */ const char* GetTrackName(int index, uint32_t kindMask) override;
  /* 10 */ const char* GetTrackInfo(int index, uint32_t kindMask) override;
  /* 11 */ bool DrawFrame(int track, int x, int y, int width, int height, int destinationPitch,
                          void* destination, int conversion) override;
  /* 12 */ int GetSoundSize(int track) override;
  /* 13 */ void CopySound(int track, void* first, uint32_t firstLength, void* second,
                          uint32_t secondLength) override;
  /* 14 */ void EnableTrack(int index, uint32_t kindMask) override;
  /* 15 */ void DisableTrack(int index, uint32_t kindMask) override;
  /* 16 */ bool IsTrackEnabled(int index, uint32_t kindMask) override;
  /* 17 */ int GetFrameCounter() override { return frameCounter_; }
  /* 18 */ bool Advance() override;
  /* 19 */ bool IsFrameDue() override;
  /* 20 */ void TogglePause() override;
  /* 21 */ bool IsPaused() override { return paused_; }
  /* 22 */ void GetStatistics(MovieStatistics& statistics) override;
  /* 24 */ ~MovieDecoder() override;
  // Refills the ring buffer in the caller's thread.
  /* 25 */ virtual void ReadAhead() = 0;
  // Reads the "HEAD" list: movie information, then the tracks; false when it is missing
  // or no frame rate is known.
  /* 26 */ virtual bool ParseHeader();
  // Reads "std_", "name" and "info" of the "HNFO" list being walked.
  /* 27 */ virtual void ParseMovieInfo();
  // Adds the tracks of the "TRK_" list being walked.
  /* 28 */ virtual void ParseTrackList();
  // Reads the "VTRK" / "STRK" list being walked and appends its track; a track whose header
  // is missing or damaged is left out (logged).
  /* 29 */ virtual void AddVideoTrack();
  /* 30 */ virtual void AddSoundTrack();
  // The index-th track matching the mask, or null.
  /* 31 */ virtual MovieTrack* GetTrack(int index, uint32_t kindMask);
  // The first track with that id matching the mask, or null.
  /* 32 */ virtual MovieTrack* FindTrack(uint32_t trackId, uint32_t kindMask);
  // Decodes an intra / predicted payload into the back picture, then exchanges them.
  /* 33 */ virtual void DecodeIntraFrame(const uint8_t* payload, uint32_t length,
                                         VideoTrack& track);
  /* 34 */ virtual void DecodePredictedFrame(const uint8_t* payload, uint32_t length,
                                             VideoTrack& track);
  // Appends a "snd_" payload's decodedSize bytes to the track's sound of that frame.
  /* 35 */ virtual void DecodeSound(const uint8_t* payload, uint32_t chunkSize, SoundTrack& track,
                                    uint32_t decodedSize, int frameCounter);
  // Reads the rest of a "cfrm" chunk into its pending payload; decodes it when its frame
  // has come.
  /* 36 */ virtual void AddFrameFragment(VideoTrack& track, uint32_t bodyLength);
  // Decodes every media chunk of the next "FRAM"; false at the end of the movie or when
  // the frame cannot be read whole (logged).
  /* 37 */ virtual bool DecodeNextFrame();
  /* 38 */ virtual void ResetStatistics();
  // Seconds on the movie's clock.
  /* 39 */ virtual double Now() = 0;

  // Messages about damaged or unplayable movies go here.
  void SetLog(MovieLog log) { log_ = std::move(log); }
  float frameRate() const { return frameRate_; }

 protected:
  static const char* TextOrNull(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
  }
  // Options as the open operations take them.
  void TakeOptions(const MovieOptions* options);
  // Frees the pending fragments and forgets the frame of each sound buffer (rewinding).
  void ForgetPendingFrames();
  void Log(const std::string& message) const;
  // The movie as messages name it.
  virtual std::string Describe() const { return "movie in memory"; }

  ChunkCursor cursor_;
  const uint8_t* source_ = nullptr;  // memory source, borrowed
  uint32_t sourceSize_ = 0;
  uint32_t ringBytes_ = 0;    // file source: ring size; 0 for memory
  bool sourceEnded_ = false;  // file source: the whole file has been read in
  double readingTime_ = 0;    // seconds the reader spent reading
  int32_t loopsLeft_ = 0;
  bool allowFrameDrop_ = true;
  float frameRate_ = 0;
  int frameCounter_ = 0;
  bool endRecorded_ = false;
  double end_ = 0;

 private:
  std::optional<std::string> ReadText(uint32_t size);
  bool ReadTrackChunks(MovieTrack& track, uint32_t headerId, uint32_t* header,
                       uint32_t headerBytes);
  void DispatchMediaChunk(const ChunkInfo& chunk);
  void RecordDecodeTime(double seconds);
  void ReportUnreadableFrame(const ChunkInfo& frame) const;
  FrameFragment* PendingFragment(VideoTrack& track, uint32_t frame, uint32_t totalSize);

  StdRecord std_;
  std::optional<std::string> name_, info_;
  std::vector<std::unique_ptr<MovieTrack>> tracks_;  // in file order
  MovieLog log_;
  int framesDrawn_ = 0;
  int droppedInRow_ = 0;
  bool frameReady_ = true, started_ = false, paused_ = false, frameDecoded_ = false;
  double start_ = 0, pauseStart_ = 0;
  double decodingTime_ = 0, drawingTime_ = 0;
  double slowest_ = 0, secondSlowest_ = 0;
  int slowestFrame_ = 0, secondSlowestFrame_ = 0;
  uint64_t fragmentBytes_ = 0, peakFragmentBytes_ = 0;
};

}  // namespace movie
