// The engine command table: its order and lookup, and every command's argument rules
// through the fake engine, which records the operations called with their arguments.
// Angles in degrees become radians in single precision: 45 -> 0.785398245,
// 90 -> 1.57079649, 180 -> 3.14159298 (slightly off the nearest floats of pi/4, pi/2, pi).

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "script/engine_commands.h"
#include "tests/case_names.h"
#include "tests/script/fake_engine.h"

namespace {

using Texts = std::vector<std::string>;

// The names in the exact order the table must hold them. The array has no closing null of its own,
// so the test that reads it takes its length from std::begin and std::end. A command added to,
// moved in or dropped from the engine table has to be changed here at the same place.
const char* const commandSetOrder[] = {
    "END",
    "END_SCRIPT",
    "QUIT_SCRIPT",
    "GOTO_WARP",
    "GO_BACK",
    "SET_JUMP_KEY",
    "SET_VIEW_ANGLE",
    "SET_VIEW_CLIP",
    "INTERPOLATE_VIEW",
    "PLAY_SOUND",
    "PLAY_3DSOUND",
    "STOP_SOUND",
    "PLAY_MUSIC",
    "STOP_MUSIC",
    "SET_MUSIC_VOLUME",
    "PLAY_MOVIE",
    "PLAY_ANIMBLOC",
    "STOP_ANIMBLOC",
    "CURSOR_LOAD",
    "CURSOR_CLOSE",
    "CURSOR_SET",
    "CURSOR_SET_SPEED",
    "CURSOR_MODE",
    "GET_MOUSE_BUTTON",
    "SET_MOUSE_BUTTON_MASK",
    "ZONES_CLICK_MODE",
    "SPRITES_CLICK_MODE",
    "SPRITE_LOAD",
    "SPRITE_SCREEN",
    "SPRITE_WARP",
    "SPRITE_CURSOR",
    "SPRITE_SCREEN_MODE",
    "SPRITE_WARP_MODE",
    "SPRITE_CURSOR_MODE",
    "SET_LENS",
    "SET_LENSFLARE",
    "SET_FILTER_MODE",
    "SET_FILTER_KEY",
    "SET_EFFECTS_MODE",
    "UNDERWATER_EFFECT",
    "FADE",
    "EVENT",
    "BREAK",
    "ADD",
    "SUB",
    "MUL",
    "DIV",
    "AND",
    "OR",
    "NOT",
};

// Walks the table the way a reader without a count must, up to the entry whose name is null, and
// collects the names on the way. Comparing whole vectors checks spelling, order and number
// together, so a swapped pair fails just as a missing command does.
TEST(EngineCommandTable, HoldsTheFiftyCommandsInOrderEndedByANullName) {
  Texts names;
  // Declared outside the loop because the terminating entry is still examined after the loop ends.
  const GameCommand* entry = script::engineCommandTable();
  for (; entry->name != nullptr; ++entry) {
    names.emplace_back(entry->name);
    // EXPECT rather than ASSERT lets the walk go on, so one run reports every entry that lacks a
    // handler, with its name.
    EXPECT_NE(entry->handler, nullptr) << entry->name;
  }
  // Here entry points at the terminator, which must have a null handler as well as a null name.
  EXPECT_EQ(entry->handler, nullptr);
  EXPECT_EQ(names, Texts(std::begin(commandSetOrder), std::end(commandSetOrder)));
}

// Looks up the lower-case form of each name and expects the address of that very entry, not just
// an entry of equal name. This also proves that no two names differ by case alone, and that the
// script searches the same table the FakeEngine constructor gave it.
TEST(EngineCommandTable, LookupIgnoresCaseAndFindsEachEntry) {
  FakeEngine engine;
  const GameCommand* table = script::engineCommandTable();
  for (int i = 0; table[i].name != nullptr; ++i) {
    std::string lower = table[i].name;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char may hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(engine.script.findCommand(lower.c_str()), &table[i]) << lower;
  }
  // One letter longer than PLAY_SOUND, so a lookup that stopped comparing at the end of the
  // table's name would wrongly match.
  EXPECT_EQ(engine.script.findCommand("PLAY_SOUNDS"), nullptr);
  // The start of several table names but not a name itself, so a lookup by prefix would wrongly
  // match.
  EXPECT_EQ(engine.script.findCommand("SPRITE"), nullptr);
}

// One command line run with ExecuteLine (so messages name line -1): the operations it calls,
// what it logs and its result.
struct CommandCase {
  const char* line;
  // Texts in the form callText builds, in call order. An empty list states that the command
  // reached no recorded operation.
  Texts calls;
  // The defaults here and on result let a case that logs nothing and returns 0 stop after its
  // calls. A case that returns 1 has to write the empty log as {} because the members are filled
  // in order.
  Texts log = {};
  // 1 makes the running block stop, as after a warp switch; 0 lets the next command run. A command
  // refused for its arguments also gives 0, so a bad line does not end the block.
  int result = 0;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CommandCase. It makes a case appear as its script line instead of a dump of bytes.
void PrintTo(const CommandCase& c, std::ostream* out) {
  *out << c.line;
}

// Variables v = 25 and pressed; the view at yaw 0.5, pitch 1.25, field of view 0.75.
class Command : public ::testing::TestWithParam<CommandCase> {
 protected:
  // GoogleTest builds a new fixture for each case, so recorded calls, variables and the view do
  // not carry over from one command line to the next.
  FakeEngine engine;
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so a broken script shows up once
    // here and not as a wrong command result. The script has no warp and currentWarp stays -1, so
    // EVENT lines are recorded but find no zone to run.
    ASSERT_TRUE(engine.compile("[VAR] : v = 25\n[VAR] : pressed\n"));
    // Removes whatever compiling logged, since the cases compare the complete log.
    engine.log.clear();
    // Three different values, so an expected call shows which part of the view filled a blank
    // argument. They are exact in binary and therefore print without rounding digits.
    engine.view[0] = 0.5f, engine.view[1] = 1.25f, engine.view[2] = 0.75f;
  }
};

// Runs the line once and compares result, calls and log in full. An extra operation or an extra
// message fails the case just as a missing one does, and EXPECT lets all three differences show in
// a single run.
TEST_P(Command, CallsTheEngineAsItsArgumentsSay) {
  const CommandCase& c = GetParam();
  EXPECT_EQ(engine.ExecuteLine(c.line), c.result);
  EXPECT_EQ(engine.calls, c.calls);
  EXPECT_EQ(engine.log, c.log);
}

// The count message of a command, as the handler logs it under ExecuteLine.
std::string countError(const char* name, const char* wording) {
  // The name is passed in as the script line spells it, not as the table does: goto_warp(a, b) is
  // reported as goto_warp. The wording differs between commands, so each case gives its own.
  return std::string("!Line -1: ") + name + " - " + wording;
}

// Expected where an argument that must evaluate is neither a number nor a known name. Commands
// that fall back to a default for such an argument log nothing instead.
std::string unknownToken(const char* text) {
  return std::string("!Line -1: unknown token '") + text + "'";
}

// Both warp commands return 1 even though the script has no warp hall.vr. SET_JUMP_KEY cuts its
// key to an integer, 66.9 to 66, and passes a blank or absent target as null, while _BACK goes
// through as plain text. EVENT cuts 3.7 to 3 and uses kind 2, the value of script::ClicEvent, when
// no kind is given. With a wrong count or an argument that does not evaluate, no operation is
// reached.
INSTANTIATE_TEST_SUITE_P(
    Warps, Command,
    ::testing::Values(
        CommandCase{"GOTO_WARP(hall.vr)", {"GotoWarp(hall.vr)"}, {}, 1},
        CommandCase{"GOTO_WARP", {}, {countError("GOTO_WARP", "number of parameters error (1)")}},
        CommandCase{
            "goto_warp(a, b)", {}, {countError("goto_warp", "number of parameters error (1)")}},
        CommandCase{"GO_BACK", {"GoBack()"}, {}, 1},
        CommandCase{"GO_BACK(1)", {}, {countError("GO_BACK", "no parameter expected")}},
        CommandCase{"SET_JUMP_KEY(_KEY_F1, hall.vr)", {"SetJumpKey(112, hall.vr)"}},
        CommandCase{"SET_JUMP_KEY(_KEY_B, _BACK)", {"SetJumpKey(66, _BACK)"}},
        CommandCase{"SET_JUMP_KEY(65)", {"SetJumpKey(65, null)"}},
        CommandCase{"SET_JUMP_KEY(66.9, )", {"SetJumpKey(66, null)"}},
        CommandCase{"SET_JUMP_KEY(0)", {"SetJumpKey(0, null)"}},
        CommandCase{
            "SET_JUMP_KEY", {}, {countError("SET_JUMP_KEY", "no parameter expected (1 or 2)")}},
        CommandCase{"SET_JUMP_KEY(1, a, b)",
                    {},
                    {countError("SET_JUMP_KEY", "no parameter expected (1 or 2)")}},
        CommandCase{"SET_JUMP_KEY(key, a)", {}, {unknownToken("key")}},
        CommandCase{"EVENT(3)", {"FireZoneEvent(3, 2)"}},
        CommandCase{"EVENT(3.7, _IN_EVENT)", {"FireZoneEvent(3, 0)"}},
        CommandCase{"EVENT", {}, {countError("EVENT", "number of parameters error (1 or 2)")}},
        CommandCase{
            "EVENT(1, 2, 3)", {}, {countError("EVENT", "number of parameters error (1 or 2)")}},
        CommandCase{"EVENT(zone)", {}, {unknownToken("zone")}},
        CommandCase{"EVENT(3, kind)", {}, {unknownToken("kind")}}),
    casenames::byPrintedCase());

// A blank argument still counts, so INTERPOLATE_VIEW(90, , , ) has its four and (90, , ) has three
// and is refused. SET_VIEW_ANGLE skips the setter of a blank angle. INTERPOLATE_VIEW has to send
// all angles at once, so it fills blanks from GetView, here pitch 1.25 and field of view 0.75, and
// a blank time becomes 1 second. A time such as soon that does not evaluate cancels the call
// instead. SET_VIEW_CLIP evaluates both angles before calling, so a bad second one leaves nothing
// set.
INSTANTIATE_TEST_SUITE_P(
    View, Command,
    ::testing::Values(
        CommandCase{"SET_VIEW_ANGLE(90, 180)",
                    {"SetViewYaw(1.57079649)", "SetViewPitch(3.14159298)"}},
        CommandCase{"SET_VIEW_ANGLE(, 90, 45)",
                    {"SetViewPitch(1.57079649)", "SetViewFov(0.785398245)"}},
        // The angles before the one that does not evaluate stay set.
        CommandCase{
            "SET_VIEW_ANGLE(90, down, 45)", {"SetViewYaw(1.57079649)"}, {unknownToken("down")}},
        CommandCase{"SET_VIEW_ANGLE(90)",
                    {},
                    {countError("SET_VIEW_ANGLE", "number of parameters error (2 or 3)")}},
        CommandCase{"SET_VIEW_ANGLE(1, 2, 3, 4)",
                    {},
                    {countError("SET_VIEW_ANGLE", "number of parameters error (2 or 3)")}},
        CommandCase{"SET_VIEW_CLIP(180, 90)", {"SetViewClip(3.14159298, 1.57079649)"}},
        CommandCase{"SET_VIEW_CLIP(180)",
                    {},
                    {countError("SET_VIEW_CLIP", "number of parameters error (2)")}},
        CommandCase{"SET_VIEW_CLIP(180, wide)", {}, {unknownToken("wide")}},
        CommandCase{"INTERPOLATE_VIEW(90, , , 2)", {"InterpolateView(1.57079649, 1.25, 0.75, 2)"}},
        CommandCase{"INTERPOLATE_VIEW(90, , , )", {"InterpolateView(1.57079649, 1.25, 0.75, 1)"}},
        CommandCase{"INTERPOLATE_VIEW(, 180, 45, 0.5)",
                    {"InterpolateView(0.5, 3.14159298, 0.785398245, 0.5)"}},
        CommandCase{"INTERPOLATE_VIEW(90, , )",
                    {},
                    {countError("INTERPOLATE_VIEW", "number of parameters error (4)")}},
        CommandCase{"INTERPOLATE_VIEW(90, , , soon)", {}, {unknownToken("soon")}}),
    casenames::byPrintedCase());

// Argument order differs from the operation's order. PLAY_3DSOUND takes yaw, pitch, volume,
// repeat, so (90, 180, 50, 0) arrives as volume 0.5, repeat 0, 3D flag 1, then the two angles.
// PLAY_MUSIC takes volume, 3D flag, yaw, pitch, repeat. Sound volumes are percentages, 50 giving
// 0.5, but music volumes are passed as written. The default pitch is 90 degrees for 3D sounds and
// music and 0 for PLAY_SOUND. The name is required, so a blank one is reported as a count error.
INSTANTIATE_TEST_SUITE_P(
    Sound, Command,
    ::testing::Values(
        CommandCase{"PLAY_SOUND(door.wav)", {"PlaySound(door.wav, 1, 1, 0, 0, 0)"}},
        CommandCase{"PLAY_SOUND(door.wav, 50)", {"PlaySound(door.wav, 0.5, 1, 0, 0, 0)"}},
        CommandCase{"PLAY_SOUND(door.wav, 50, 0)", {"PlaySound(door.wav, 0.5, 0, 0, 0, 0)"}},
        CommandCase{"PLAY_SOUND(door.wav, v)", {"PlaySound(door.wav, 0.25, 1, 0, 0, 0)"}},
        // Numbers that do not evaluate keep their defaults; extra arguments are ignored.
        CommandCase{"PLAY_SOUND(door.wav, loud, 2.7, extra)",
                    {"PlaySound(door.wav, 1, 2, 0, 0, 0)"}},
        CommandCase{"PLAY_SOUND", {}, {countError("PLAY_SOUND", "number of parameters error")}},
        CommandCase{"PLAY_SOUND()", {}, {countError("PLAY_SOUND", "number of parameters error")}},
        CommandCase{
            "PLAY_SOUND(, 50)", {}, {countError("PLAY_SOUND", "number of parameters error")}},
        CommandCase{"PLAY_3DSOUND(bird.wav, 180)",
                    {"PlaySound(bird.wav, 1, 1, 1, 3.14159298, 1.57079649)"}},
        CommandCase{"PLAY_3DSOUND(bird.wav)", {"PlaySound(bird.wav, 1, 1, 1, 0, 1.57079649)"}},
        CommandCase{"PLAY_3DSOUND(bird.wav, 90, 180, 50, 0)",
                    {"PlaySound(bird.wav, 0.5, 0, 1, 1.57079649, 3.14159298)"}},
        CommandCase{"PLAY_3DSOUND(bird.wav, east, , 50)",
                    {"PlaySound(bird.wav, 0.5, 1, 1, 0, 1.57079649)"}},
        CommandCase{"PLAY_3DSOUND", {}, {countError("PLAY_3DSOUND", "number of parameters error")}},
        CommandCase{"STOP_SOUND", {"StopAllSounds()"}},
        CommandCase{"STOP_SOUND(door.wav)", {"StopSound(door.wav)"}},
        CommandCase{
            "STOP_SOUND(a, b)", {}, {countError("STOP_SOUND", "number of parameters error")}},
        CommandCase{"PLAY_MUSIC(theme.wav)", {"PlayMusic(theme.wav, 1, 1, 0, 0, 1.57079649)"}},
        // The music's yaw is in hundredths of a degree.
        CommandCase{"PLAY_MUSIC(theme.wav, 0.5, 1, 18000, 45, 0)",
                    {"PlayMusic(theme.wav, 0.5, 0, 1, 3.14159298, 0.785398245)"}},
        CommandCase{"PLAY_MUSIC(theme.wav, , 0.5, , , 3)",
                    {"PlayMusic(theme.wav, 1, 3, 0, 0, 1.57079649)"}},
        CommandCase{"PLAY_MUSIC()", {}, {countError("PLAY_MUSIC", "number of parameters error")}},
        CommandCase{"STOP_MUSIC", {"StopMusic()"}},
        CommandCase{"STOP_MUSIC(1)", {}, {countError("STOP_MUSIC", "number of parameters error")}},
        CommandCase{"SET_MUSIC_VOLUME", {"SetMusicVolume(1, 0, 0, 1.57079649)"}},
        CommandCase{"SET_MUSIC_VOLUME(0.25, 2, 9000, 180, 7)",
                    {"SetMusicVolume(0.25, 1, 1.57079649, 3.14159298)"}},
        CommandCase{"SET_MUSIC_VOLUME(quiet)", {"SetMusicVolume(1, 0, 0, 1.57079649)"}}),
    casenames::byPrintedCase());

// PLAY_ANIMBLOC needs four arguments with both names filled in; the second is handed on as a
// variable name, not as its value. A blank or unknown value becomes 0 and a blank or unknown rate
// 25, without a message. The STOP_ANIMBLOC flag is tested against zero before any cut to an
// integer, so 0.5 gives 1, while a word that does not evaluate gives 0.
INSTANTIATE_TEST_SUITE_P(
    Movies, Command,
    ::testing::Values(
        CommandCase{"PLAY_MOVIE(intro.kin)", {"PlayMovie(intro.kin, 0, 0)"}},
        CommandCase{"PLAY_MOVIE", {}, {countError("PLAY_MOVIE", "number of parameters error")}},
        CommandCase{"PLAY_ANIMBLOC(door, pressed, 1, 12.5)",
                    {"PlayAnimBlock(door, pressed, 1, 12.5)"}},
        CommandCase{"PLAY_ANIMBLOC(door, pressed, , )", {"PlayAnimBlock(door, pressed, 0, 25)"}},
        CommandCase{"PLAY_ANIMBLOC(door, pressed, x, fast)",
                    {"PlayAnimBlock(door, pressed, 0, 25)"}},
        CommandCase{"PLAY_ANIMBLOC(door, pressed, 1)",
                    {},
                    {countError("PLAY_ANIMBLOC", "number of parameters error")}},
        CommandCase{"PLAY_ANIMBLOC(door, , 1, 2)",
                    {},
                    {countError("PLAY_ANIMBLOC", "number of parameters error")}},
        CommandCase{"STOP_ANIMBLOC(door)", {"StopAnimBlock(door, 0)"}},
        CommandCase{"STOP_ANIMBLOC(door, 1)", {"StopAnimBlock(door, 1)"}},
        CommandCase{"STOP_ANIMBLOC(door, 0.5)", {"StopAnimBlock(door, 1)"}},
        CommandCase{"STOP_ANIMBLOC(door, 0)", {"StopAnimBlock(door, 0)"}},
        CommandCase{"STOP_ANIMBLOC(door, maybe)", {"StopAnimBlock(door, 0)"}},
        CommandCase{"STOP_ANIMBLOC",
                    {},
                    {countError("STOP_ANIMBLOC", "number of parameters error (1 or 2)")}},
        CommandCase{"STOP_ANIMBLOC(a, 1, 2)",
                    {},
                    {countError("STOP_ANIMBLOC", "number of parameters error (1 or 2)")}}),
    casenames::byPrintedCase());

// Slots run from 0 to 63, and the range message quotes the argument as written, so a blank one
// shows as ''. CURSOR_LOAD loads before it evaluates the hot spot, so a bad y leaves the image
// loaded; three arguments are refused because a hot spot needs both coordinates. Speed is clamped,
// 300 to 255 and -5 to 0, whereas the button mask keeps its low 16 bits, -1 becoming 65535.
// ZONES_CLICK_MODE turns 2 into 0, but a word that does not evaluate gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cursors, Command,
    ::testing::Values(
        CommandCase{"CURSOR_LOAD(0, hand.cur)", {"LoadCursorImage(0, hand.cur)"}},
        CommandCase{"CURSOR_LOAD(63, hand.cur, 4.9, 8)",
                    {"LoadCursorImage(63, hand.cur)", "SetCursorHotSpot(63, 4, 8)"}},
        CommandCase{
            "CURSOR_LOAD(64, hand.bmp)", {}, {"!Line -1: '64' not a cursor number (0 - 63)"}},
        CommandCase{
            "CURSOR_LOAD(-1, hand.bmp)", {}, {"!Line -1: '-1' not a cursor number (0 - 63)"}},
        CommandCase{"CURSOR_LOAD(, hand.bmp)", {}, {"!Line -1: '' not a cursor number (0 - 63)"}},
        CommandCase{"CURSOR_LOAD(slot, hand.bmp)", {}, {unknownToken("slot")}},
        CommandCase{"CURSOR_LOAD(1, hand.cur, 4, y)",
                    {"LoadCursorImage(1, hand.cur)"},
                    {unknownToken("y")}},
        CommandCase{"CURSOR_LOAD(1)",
                    {},
                    {countError("CURSOR_LOAD", "number of parameters error (2 - 4)")}},
        CommandCase{"CURSOR_LOAD(1, hand.cur, 4)",
                    {},
                    {countError("CURSOR_LOAD", "number of parameters error (2 - 4)")}},
        CommandCase{"CURSOR_CLOSE(5)", {"CloseCursorImage(5)"}},
        CommandCase{"CURSOR_CLOSE(64)", {}, {"!Line -1: '64' not a cursor number (0 - 63)"}},
        CommandCase{
            "CURSOR_CLOSE", {}, {countError("CURSOR_CLOSE", "number of parameters error (1)")}},
        CommandCase{"CURSOR_SET(1, 2)", {"SelectCursor(1, 2)"}},
        CommandCase{
            "CURSOR_SET(1)", {}, {countError("CURSOR_SET", "number of parameters error (2)")}},
        CommandCase{"CURSOR_SET(1, s)", {}, {unknownToken("s")}},
        CommandCase{"CURSOR_SET_SPEED(200)", {"SetCursorSpeed(200)"}},
        CommandCase{"CURSOR_SET_SPEED(300)", {"SetCursorSpeed(255)"}},
        CommandCase{"CURSOR_SET_SPEED(-5)", {"SetCursorSpeed(0)"}},
        CommandCase{"CURSOR_SET_SPEED",
                    {},
                    {countError("CURSOR_SET_SPEED", "number of parameters error (1)")}},
        CommandCase{"CURSOR_MODE(_CURSOR_BOUND)", {"SetCursorMode(2)"}},
        CommandCase{"CURSOR_MODE(m)", {}, {unknownToken("m")}},
        CommandCase{"GET_MOUSE_BUTTON",
                    {},
                    {countError("GET_MOUSE_BUTTON", "number of parameters error (1)")}},
        CommandCase{"SET_MOUSE_BUTTON_MASK(_LEFT_MOUSE_BUTTON)", {"SetMouseButtonMask(1)"}},
        CommandCase{"SET_MOUSE_BUTTON_MASK(-1)", {"SetMouseButtonMask(65535)"}},
        CommandCase{"SET_MOUSE_BUTTON_MASK(1, 2)",
                    {},
                    {countError("SET_MOUSE_BUTTON_MASK", "number of parameters error (1)")}},
        CommandCase{"ZONES_CLICK_MODE(_ON_IDDLE)", {"SetZonesClickMode(0)"}},
        CommandCase{"ZONES_CLICK_MODE(2)", {"SetZonesClickMode(0)"}},
        CommandCase{"ZONES_CLICK_MODE(_ON_TEST)", {"SetZonesClickMode(1)"}},
        CommandCase{"ZONES_CLICK_MODE(what)", {"SetZonesClickMode(1)"}},
        CommandCase{"ZONES_CLICK_MODE()",
                    {},
                    {countError("ZONES_CLICK_MODE", "number of parameters error (1)")}},
        CommandCase{"SPRITES_CLICK_MODE(0.5)", {"SetSpritesClickMode(0)"}},
        CommandCase{"SPRITES_CLICK_MODE(1)", {"SetSpritesClickMode(1)"}},
        CommandCase{"SPRITES_CLICK_MODE(1, 1)",
                    {},
                    {countError("SPRITES_CLICK_MODE", "number of parameters error (1)")}}),
    casenames::byPrintedCase());

