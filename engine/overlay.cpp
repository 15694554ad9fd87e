// The diagnostics overlay: the editor page (view, cursor, variables, zones under the cursor)
// or the engine page (versions, renderer, timings), the key help and the newest log lines,
// drawn over the frame; and the zone editor's boxes and marker.

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

#include "engine/engine.h"

namespace {

constexpr Pixel16 TextColour = 0xFFFF;
constexpr Pixel16 TextBack = 0x0000;
constexpr Pixel16 ZoneColour = 0x00FF;        // a shape the cursor is not in
constexpr Pixel16 HitZoneColour = 0xE000;     // a shape the cursor is in
constexpr Pixel16 RubberBandColour = 0x0000;  // the shape being dragged
constexpr int TextX = 8, LogX = 16, LineHeight = 8;
constexpr int LogLinesShown = 5;
constexpr int ZonesListed = 13;  // shapes named on the zones line before "..."
constexpr float DegreesPerRadian = 180.0f / 3.1415927f;

constexpr const char* EngineVersion = "1.8.1m";
constexpr unsigned EngineVersionNumber = 0x181;
constexpr const char* Banner = "panoplay - the player and its developer overlay";
constexpr const char* Dashes =
    "-----------------------------------------------------------------------------";
constexpr const char* MainKeys = "> Main < [ESC].Exit   [V].Verbose mode   [E].Edit zones";
constexpr const char* EditorKeys =
    ">Editor< [ESC].Main [V].Verb Mode [D/F].Del 1 zone [A].Del all zones [S].Save";

// The program's credit, kept scrambled: each byte is the text's byte exclusive-or'ed with its
// position plus HiddenTextOffset, plus one.
constexpr int HiddenTextOffset = 0x2A;
constexpr unsigned char HiddenText[] = {
    0x5B, 0x4B, 0x43, 0x43, 0x5F, 0x44, 0x52, 0x49, 0x13, 0x1F, 0x15, 0x55, 0x59, 0x18,
    0x5E, 0x58, 0x5E, 0x53, 0x53, 0x59, 0x1F, 0x5A, 0x30, 0x34, 0x63, 0x34, 0x26, 0x2C,
    0x2A, 0x36, 0x2A, 0x25, 0x24, 0x29, 0x6D, 0x2D, 0x2B, 0x3A, 0x36, 0x40, 0x27, 0x27,
    0x27, 0x31, 0x77, 0x31, 0x3A, 0x35, 0x40, 0x29, 0x71, 0x7E, 0x2A, 0x2E, 0x0A, 0x16,
    0x17, 0x07, 0x0B, 0x46, 0x12, 0x0F, 0x1D, 0x02, 0x4B, 0x09, 0x0E, 0x20, 0x0C};

using LineText = std::array<char, 256>;

// Lines of one overlay frame: all text white at x = 8 unless said, on black when opaque.
class OverlayWriter {
 public:
  OverlayWriter(Renderer& renderer, bool opaque) : renderer_(renderer), opaque_(opaque) {}

  void text(int y, const char* text, int x = TextX) {
    renderer_.DrawText(x, y, text, TextColour, opaque_, TextBack);
  }
  void format(int y, const char* format, ...) __attribute__((format(printf, 3, 4))) {
    LineText line;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line.data(), line.size(), format, arguments);
    va_end(arguments);
    text(y, line.data());
  }

 private:
  Renderer& renderer_;
  bool opaque_;
};

}  // namespace

void Engine::drawOverlay(bool opaqueText) {
  if (!renderer_) return;
  // A game without a cursor picture of its own shows developers the cursor's direction with
  // the editor's marker (the zone editor draws it anyway).
  if (!zoneEditor_ && developerLevel_ != 0 && currentWarp_ >= 0 && cursorDisplayMode_ != 0 &&
      !cursorPicture(shownCursor_))
    renderer_->DrawAngleMarker(cursorYaw_, cursorPitch_);
  if (infoDisplay_ == 0) {
    drawEditorPage(opaqueText);
  } else {
    drawEnginePage(opaqueText);
  }
  OverlayWriter writer(*renderer_, opaqueText);
  const int bottom = height_;
  writer.text(bottom - 72, Dashes);
  writer.text(bottom - 64, zoneEditor_ ? EditorKeys : MainKeys);
  writer.text(bottom - 56, Dashes);
  const int first = log_.scrollPosition() + 1;
  for (int i = 0; i < LogLinesShown; ++i) {
    LineText line;
    std::snprintf(line.data(), line.size(), "*>%s", log_.line(first + i));
    writer.text(bottom - 48 + i * LineHeight, line.data(), LogX);
  }
}

