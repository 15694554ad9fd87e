/*
 * Opens a chunked movie, decodes it frame by frame and times its playback. OpenMemory reads the
 * header and track lists, enters the frame list and decodes frame 0; after that IsFrameDue tells
 * when to call Advance, and DrawFrame and CopySound hand out the result. All input comes through
 * cursor_, and a chunk entered for its content is left again before the walk goes on to its
 * neighbours. frameCounter_ ties the parts together: it selects the fragments to decode, marks
 * which frame a sound buffer belongs to and sets the due time.
 */
#include "movie/movie_decoder.h"

#include <algorithm>
#include <cstring>

#include "movie/intra_frame.h"
#include "movie/predicted_frame.h"

namespace movie {

namespace {

constexpr uint32_t KineId = FourCc("KINE"), HeadId = FourCc("HEAD"), HnfoId = FourCc("HNFO"),
                   TrackListId = FourCc("TRK_"), VideoListId = FourCc("VTRK"),
                   SoundListId = FourCc("STRK"), MoviId = FourCc("MOVI"), FrameId = FourCc("FRAM"),
                   StdId = FourCc("std_"), NameId = FourCc("name"), InfoId = FourCc("info"),
                   VtrkId = FourCc("vtrk"), StrkId = FourCc("strk"), IntraId = FourCc("ifrm"),
                   PredictedId = FourCc("pfrm"), FragmentId = FourCc("cfrm"),
                   SoundId = FourCc("snd_");

// Limits that keep a damaged header or frame from taking all memory.
constexpr uint32_t MaxTracksOfAKind = 16;
// Together with the multiple of 16 this bounds the macroblocks of a picture, the same bound the
// intra decoder's symbol limit is worked out from.
constexpr uint32_t MaxCodedSide = 2048;
constexpr uint32_t MaxTextBytes = 1u << 16;
constexpr uint32_t MaxFrameSoundBytes = 1u << 24;
// One budget for the unfinished frames of all video tracks together, 64 MiB.
constexpr uint64_t MaxFragmentBytes = 1u << 26;

uint32_t ReadU32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Sides must be multiples of 16 because the intra decoder writes whole macroblocks and would
// otherwise run past the picture.
bool ValidCodedSize(uint32_t width, uint32_t height) {
  return width > 0 && height > 0 && width % 16 == 0 && height % 16 == 0 && width <= MaxCodedSide &&
         height <= MaxCodedSide;
}

}  // namespace

MovieDecoder::~MovieDecoder() {
  // The qualified name binds the call to this class's Close; by now the part of any derived object
  // is already destroyed.
  MovieDecoder::Close();
}

void MovieDecoder::Log(const std::string& message) const {
  if (log_) log_(message);
}

// Without options the rate stays 0, to be filled from the file, nothing loops and frames may be
// dropped. A rate that is negative or not a number also counts as 0, and a negative loop count as
// none.
void MovieDecoder::TakeOptions(const MovieOptions* options) {
  frameRate_ = options != nullptr && options->framesPerSecond > 0 ? options->framesPerSecond : 0;
  loopsLeft_ = options != nullptr ? std::max(options->loopCount, 0) : 0;
  allowFrameDrop_ = options == nullptr || options->allowFrameDrop != 0;
}

int MovieDecoder::OpenMemory(const uint8_t* data, uint32_t size, const MovieOptions* options) {
  Close();
  source_ = data;
  sourceSize_ = size;
  cursor_.Init(data, size, false);
  if (!cursor_.Next() || cursor_.current().id != KineId) return 1;
  cursor_.Enter();
  // Must come before ParseHeader, which takes the file's frame rate only while frameRate_ is still
  // 0.
  TakeOptions(options);
  if (!ParseHeader()) return 1;
  if (cursor_.Find(MoviId) != MoviId) return 1;
  cursor_.Enter();
  // Sets frameCounter_ to 0 before the first frame is decoded, which makes DispatchMediaChunk
  // decode it for disabled tracks too. The result of that decode is not passed on: a movie without
  // a readable frame still opens.
  ResetStatistics();
  DecodeNextFrame();
  return 0;
}

void MovieDecoder::Close() {
  tracks_.clear();
  name_.reset();
  info_.reset();
  std_ = {};
  cursor_.LeaveAll();
  cursor_.ReleaseData();
  source_ = nullptr;
  sourceSize_ = 0;
  ringBytes_ = 0;
  sourceEnded_ = false;
  fragmentBytes_ = peakFragmentBytes_ = 0;
  frameRate_ = 0;
  loopsLeft_ = 0;
  ResetStatistics();
}

// Reads at most 65536 bytes; Leave then passes over whatever remains of a longer chunk. A failed
// read gives an empty text, and six bytes holding "abc" and three zeros give "abc".
std::optional<std::string> MovieDecoder::ReadText(uint32_t size) {
  cursor_.Enter();
  std::string text(std::min(size, MaxTextBytes), '\0');
  if (cursor_.Read(text.data(), static_cast<uint32_t>(text.size())) != 0) text.clear();
  cursor_.Leave();
  // Text chunks may carry their own terminator.
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Child chunks are handled in file order. AddSoundTrack hands frameRate_ to the track's SetUp, so
// a rate from "std_" reaches it only when the "HNFO" list stands before the track list.
bool MovieDecoder::ParseHeader() {
  if (cursor_.Find(HeadId) != HeadId) return false;
  cursor_.Enter();
  while (cursor_.Next()) {
    const uint32_t id = cursor_.current().id;
    if (id != HnfoId && id != TrackListId) continue;
    cursor_.Enter();
    if (id == HnfoId)
      ParseMovieInfo();
    else
      ParseTrackList();
    cursor_.Leave();
  }
  cursor_.Leave();
  // Written as a negated comparison so that a rate that is not a number is refused too; IsFrameDue
  // divides by it.
  if (!(frameRate_ > 0)) {
    Log(Describe() + " gives no frame rate (its \"std_\" chunk is missing or not above 0)");
    return false;
  }
  return true;
}

void MovieDecoder::ParseMovieInfo() {
  while (cursor_.Next()) {
    const ChunkInfo chunk = cursor_.current();
    if (chunk.id == StdId) {
      uint8_t bytes[8];
      cursor_.Enter();
      if (chunk.size >= 8 && cursor_.Read(bytes, 8) == 0) {
        std_.value = ReadU32(bytes);
        std::memcpy(&std_.framesPerSecond, bytes + 4, 4);
        // A rate given in the options wins over the file's; std_ keeps the file's value in either
        // case.
        if (frameRate_ == 0) frameRate_ = std_.framesPerSecond;
      }
      cursor_.Leave();
    } else if (chunk.id == NameId) {
      name_ = ReadText(chunk.size);
    } else if (chunk.id == InfoId) {
      info_ = ReadText(chunk.size);
    }
  }
}

void MovieDecoder::ParseTrackList() {
  while (cursor_.Next()) {
    const uint32_t id = cursor_.current().id;
    if (id != VideoListId && id != SoundListId) continue;
    cursor_.Enter();
    if (id == VideoListId)
      AddVideoTrack();
    else
      AddSoundTrack();
    cursor_.Leave();
  }
}

// Reads the chunks of a track's list: its header (true when it is there whole) into
// `header`, and its name and information texts.
bool MovieDecoder::ReadTrackChunks(MovieTrack& track, uint32_t headerId, uint32_t* header,
                                   uint32_t headerBytes) {
  bool haveHeader = false;
  while (cursor_.Next()) {
    const ChunkInfo chunk = cursor_.current();
    if (chunk.id == headerId) {
      cursor_.Enter();
      // A header that is too short or cannot be read leaves this false. If there are several, the
      // last one decides.
      haveHeader = chunk.size >= headerBytes && cursor_.Read(header, headerBytes) == 0;
      cursor_.Leave();
    } else if (chunk.id == NameId) {
      track.name = ReadText(chunk.size);
    } else if (chunk.id == InfoId) {
      track.info = ReadText(chunk.size);
    }
  }
  return haveHeader;
}

void MovieDecoder::AddVideoTrack() {
  auto track = std::make_unique<VideoTrack>();
  // Word 0 of kindAndHeader holds the kind, so the file's header goes in from word 1.
  if (!ReadTrackChunks(*track, VtrkId, track->kindAndHeader.data() + 1, VideoHeaderBytes)) {
    Log(Describe() + ": a video track has no \"vtrk\" header of 68 bytes; the track is left out");
    return;
  }
  if (!ValidCodedSize(track->codedWidth(), track->codedHeight()) ||
      track->pictureWidth() > track->codedWidth() ||
      track->pictureHeight() > track->codedHeight()) {
    Log(Describe() + ": video track " + std::to_string(track->id()) + " has a coded size of " +
        std::to_string(track->codedWidth()) + " x " + std::to_string(track->codedHeight()) +
        " and a picture of " + std::to_string(track->pictureWidth()) + " x " +
        std::to_string(track->pictureHeight()) +
        " (coded sides must be multiples of 16 up to 2048 and hold the picture); the track is "
        "left out");
    return;
  }
  // Counts the tracks kept so far, before this one is added: with 16 present, a further one is
  // dropped without a message.
  if (static_cast<uint32_t>(CountTracks(KindVideo)) >= MaxTracksOfAKind) return;
  // Runs only once the size has passed the checks above, so a damaged header never reaches it.
  track->SetUp();
  tracks_.push_back(std::move(track));
}

void MovieDecoder::AddSoundTrack() {
  auto track = std::make_unique<SoundTrack>();
  if (!ReadTrackChunks(*track, StrkId, track->kindAndHeader.data() + 1, SoundHeaderBytes)) {
    Log(Describe() + ": a sound track has no \"strk\" header of 40 bytes; the track is left out");
    return;
  }
  if (static_cast<uint32_t>(CountTracks(KindSound)) >= MaxTracksOfAKind) return;
  track->SetUp(frameRate_);
  // A track with an unknown format is kept, so the indices of the sound tracks behind it do not
  // shift.
  if (!track->format.known())
    Log(Describe() + ": sound track " + std::to_string(track->id()) + " has codec " +
        std::to_string(track->codec()) + ", " + std::to_string(track->channels()) + " channels, " +
        std::to_string(track->bits()) +
        " bits, which this player does not "
        "decode; it plays as silence");
  tracks_.push_back(std::move(track));
}

// The index counts only tracks of the wanted kinds, in file order: with video, sound, video, index
// 1 under KindVideo is the third track. The kind is tested first so that other tracks do not use
// up the index.
MovieTrack* MovieDecoder::GetTrack(int index, uint32_t kindMask) {
  if (index < 0) return nullptr;
  for (const auto& track : tracks_)
    if ((track->kind() & kindMask) != 0 && index-- == 0) return track.get();
  return nullptr;
}

// The kind mask matters as much as the id: DispatchMediaChunk casts the result to the track type
// that belongs to the chunk. If an id occurs twice, the first track wins.
MovieTrack* MovieDecoder::FindTrack(uint32_t trackId, uint32_t kindMask) {
  for (const auto& track : tracks_)
    if ((track->kind() & kindMask) != 0 && track->id() == trackId) return track.get();
  return nullptr;
}

int MovieDecoder::CountTracks(uint32_t kindMask) {
  return static_cast<int>(std::count_if(tracks_.begin(), tracks_.end(), [&](const auto& track) {
    return (track->kind() & kindMask) != 0;
  }));
}

const uint32_t* MovieDecoder::GetTrackHeader(int index, uint32_t kindMask) {
  MovieTrack* track = GetTrack(index, kindMask);
  return track != nullptr ? track->GetKindAndHeader() : nullptr;
}

const char* MovieDecoder::GetTrackName(int index, uint32_t kindMask) {
  MovieTrack* track = GetTrack(index, kindMask);
  return track != nullptr ? TextOrNull(track->name) : nullptr;
}

const char* MovieDecoder::GetTrackInfo(int index, uint32_t kindMask) {
  MovieTrack* track = GetTrack(index, kindMask);
  return track != nullptr ? TextOrNull(track->info) : nullptr;
}

void MovieDecoder::EnableTrack(int index, uint32_t kindMask) {
  MovieTrack* track = GetTrack(index, kindMask);
  if (track == nullptr) return;
  // A video track that has missed frames lacks the pictures its next predicted frame builds on, so
  // it can be switched on only while frame 0 is current. Sound has no such limit here.
  if (track->kind() == KindVideo && frameCounter_ != 0) return;
  track->enabled = true;
}

void MovieDecoder::DisableTrack(int index, uint32_t kindMask) {
  if (MovieTrack* track = GetTrack(index, kindMask)) track->enabled = false;
}

bool MovieDecoder::IsTrackEnabled(int index, uint32_t kindMask) {
  MovieTrack* track = GetTrack(index, kindMask);
  return track != nullptr && track->enabled;
}

bool MovieDecoder::DrawFrame(int index, int x, int y, int width, int height, int destinationPitch,
                             void* destination, int conversion) {
  auto* track = static_cast<VideoTrack*>(GetTrack(index, KindVideo));
  if (track == nullptr || destination == nullptr) return false;
  // IsFrameDue clears frameReady_ for a frame that is too late; the caller then gets false and
  // nothing is copied. With dropping turned off the flag is ignored.
  if (!frameReady_ && allowFrameDrop_) return false;
  const int codedWidth = static_cast<int>(track->codedWidth());
  const int codedHeight = static_cast<int>(track->codedHeight());
  // Comparing with codedWidth - x avoids an overflow in x + width. For 640 coded pixels and x =
  // 600, a width of 40 passes and 41 fails. The limits are the coded size, not the smaller picture
  // size.
  if (x < 0 || y < 0 || width < 0 || height < 0 || width > codedWidth - x ||
      height > codedHeight - y || conversion < ConvertTo555 || conversion > ConvertTo32)
    return false;
  const double t0 = Now();
  // Frame 0 is not counted, in line with GetStatistics, which leaves it out of its frame total.
  // Each successful call counts, so drawing a frame twice adds 2.
  if (frameCounter_ != 0) ++framesDrawn_;
  Blit(destination, destinationPitch, track->current + static_cast<ptrdiff_t>(y) * codedWidth + x,
       codedWidth * 2, width, height, conversion);
  drawingTime_ += Now() - t0;
  return true;
}

int MovieDecoder::GetSoundSize(int index) {
  auto* track = static_cast<SoundTrack*>(GetTrack(index, KindSound));
  // A frame without sound of its own has none: the previous frame's is not handed out again.
  if (track == nullptr || track->frameOfBuffer != frameCounter_) return 0;
  return static_cast<int>(track->decoded);
}

// The sound is split over two destination areas, as a ring buffer needs when the free space wraps.
// A count above 0 also proves that the track exists, so the second lookup needs no test.
void MovieDecoder::CopySound(int index, void* first, uint32_t firstLength, void* second,
                             uint32_t secondLength) {
  const uint32_t count = static_cast<uint32_t>(GetSoundSize(index));
  if (count == 0) return;
  auto* track = static_cast<SoundTrack*>(GetTrack(index, KindSound));
  SplitCopy(track->buffer.data(), count, first, firstLength, second, secondLength);
}

// Decodes into the back picture, then exchanges it with the one DrawFrame reads. The exchange also
// happens after damaged data, so such a frame shows the macroblocks decoded before the damage over
// the back picture's older content.
void MovieDecoder::DecodeIntraFrame(const uint8_t* payload, uint32_t length, VideoTrack& track) {
  DecodeIntraPayload(payload, length, track.back, static_cast<int>(track.codedWidth()),
                     static_cast<int>(track.codedHeight()), track.symbols);
  track.Exchange();
}

// Needs both pictures as earlier frames left them: current as the reference, back as the one
// written over. Frames must therefore be decoded in order and exchanged once each.
void MovieDecoder::DecodePredictedFrame(const uint8_t* payload, uint32_t length,
                                        VideoTrack& track) {
  DecodePredictedPayload(payload, length, track.current, track.back,
                         static_cast<int>(track.codedWidth()),
                         static_cast<int>(track.codedHeight()), track.offsets.data());
  track.Exchange();
}

// Several chunks for one track in the same frame are joined: after 3000 bytes, a second chunk of
// 2000 is decoded at offset 3000 and the total becomes 5000. The first chunk of a new frame starts
// again at 0. chunkSize must be at least 8, for the track id and decoded size that precede the
// payload.
void MovieDecoder::DecodeSound(const uint8_t* payload, uint32_t chunkSize, SoundTrack& track,
                               uint32_t decodedSize, int frameCounter) {
  if (frameCounter != track.frameOfBuffer) {
    track.frameOfBuffer = frameCounter;
    track.decoded = 0;
  }
  // decoded never exceeds the limit, so this subtraction cannot wrap, and the sum below stays
  // within 32 bits.
  if (decodedSize > MaxFrameSoundBytes - track.decoded) return;  // damaged: more than any frame
  const uint32_t total = track.decoded + decodedSize;
  if (total > track.buffer.size()) track.buffer.resize(total);
  DecodeSoundPayload(track.format, payload, chunkSize - 8, decodedSize,
                     track.buffer.data() + track.decoded);
  track.decoded = total;
  ++track.chunksDecoded;
  if (track.format.known())
    track.sampleFramesDecoded += decodedSize / (track.format.bits / 8 * track.format.channels);
}

// Finds the frame's collecting buffer or creates it. The size announced by the first piece holds;
// later pieces cannot change it. Returns null when a new buffer would exceed the shared budget.
// The buffer starts zeroed, so parts that never arrive read as 0.
FrameFragment* MovieDecoder::PendingFragment(VideoTrack& track, uint32_t frame,
                                             uint32_t totalSize) {
  for (FrameFragment& fragment : track.fragments)
    if (fragment.frameNumber == frame) return &fragment;
  if (totalSize > MaxFragmentBytes - std::min(fragmentBytes_, MaxFragmentBytes)) return nullptr;
  track.fragments.push_front(FrameFragment{frame, totalSize, 0, std::vector<uint8_t>(totalSize)});
  fragmentBytes_ += totalSize;
  peakFragmentBytes_ = std::max(peakFragmentBytes_, fragmentBytes_);
  return &track.fragments.front();
}

// Collects a predicted frame that is spread over earlier frames. Pieces are appended in order of
// arrival, and the piece that arrives in the frame it is meant for triggers the decode.
void MovieDecoder::AddFrameFragment(VideoTrack& track, uint32_t bodyLength) {
  uint8_t header[8];
  if (bodyLength < 8 || cursor_.Read(header, 8) != 0) return;
  const uint32_t frame = ReadU32(header), totalSize = ReadU32(header + 4);
  FrameFragment* fragment = PendingFragment(track, frame, totalSize);
  if (fragment == nullptr) return;
  const uint32_t length = bodyLength - 8;
  if (const uint8_t* data = cursor_.GetData(length)) {
    // Bytes beyond the announced size are damaged and dropped.
    const uint32_t kept = std::min(length, fragment->totalSize - fragment->filled);
    std::memcpy(fragment->buffer.data() + fragment->filled, data, kept);
    fragment->filled += kept;
    cursor_.ReleaseData();
  }
  // Pieces for another frame number just wait in the list.
  if (static_cast<int64_t>(frame) != frameCounter_) return;
  DecodePredictedFrame(fragment->buffer.data(), fragment->totalSize, track);
  // The budget is given back first, because the next line destroys the buffer that fragment points
  // to.
  fragmentBytes_ -= fragment->totalSize;
  track.fragments.remove_if([&](const FrameFragment& f) { return &f == fragment; });
}

void MovieDecoder::DispatchMediaChunk(const ChunkInfo& chunk) {
  const bool sound = chunk.id == SoundId;
  // Sound chunks begin with a track id and a decoded size, the others with the track id alone.
  const uint32_t fixed = sound ? 8 : 4;
  cursor_.Enter();
  uint8_t fields[8];
  MovieTrack* track = nullptr;
  if (chunk.size >= fixed && cursor_.Read(fields, fixed) == 0)
    track = FindTrack(ReadU32(fields), sound ? KindSound : KindVideo);
  // Frame 0 is decoded for every track, so that each has a first picture or sound even if
  // disabled. Later chunks of disabled tracks are passed over by Leave.
  if (track != nullptr && (frameCounter_ == 0 || track->enabled)) {
    // Cannot wrap, since a track is only found when the chunk held its fixed fields.
    const uint32_t length = chunk.size - fixed;
    if (chunk.id == FragmentId) {
      // Reads the cursor itself, as another 8 bytes of header come before the data.
      AddFrameFragment(*static_cast<VideoTrack*>(track), length);
    } else if (const uint8_t* data = cursor_.GetData(length)) {
      if (sound)
        DecodeSound(data, chunk.size, *static_cast<SoundTrack*>(track), ReadU32(fields + 4),
                    frameCounter_);
      else if (chunk.id == IntraId)
        DecodeIntraFrame(data, length, *static_cast<VideoTrack*>(track));
      else
        DecodePredictedFrame(data, length, *static_cast<VideoTrack*>(track));
      cursor_.ReleaseData();
    }
  }
  cursor_.Leave();
}

void MovieDecoder::ReportUnreadableFrame(const ChunkInfo& frame) const {
  // The 8 bytes are the chunk's own id and size.
  const uint64_t bytes = frame.size + 8;
  if (ringBytes_ != 0 && !sourceEnded_)
    Log(Describe() + ": frame " + std::to_string(frameCounter_) + " takes " +
        std::to_string(bytes) + " bytes, more than the reader's ring of " +
        std::to_string(ringBytes_) +
        " bytes can hold beside the frame before it; the movie stops here (open it with a "
        "larger ring)");
  else
    Log(Describe() + " ends inside frame " + std::to_string(frameCounter_) +
        " (the file is shorter than its chunks say); the movie stops here");
}

// Returns false, with no time recorded, when no further frame is found or the frame is not wholly
// readable. That is tested before any chunk is decoded, so a cut-off frame changes no picture.
bool MovieDecoder::DecodeNextFrame() {
  const double t0 = Now();
  if (cursor_.Find(FrameId) != FrameId) return false;
  const ChunkInfo frame = cursor_.current();
  if (frame.end() > cursor_.readLimit()) {
    ReportUnreadableFrame(frame);
    return false;
  }
  cursor_.Enter();
  while (cursor_.Next()) {
    const ChunkInfo chunk = cursor_.current();
    if (chunk.id == SoundId || chunk.id == IntraId || chunk.id == PredictedId ||
        chunk.id == FragmentId)
      DispatchMediaChunk(chunk);
  }
  cursor_.Leave();
  RecordDecodeTime(Now() - t0);
  // Tells IsFrameDue to judge once whether this new frame is too late to be shown.
  frameDecoded_ = true;
  return true;
}

// Times of 5, 9 and 7 ms for frames 0, 1 and 2 end with frame 1 as slowest and frame 2 as second.
void MovieDecoder::RecordDecodeTime(double seconds) {
  if (seconds > slowest_) {
    // The frame that was slowest until now is the second slowest from here on.
    secondSlowest_ = slowest_;
    secondSlowestFrame_ = slowestFrame_;
    slowest_ = seconds;
    slowestFrame_ = frameCounter_;
  } else if (seconds > secondSlowest_) {
    secondSlowest_ = seconds;
    secondSlowestFrame_ = frameCounter_;
  }
  decodingTime_ += seconds;
}

void MovieDecoder::ResetStatistics() {
  started_ = paused_ = endRecorded_ = false;
  // Lets the first frame be drawn before IsFrameDue has judged any.
  frameReady_ = true;
  frameCounter_ = framesDrawn_ = 0;
  slowest_ = secondSlowest_ = 0;
  slowestFrame_ = secondSlowestFrame_ = 0;
  decodingTime_ = readingTime_ = drawingTime_ = 0;
}

// For a jump to another place in the movie, where frame numbers may come round again: old
// fragments or sound must not be joined to a new frame of the same number. No frame has number -1,
// so GetSoundSize gives 0 until new sound is decoded.
void MovieDecoder::ForgetPendingFrames() {
  for (const auto& track : tracks_) {
    if (track->kind() == KindVideo) {
      static_cast<VideoTrack*>(track.get())->fragments.clear();
    } else {
      static_cast<SoundTrack*>(track.get())->frameOfBuffer = -1;
    }
  }
  fragmentBytes_ = 0;
}

// The first call starts the clock. While paused it reports true without moving on. When no frame
// can be decoded, one loop is used up and the movie rewound, so a loopCount of 2 rewinds twice
// before false is returned.
bool MovieDecoder::Advance() {
  if (!started_) {
    start_ = Now();
    started_ = true;
  }
  if (paused_) return true;
  // Raised before decoding, because fragments and sound are matched against the number of the
  // frame being decoded.
  ++frameCounter_;
  if (DecodeNextFrame()) return true;
  if (loopsLeft_ > 0) {
    --loopsLeft_;
    return Rewind() == 0;
  }
  return false;
}

// The current frame lasts until (frameCounter_ + 1) / frameRate_ seconds: at 10 frames a second,
// frame 4 gives way at 0.5 s. Before the first Advance the answer is true at once, as no clock
// runs yet.
bool MovieDecoder::IsFrameDue() {
  if (!started_) {
    frameDecoded_ = false;
    return true;
  }
  const double t = Now() - start_;
  const double due = (frameCounter_ + 1) / static_cast<double>(frameRate_);
  if (frameDecoded_) {
    frameDecoded_ = false;
    // A new frame at least 0.2 s past its end is marked as not to be drawn, and true sends the
    // caller straight on. At 10 frames a second no more than 10 are dropped in a row; the next is
    // shown, however late.
    if (t >= due + 0.2 && droppedInRow_ < frameRate_) {
      frameReady_ = false;
      ++droppedInRow_;
      return true;
    }
    frameReady_ = true;
    droppedInRow_ = 0;
  }
  return t >= due;
}

void MovieDecoder::TogglePause() {
  if (paused_) {
    // Moving the start by the length of the pause hides it from the clock: started at 10, paused
    // from 12 to 15, start_ becomes 13 and the elapsed time is still 2.
    start_ += Now() - pauseStart_;
    paused_ = false;
  } else {
    pauseStart_ = Now();
    paused_ = true;
  }
}

void MovieDecoder::GetStatistics(MovieStatistics& statistics) {
  // The first call fixes the end time; later calls keep it until ResetStatistics.
  if (!endRecorded_) {
    end_ = Now();
    endRecorded_ = true;
  }
  const auto ratio = [](double a, double b) { return b > 0 ? static_cast<float>(a / b) : 0.0f; };
  statistics = {};
  statistics.frameRate = frameRate_;
  // At the movie's end the counter includes the Advance that found no frame, hence the 1 taken
  // off. Before any Advance this is -1, and the tests below then give rates of 0.
  const int frames = frameCounter_ - 1;
  statistics.frames = frames;
  statistics.achievedRate = frames > 0 ? ratio(frames, end_ - start_) : 0;
  // With 100 frames in 5 s, 80 of them drawn, the achieved rate is 20 and the displayed rate 16.
  statistics.displayedRate = frames > 0 ? statistics.achievedRate * ratio(framesDrawn_, frames) : 0;
  statistics.framesNotDrawn = std::max(frames - framesDrawn_, 0);
  const double busy = decodingTime_ + readingTime_ + drawingTime_;
  statistics.decodingShare = 100 * ratio(decodingTime_, busy);
  statistics.readingShare = 100 * ratio(readingTime_, busy);
  statistics.drawingShare = 100 * ratio(drawingTime_, busy);
  statistics.slowestFrame = slowestFrame_;
  statistics.secondSlowestFrame = secondSlowestFrame_;
  // The rate a movie would reach if all its frames took this long: 0.05 s gives 20.
  statistics.slowestRate = ratio(1, slowest_);
  statistics.secondSlowestRate = ratio(1, secondSlowest_);
  statistics.peakFragmentBytes = static_cast<uint32_t>(peakFragmentBytes_);
}

}  // namespace movie