// Coordinates come in pairs, so a count that gives x without y is refused: four for SPRITE_LOAD,
// three for SPRITE_SCREEN and SPRITE_WARP, two for SPRITE_CURSOR. Left-out values are -1 for
// SPRITE_LOAD; the show commands use frames 0 and 0, loop -1 and rate 25. A position that does not
// evaluate cancels SPRITE_SCREEN but counts as 0 in SPRITE_CURSOR. Warp positions are degrees and
// become radians. The fake returns false from the load and show operations, yet no message is
// expected, so the handlers do not report that result.
INSTANTIATE_TEST_SUITE_P(
    Sprites, Command,
    ::testing::Values(
        CommandCase{"SPRITE_LOAD(logo)", {"UnloadSprite(logo)"}},
        CommandCase{"SPRITE_LOAD(logo, logo.tga)", {"LoadSprite(logo, logo.tga, -1, -1, -1)"}},
        CommandCase{"SPRITE_LOAD(logo, logo.tga, 2)", {"LoadSprite(logo, logo.tga, 2, -1, -1)"}},
        CommandCase{"SPRITE_LOAD(logo, logo.tga, 2, 10, 20)",
                    {"LoadSprite(logo, logo.tga, 2, 10, 20)"}},
        CommandCase{"SPRITE_LOAD(logo, logo.tga, f, x, 20)",
                    {"LoadSprite(logo, logo.tga, -1, -1, 20)"}},
        CommandCase{"SPRITE_LOAD(logo, logo.tga, 2, 10)",
                    {},
                    {countError("SPRITE_LOAD", "number of parameters error")}},
        CommandCase{"SPRITE_LOAD", {}, {countError("SPRITE_LOAD", "number of parameters error")}},
        CommandCase{"SPRITE_SCREEN(5)", {"ShowScreenSprite(5, null, 0, 0, 0, 0, -1, 25)"}},
        CommandCase{"SPRITE_SCREEN(5, logo)", {"ShowScreenSprite(5, logo, 0, 0, 0, 0, -1, 25)"}},
        CommandCase{"SPRITE_SCREEN(5, logo, 10)",
                    {},
                    {countError("SPRITE_SCREEN", "number of parameters error")}},
        // Positions are pixels with their fractions.
        CommandCase{"SPRITE_SCREEN(5, logo, 10.5, -20.25)",
                    {"ShowScreenSprite(5, logo, 10.5, -20.25, 0, 0, -1, 25)"}},
        CommandCase{"SPRITE_SCREEN(5, logo, 10, 20, 1, 8, 0, 12.5)",
                    {"ShowScreenSprite(5, logo, 10, 20, 1, 8, 0, 12.5)"}},
        CommandCase{"SPRITE_SCREEN(5, logo, 10, 20, a, b, c, d)",
                    {"ShowScreenSprite(5, logo, 10, 20, 0, 0, -1, 25)"}},
        CommandCase{"SPRITE_SCREEN(5, logo, 1, 2, 3, 4, 5, 6, 7)",
                    {},
                    {countError("SPRITE_SCREEN", "number of parameters error")}},
        CommandCase{
            "SPRITE_SCREEN", {}, {countError("SPRITE_SCREEN", "number of parameters error")}},
        CommandCase{"SPRITE_SCREEN(channel, logo)", {}, {"!Line -1: no valid sprite channel"}},
        CommandCase{"SPRITE_SCREEN(, logo)", {}, {"!Line -1: no valid sprite channel"}},
        CommandCase{"SPRITE_SCREEN(5, logo, left, 20)", {}, {unknownToken("left")}},
        CommandCase{"SPRITE_WARP", {"ClearWarpSprites()"}},
        CommandCase{"SPRITE_WARP(3)", {"ShowWarpSprite(3, null, 0, 0, 0, 0, -1, 25)"}},
        CommandCase{"SPRITE_WARP(3, lamp, 90, 180, 0, 3, 2)",
                    {"ShowWarpSprite(3, lamp, 1.57079649, 3.14159298, 0, 3, 2, 25)"}},
        CommandCase{"SPRITE_WARP(3, lamp, 90)",
                    {},
                    {countError("SPRITE_WARP", "number of parameters error")}},
        CommandCase{"SPRITE_WARP(c)", {}, {"!Line -1: no valid sprite channel"}},
        CommandCase{"SPRITE_CURSOR", {"ShowCursorSprite(null, 0, 0, 0, 0, -1, 25)"}},
        CommandCase{"SPRITE_CURSOR(star)", {"ShowCursorSprite(star, 0, 0, 0, 0, -1, 25)"}},
        CommandCase{"SPRITE_CURSOR(star, 4, 6, 0, 5)",
                    {"ShowCursorSprite(star, 4, 6, 0, 5, -1, 25)"}},
        CommandCase{"SPRITE_CURSOR(star, dx, 6)", {"ShowCursorSprite(star, 0, 6, 0, 0, -1, 25)"}},
        CommandCase{"SPRITE_CURSOR(star, 4.5, -0.75)",
                    {"ShowCursorSprite(star, 4.5, -0.75, 0, 0, -1, 25)"}},
        CommandCase{"SPRITE_CURSOR(star, 4)",
                    {},
                    {countError("SPRITE_CURSOR", "number of parameters error")}},
        CommandCase{"SPRITE_SCREEN_MODE(5, _BLEND_ADD)", {"SetScreenSpriteMode(5, 1)"}},
        CommandCase{"SPRITE_SCREEN_MODE(5, blend)", {"SetScreenSpriteMode(5, 0)"}},
        CommandCase{"SPRITE_SCREEN_MODE(5)",
                    {},
                    {countError("SPRITE_SCREEN_MODE", "number of parameters error (2)")}},
        CommandCase{"SPRITE_WARP_MODE(3, _BLEND_AVERAGE)", {"SetWarpSpriteMode(3, 2)"}},
        CommandCase{"SPRITE_WARP_MODE(3, 1, 1)",
                    {},
                    {countError("SPRITE_WARP_MODE", "number of parameters error (2)")}},
        CommandCase{"SPRITE_CURSOR_MODE(_BLEND_ADD)", {"SetCursorSpriteMode(1)"}},
        CommandCase{"SPRITE_CURSOR_MODE(x)", {"SetCursorSpriteMode(0)"}},
        CommandCase{"SPRITE_CURSOR_MODE",
                    {},
                    {countError("SPRITE_CURSOR_MODE", "number of parameters error (1)")}}),
    casenames::byPrintedCase());

