#pragma once
// The movie object: a movie from memory, or from a file through a ring buffer that a
// reader thread keeps filled while frames are decoded. The reader and the decoding thread
// meet through two auto-reset events after every frame: the reader takes the oldest
// position still needed, lets the decoder go on, then reads into the free part of the ring.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "movie/movie_decoder.h"
#include "platform/files.h"
#include "platform/threads.h"

namespace movie {

class MoviePlayer final : public MovieDecoder {
 public:
  // Milliseconds of the clock that times the frames (the engine's platform clock); without
  // one, the process's steady clock.
  using Clock = std::function<uint32_t()>;
  explicit MoviePlayer(Clock clock = {}, MovieLog log = {});

  /* 1 */ int OpenFile(const char* fileName, const MovieOptions* options) override;
  /* 2 */ void Close() override;
  /* 3 */ int Rewind() override;
  /* 23 */ void Blit(void* destination, int destinationPitch, const uint16_t* source,
                     int sourcePitch, int width, int height, int conversion) override;
  /* 24 */ ~MoviePlayer() override;
  /* 25 */ void ReadAhead() override;
  // The decoding of MovieDecoder, then the hand-over to the reader (file source).
  /* 37 */ bool DecodeNextFrame() override;
  /* 39 */ double Now() override;
  // The reader thread's loop.
  /* 40 */ virtual void ReaderThreadMain();

  // Whether a reader thread fills the ring (for tests and the tools).
  bool threaded() const { return threaded_; }
  bool readerRunning() const { return reader_.started(); }
  uint32_t ringSize() const { return ringSize_; }
  // Seconds the decoding thread has waited for the reader at hand-overs since opening.
  double handOverWaitSeconds() const { return handOverWait_; }

 protected:
  std::string Describe() const override;

 private:
  // Opens the file and reads the first ring's worth; the cursor stands inside "KINE".
  bool OpenFileSource();
  void StartReader();
  void StopReader();
  // Fills the free part of the ring, given the oldest position still needed.
  void Fill(uint32_t readPosition);
  // Reads up to `bytes` (whole sectors) at the write position; sets the end-of-file flag
  // when fewer came.
  void ReadSectors(uint32_t bytes);
  // The values the reader hands to the decoding thread when it takes the read position.
  void RecordHandOver();
  void TakeHandOver();

  Clock clock_;
  std::string fileName_;
  platform::FileHandle file_ = platform::InvalidFile;
  std::unique_ptr<uint8_t[]> ringAllocation_;
  uint8_t* ring_ = nullptr;  // 2048-aligned inside the allocation
  uint32_t ringSize_ = 0;
  uint32_t ringSectors_ = DefaultRingSectors;
  // Written by the reader only while it runs.
  uint32_t writePosition_ = 0;
  bool endOfFile_ = false;
  uint64_t bytesRead_ = 0;
  double readerSeconds_ = 0;
  // Taken by the reader before it lets the decoder go on, read by the decoder after.
  uint64_t handedOverEnd_ = 0;
  bool handedOverEndOfFile_ = false;
  double handedOverSeconds_ = 0;

  platform::Thread reader_;
  std::unique_ptr<platform::AutoResetEvent> go_, done_;
  std::atomic<bool> stop_{false};
  bool threaded_ = false;
  bool wantThread_ = false;
  double handOverWait_ = 0;
};

}  // namespace movie
