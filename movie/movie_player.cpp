/*
 * Feeds the inherited decoder from memory or from a file read into a ring. For a file, Fill puts
 * sectors into space the cursor has passed, and the results travel through RecordHandOver and
 * TakeHandOver, which raise the cursor's read limit. OpenFile and Rewind place the cursor inside
 * the frame list, start the reader for a file and decode the first frame, in that order. A null
 * ring_ marks a source that needs no hand-over.
 */
#include "movie/movie_player.h"

#include <chrono>

#include "movie/frame_blit.h"

namespace movie {

namespace {

constexpr uint32_t KineId = FourCc("KINE"), MoviId = FourCc("MOVI");

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

MoviePlayer::MoviePlayer(Clock clock, MovieLog log) : clock_(std::move(clock)) {
  SetLog(std::move(log));
}

MoviePlayer::~MoviePlayer() {
  // Joins the reader thread before the ring and events it uses are destroyed.
  MoviePlayer::Close();
}

double MoviePlayer::Now() {
  return clock_ ? clock_() * 0.001 : SteadySeconds();
}

std::string MoviePlayer::Describe() const {
  return file_ != platform::InvalidFile || !fileName_.empty() ? "Movie '" + fileName_ + "'"
                                                              : MovieDecoder::Describe();
}

void MoviePlayer::Blit(void* destination, int destinationPitch, const uint16_t* source,
                       int sourcePitch, int width, int height, int conversion) {
  BlitPixels(destination, destinationPitch, source, sourcePitch, width, height, conversion);
}

bool MoviePlayer::OpenFileSource() {
  file_ = platform::openFile(fileName_, platform::FileRead);
  if (file_ == platform::InvalidFile) {
    Log("Movie '" + fileName_ + "' cannot be opened");
    return false;
  }
  ringSize_ = ringSectors_ * RingSectorBytes;
  if (ringAllocation_ == nullptr) {
    // The extra sector leaves room to move the start up to a boundary: an address 100 bytes past
    // one moves 1948 bytes on, and the outer remainder keeps an aligned address where it is.
    ringAllocation_ = std::make_unique<uint8_t[]>(ringSize_ + RingSectorBytes);
    const auto address = reinterpret_cast<uintptr_t>(ringAllocation_.get());
    ring_ = ringAllocation_.get() + (RingSectorBytes - address % RingSectorBytes) % RingSectorBytes;
  }
  writePosition_ = 0;
  endOfFile_ = false;
  bytesRead_ = 0;
  ReadSectors(ringSize_);
  // After a full read the next write belongs at the ring's start; after a short one endOfFile_
  // stops further writes.
  writePosition_ = 0;
  RecordHandOver();
  TakeHandOver();
  cursor_.Init(ring_, ringSize_, true);
  cursor_.SetReadLimit(bytesRead_);
  ringBytes_ = ringSize_;
  if (!cursor_.Next() || cursor_.current().id != KineId) {
    Log("Movie '" + fileName_ + "' is not a movie (it does not start with a RIFF \"KINE\" chunk)");
    return false;
  }
  cursor_.Enter();
  return true;
}

int MoviePlayer::OpenFile(const char* fileName, const MovieOptions* options) {
  Close();
  if (fileName == nullptr) return 1;
  fileName_ = fileName;
  handOverWait_ = 0;
  ringSectors_ = RingSectorsFor(options);
  if (!OpenFileSource()) return 1;
  TakeOptions(options);
  if (!ParseHeader()) return 1;
  if (cursor_.Find(MoviId) != MoviId) {
    Log("Movie '" + fileName_ + "' has no \"MOVI\" list of frames");
    return 1;
  }
  cursor_.Enter();
  ResetStatistics();
  wantThread_ = options == nullptr || options->noReaderThread == 0;
  // Must come before the first decode, whose hand-over waits for the reader if threaded_ is set.
  StartReader();
  DecodeNextFrame();
  return 0;
}

void MoviePlayer::StartReader() {
  threaded_ = false;
  if (!wantThread_) return;
  stop_ = false;
  readerSeconds_ = 0;
  go_ = std::make_unique<platform::AutoResetEvent>();
  done_ = std::make_unique<platform::AutoResetEvent>();
  // Without a thread the ring is filled in the decoding thread instead.
  threaded_ = reader_.start([this] { ReaderThreadMain(); });
}

void MoviePlayer::StopReader() {
  if (reader_.started()) {
    // Set before the signal so that the woken reader sees it and leaves its loop; the events are
    // freed only after the join.
    stop_ = true;
    go_->signal();
    reader_.join();
  }
  go_.reset();
  done_.reset();
  threaded_ = false;
}

void MoviePlayer::Close() {
  StopReader();
  platform::closeFile(file_);
  file_ = platform::InvalidFile;
  fileName_.clear();
  ringAllocation_.reset();
  ring_ = nullptr;
  ringSize_ = 0;
  MovieDecoder::Close();
}

int MoviePlayer::Rewind() {
  StopReader();
  platform::closeFile(file_);
  file_ = platform::InvalidFile;
  if (!endRecorded_) {
    end_ = Now();
    endRecorded_ = true;
  }
  cursor_.LeaveAll();
  if (source_ != nullptr) {
    cursor_.Init(source_, sourceSize_, false);
    if (cursor_.Find(KineId) != KineId) return 1;
    cursor_.Enter();
  } else if (!OpenFileSource()) {
    return 1;
  }
  if (cursor_.Find(MoviId) != MoviId) return 1;
  cursor_.Enter();
  ResetStatistics();
  if (source_ == nullptr) StartReader();
  ForgetPendingFrames();
  DecodeNextFrame();
  return 0;
}

bool MoviePlayer::DecodeNextFrame() {
  if (!MovieDecoder::DecodeNextFrame()) return false;
  if (ring_ == nullptr) return true;
  if (threaded_) {
    const double t0 = SteadySeconds();
    go_->signal();
    // Waits out a fill still running, then only until the reader has taken the cursor position, so
    // the new fill overlaps the next frame's decoding.
    done_->wait();
    handOverWait_ += SteadySeconds() - t0;
  } else {
    // Without a thread the fill comes first, so its bytes are usable at once; the thread hands
    // over the result of its previous fill.
    ReadAhead();
    RecordHandOver();
  }
  TakeHandOver();
  return true;
}

void MoviePlayer::ReadAhead() {
  Fill(cursor_.position());
}

void MoviePlayer::RecordHandOver() {
  // These copies let the decoder use the totals while the next fill is already changing the
  // originals.
  handedOverEnd_ = bytesRead_;
  handedOverEndOfFile_ = endOfFile_;
  handedOverSeconds_ = readerSeconds_;
}

void MoviePlayer::TakeHandOver() {
  cursor_.SetReadLimit(handedOverEnd_);
  sourceEnded_ = handedOverEndOfFile_;
  readingTime_ = handedOverSeconds_;
}

void MoviePlayer::ReaderThreadMain() {
  for (;;) {
    go_->wait();
    if (stop_) break;
    RecordHandOver();
    if (endOfFile_) {
      // Answers even with nothing left to read; otherwise the decoder would wait forever at its
      // next hand-over.
      done_->signal();
      continue;
    }
    const double t0 = SteadySeconds();
    // The decoding thread waits while the oldest position it still needs is taken.
    const uint32_t readPosition = cursor_.position();
    done_->signal();
    Fill(readPosition);
    readerSeconds_ += SteadySeconds() - t0;
  }
  done_->signal();
}

void MoviePlayer::ReadSectors(uint32_t bytes) {
  // Rounds down to whole sectors, so 5000 bytes of free space take a read of 4096.
  bytes -= bytes % RingSectorBytes;
  if (bytes == 0) return;
  const uint32_t got = platform::readFile(file_, ring_ + writePosition_, bytes);
  writePosition_ += got;
  bytesRead_ += got;
  // A read error counts as the end of the file.
  if (got < bytes) endOfFile_ = true;
}

void MoviePlayer::Fill(uint32_t readPosition) {
  if (endOfFile_) return;
  // A write position at or past the read position means free space to the ring's end and
  // from its start up to the read position.
  if (writePosition_ >= readPosition) {
    ReadSectors(ringSize_ - writePosition_);
    writePosition_ = 0;
  }
  // Also runs after the wrap above: in a ring of 8 sectors, with the writer at sector 6 and the
  // cursor at the start of sector 3, sectors 6 and 7 are filled first and 0 to 2 here.
  if (!endOfFile_) ReadSectors(readPosition - writePosition_);
}

}  // namespace movie