// SET_FILTER_MODE does not pass its number on as it stands: 4 becomes 1, 3 becomes 0 and -4
// becomes -1. UNDERWATER_EFFECT sends one speed, 0 for off, 20 for on without a speed, or the
// second argument; a first argument of 2 gets the count message although the count is right. FADE
// reduces its direction to 0 or 1, so -3 gives 1, and lasts 2 seconds unless told otherwise.
// SET_LENS with an index alone passes a null name and position 0.
INSTANTIATE_TEST_SUITE_P(
    Effects, Command,
    ::testing::Values(
        CommandCase{"SET_LENS(2)", {"SetLensElement(2, null, 0)"}},
        CommandCase{"SET_LENS(2, ring, 0.5)", {"SetLensElement(2, ring, 0.5)"}},
        CommandCase{"SET_LENS(2, ring)",
                    {},
                    {countError("SET_LENS", "number of parameters error (1 or 3)")}},
        CommandCase{"SET_LENS(2, ring, far)", {}, {unknownToken("far")}},
        CommandCase{"SET_LENSFLARE", {"DisableLensFlare()"}},
        CommandCase{"SET_LENSFLARE(90, 45)", {"EnableLensFlare(1.57079649, 0.785398245)"}},
        CommandCase{"SET_LENSFLARE(90)",
                    {},
                    {countError("SET_LENSFLARE", "number of parameters error (0 or 2)")}},
        CommandCase{"SET_FILTER_MODE(4)", {"SetFilterMode(1)"}},
        CommandCase{"SET_FILTER_MODE(_FILTER_ALWAYS)", {"SetFilterMode(2)"}},
        CommandCase{"SET_FILTER_MODE(3)", {"SetFilterMode(0)"}},
        CommandCase{"SET_FILTER_MODE(-4)", {"SetFilterMode(-1)"}},
        CommandCase{"SET_FILTER_MODE",
                    {},
                    {countError("SET_FILTER_MODE", "number of parameters error (1)")}},
        CommandCase{"SET_FILTER_KEY(_KEY_F8)", {"SetFilterKey(119)"}},
        CommandCase{"SET_FILTER_KEY(k)", {}, {unknownToken("k")}},
        CommandCase{"SET_EFFECTS_MODE(1)", {"SetEffectsMode(1)"}},
        CommandCase{"SET_EFFECTS_MODE(1, 2)",
                    {},
                    {countError("SET_EFFECTS_MODE", "number of parameters error (1)")}},
        CommandCase{"UNDERWATER_EFFECT", {"SetUnderwaterEffect(0)"}},
        CommandCase{"UNDERWATER_EFFECT(1)", {"SetUnderwaterEffect(20)"}},
        CommandCase{"UNDERWATER_EFFECT(_OFF)", {"SetUnderwaterEffect(0)"}},
        CommandCase{"UNDERWATER_EFFECT(1, 5)", {"SetUnderwaterEffect(5)"}},
        CommandCase{"UNDERWATER_EFFECT(2, 5)",
                    {},
                    {countError("UNDERWATER_EFFECT", "number of parameters error")}},
        CommandCase{"UNDERWATER_EFFECT(1, 2, 3)",
                    {},
                    {countError("UNDERWATER_EFFECT", "number of parameters error")}},
        CommandCase{"UNDERWATER_EFFECT(wet)", {}, {unknownToken("wet")}},
        CommandCase{"FADE(_FADE_IN)", {"StartFade(1, 2)"}},
        CommandCase{"FADE(_FADE_OUT, 0.5)", {"StartFade(0, 0.5)"}},
        CommandCase{"FADE(-3, 1)", {"StartFade(1, 1)"}},
        CommandCase{"FADE", {}, {countError("FADE", "number of parameters error (1 or 2)")}},
        CommandCase{"FADE(1, slow)", {}, {unknownToken("slow")}}),
    casenames::byPrintedCase());