void Engine::drawEditorPage(bool opaqueText) {
  OverlayWriter writer(*renderer_, opaqueText);
  writer.text(8, "panoplay Editor");
  writer.format(24, "Viewing angle : x=%.2f, y=%.2f, fov=%.2f", viewYaw_ * DegreesPerRadian,
                viewPitch_ * DegreesPerRadian, viewFov_ * DegreesPerRadian);
  writer.format(32, "Cursor angle : x=%.2f, y=%.2f", cursorYaw_ * DegreesPerRadian,
                cursorPitch_ * DegreesPerRadian);
  const int count = GetVariableCount();
  // A script with fewer variables than the one before may have left the position past
  // its end.
  const int position = std::min(variableListPosition_, count - 1);
  char name[sizeof script::ScriptVariable::name] = "";
  float value = 0;
  if (count > 0 && GetVariableAt(position, name, &value)) {
    writer.format(48, "Variable[%d/%d] : %s = %f", position + 1, count, name,
                  static_cast<double>(value));
  } else {
    writer.text(48, "Variable[] : (none)");
  }
  if (currentWarp_ < 0 || currentWarp_ >= static_cast<int>(script_.warps().size())) return;
  LineText zones{};
  size_t used = 0;
  int listed = 0;
  const auto& shapes = script_.warps()[static_cast<size_t>(currentWarp_)].shapes;
  for (size_t k = 0; k < shapes.size(); ++k) {
    if (shapes[k].hit != 1) continue;
    const char* format = listed == ZonesListed ? "..." : "(%d) ";
    const int written =
        std::snprintf(zones.data() + used, zones.size() - used, format, static_cast<int>(k));
    if (written < 0 || used + static_cast<size_t>(written) >= zones.size()) break;
    used += static_cast<size_t>(written);
    if (listed++ == ZonesListed) break;
  }
  writer.format(64, "Zones : %s", zones.data());
}

void Engine::drawEnginePage(bool opaqueText) {
  OverlayWriter writer(*renderer_, opaqueText);
  writer.text(8, "panoplay");
  if (hiddenText_) {
    char credit[sizeof HiddenText + 1];
    for (size_t i = 0; i < sizeof HiddenText; ++i)
      credit[i] = static_cast<char>((HiddenText[i] - 1) ^ ((i + HiddenTextOffset) & 0xFF));
    credit[sizeof HiddenText] = '\0';
    writer.text(16, credit);
  }
  writer.text(24, Banner);
  writer.format(40, "Engine version : %s (0x%X)", EngineVersion, EngineVersionNumber);
  writer.format(56, "Renderer : %s", renderer_->Describe(1));
  writer.format(64, "           %s", renderer_->Describe(2));
  writer.format(72, "           %s", renderer_->Describe(3));
  writer.format(88, "Framerate : %.2f fps", static_cast<double>(frameRate_));
  writer.format(104, " VR render time : %.3f ms", static_cast<double>(renderTimeMs_));
  writer.format(112, " Sprites render time : %.3f ms", static_cast<double>(spriteTimeMs_));
  writer.format(120, " Sound render time : %.3f ms", static_cast<double>(soundTimeMs_));
  writer.format(136, "Script start time : %.3f s", static_cast<double>(firstWarpTime_));
  writer.format(152, " Script load time : %.3f s (vars:%.3f s, warps:%.3f s, tests:%.3f s)",
                static_cast<double>(scriptLoadTime_), static_cast<double>(compileTimes_.vars),
                static_cast<double>(compileTimes_.warps), static_cast<double>(compileTimes_.tests));
  writer.format(160, " Script extra time : %.3f s",
                static_cast<double>(firstWarpTime_ - scriptLoadTime_));
  writer.format(176, "Last warp load time : %.3f s", static_cast<double>(warpLoadTime_));
}

void Engine::drawZoneEditor() {
  if (!renderer_ || currentWarp_ < 0 || currentWarp_ >= static_cast<int>(script_.warps().size()))
    return;
  const auto& shapes = script_.warps()[static_cast<size_t>(currentWarp_)].shapes;
  for (size_t k = 0; k < shapes.size(); ++k) {
    const script::ZoneShape& shape = shapes[k];
    renderer_->DrawZoneBox(static_cast<int>(k), shape.yawA, shape.pitchA, shape.yawB, shape.pitchB,
                           shape.hit == 1 ? HitZoneColour : ZoneColour);
  }
  const ZoneEditorState::RubberBand& band = zoneEditorState_.rubberBand;
  if (band.shown)
    renderer_->DrawZoneBox(band.number, band.yawMin, band.pitchMax, band.yawMax, band.pitchMin,
                           RubberBandColour);
  renderer_->DrawAngleMarker(cursorYaw_, cursorPitch_);
}