// Separate from the table of cases because the effect is a changed variable, which neither calls
// nor log would show.
TEST(GetMouseButton, StoresTheButtonBitsInTheVariable) {
  FakeEngine engine;
  ASSERT_TRUE(engine.compile("[VAR] : pressed\n"));
  engine.log.clear();
  // Two bits set at once, so storing a mere pressed flag of 1 would fail the check below.
  engine.mouseButtons = 3;
  EXPECT_EQ(engine.ExecuteLine("GET_MOUSE_BUTTON(pressed)"), 0);
  float pressed = 0;
  // ASSERT, because pressed would keep its starting 0 if the variable were not found and the next
  // comparison would then mislead.
  ASSERT_TRUE(engine.GetVariable("pressed", &pressed));
  EXPECT_EQ(pressed, 3);
  // No such variable: nothing happens, nothing is logged.
  EXPECT_EQ(engine.ExecuteLine("GET_MOUSE_BUTTON(missing)"), 0);
  EXPECT_TRUE(engine.log.empty());
}

// A warp whose zone 3 stops in its CLIC block but not in its IN block, and a zone 1 that
// calls commands; the messages name the line of the call.
const char* const eventScript =
    "[VAR] : after\n"               // 0
    "[WARP] : one.vr , a\n"         // 1
    "[TEST] : 3\n"                  // 2
    "[CLIC]\n"                      // 3
    "BREAK\n"                       // 4
    "[IN]\n"                        // 5
    "ADD(after, after, 1)\n"        // 6
    "[TEST] : 1\n"                  // 7
    "EVENT(3)\n"                    // 8
    "ADD(after, after, 10)\n"       // 9
    "[TEST] : 2\n"                  // 10
    "EVENT(3, _IN_EVENT)\n"         // 11
    "ADD(after, after, 10)\n"       // 12
    "[TEST] : 4\n"                  // 13
    "SPRITE_SCREEN(5, logo, 10)\n"  // 14
    "GOTO_WARP(one.vr)\n"           // 15
    "ADD(after, after, 100)\n";     // 16

// Fires zones of the compiled script through the engine, so a command in one zone's block can run
// a block of another zone. The variable after tells which ADD lines ran: 1, 10 and 100 are added
// at different places, so the sum identifies them.
class Event : public ::testing::Test {
 protected:
  FakeEngine engine;
  void SetUp() override {
    ASSERT_TRUE(engine.compile(eventScript));
    // The script's single warp has index 0. FireZoneEvent hands currentWarp to the script, and
    // with the starting -1 no zone would be found.
    engine.currentWarp = 0;
    engine.log.clear();
  }
  float after() {
    // Starts at -1 so that a failed read cannot pass for the 0 the tests expect when no ADD ran.
    float value = -1;
    // ASSERT cannot be used here because it returns without a value, and this function returns a
    // float.
    EXPECT_TRUE(engine.GetVariable("after", &value));
    return value;
  }
};

// Zone 1 runs EVENT(3), which fires zone 3 with the click kind. BREAK there returns 1, EVENT hands
// that 1 back as its own result, and zone 1 stops before its ADD of 10, so after stays 0 and the
// outer call returns 1 too.
TEST_F(Event, WithOneArgumentPassesOnTheStopOfTheClickBlock) {
  EXPECT_EQ(engine.FireZoneEvent(1, script::ClicEvent), 1);
  EXPECT_EQ(after(), 0);
  // The outer call comes first because the fake records a call before it runs the block.
  EXPECT_EQ(engine.calls, (Texts{"FireZoneEvent(1, 2)", "FireZoneEvent(3, 2)"}));
}

// Zone 2 names the kind _IN_EVENT, recorded as 0, so zone 3 runs its IN block and adds 1. EVENT
// then returns 0 and zone 2 goes on to add 10, which gives 11.
TEST_F(Event, WithAnEventKindNeverStopsTheCaller) {
  EXPECT_EQ(engine.FireZoneEvent(2, script::ClicEvent), 0);
  EXPECT_EQ(after(), 11);  // the IN block ran, then the caller went on
  EXPECT_EQ(engine.calls, (Texts{"FireZoneEvent(2, 2)", "FireZoneEvent(3, 0)"}));
}

// The refused SPRITE_SCREEN in zone 4 logs its error and returns 0, so GOTO_WARP still runs. That
// one returns 1, which skips the ADD of 100 and leaves after at 0.
TEST_F(Event, MessagesNameTheLineAndAWarpSwitchStopsTheBlock) {
  EXPECT_EQ(engine.FireZoneEvent(4, script::ClicEvent), 1);
  EXPECT_EQ(after(), 0);
  EXPECT_EQ(engine.log, (Texts{"!Line 14: SPRITE_SCREEN - number of parameters error"}));
  // The target is the warp already current; the fake performs the switch all the same and lists
  // the name.
  EXPECT_EQ(engine.gotoWarps, (Texts{"one.vr"}));
}

}  // namespace
