/*
 * Exercises the replay text parser, the reader of replay files and the step that turns events into
 * platform messages. Text goes through parseReplay, which fills a vector of events or, on failure,
 * an error string. The button test then hands its events to replayMessages and checks the flags it
 * worked out. Bad lines come from a table, each with the exact message it must give.
 */
#include "shell/replay.h"
#include "tests/case_names.h"

#include <gtest/gtest.h>

#include "shell/program.h"

namespace {

TEST(Replay, ParsesEveryEventKind) {
  std::vector<ReplayEvent> events;
  std::string error;
  ASSERT_TRUE(
      parseReplay("# a comment\n"
                  "\n"
                  "12 key_down 27\r\n"
                  "12 key_up 27\n"
                  "  15   mouse_move 400 240\n"
                  "16 button_down left\n"
                  "17 button_up middle\n"
                  "18 button_down right\n"
                  "40 close\n",
                  "in.txt", events, error))
      << error;
  // Nine lines of input give seven events, because the comment and the blank line produce none.
  // The carriage return, the leading spaces and the doubled spaces must not disturb the fields.
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].frame, 12u);
  EXPECT_EQ(events[0].kind, ReplayEventKind::KeyDown);
  EXPECT_EQ(events[0].key, 27);
  EXPECT_EQ(events[2].kind, ReplayEventKind::MouseMove);
  EXPECT_EQ(events[2].x, 400);
  EXPECT_EQ(events[2].y, 240);
  // Events keep the order of the text, so index 4 is the fifth event, 'button_up middle'.
  EXPECT_EQ(events[4].button, ReplayButton::Middle);
  EXPECT_EQ(events[6].kind, ReplayEventKind::Close);
}

struct BadLine {
  const char* line;
  // Compared as a whole, so any change of wording in the parser has to be repeated here.
  const char* message;
};

void PrintTo(const BadLine& c, std::ostream* out) {
  *out << c.line;
}

class ReplayBadLineTest : public testing::TestWithParam<BadLine> {};

TEST_P(ReplayBadLineTest, NamesTheFileTheLineAndTheProblem) {
  std::vector<ReplayEvent> events;
  std::string error;
  EXPECT_FALSE(
      parseReplay(std::string("1 close\n") + GetParam().line + "\n", "input.txt", events, error));
  EXPECT_EQ(error, std::string("input.txt:2: ") + GetParam().message);
}

// The numeric cases sit just outside their ranges (256 after 255, 640 after 639), and '4x' shows
// that digits followed by other characters are refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReplayBadLineTest,
    testing::Values(
        BadLine{"-1 close", "the frame number '-1' is not a whole number of 0 or more"},
        BadLine{"x close", "the frame number 'x' is not a whole number of 0 or more"},
        BadLine{"3", "an event name must follow the frame number"},
        BadLine{"3 jump",
                "unknown event 'jump' (key_down, key_up, mouse_move, button_down, "
                "button_up or close)"},
        BadLine{"3 key_down", "'key_down' takes 1 argument, found 0"},
        BadLine{"3 key_down 256", "the key code '256' is not a number from 0 to 255"},
        BadLine{"3 mouse_move 10", "'mouse_move' takes 2 arguments, found 1"},
        BadLine{"3 mouse_move 640 0", "the x position '640' is not a number from 0 to 639"},
        BadLine{"3 mouse_move 0 4x", "the y position '4x' is not a number from 0 to 479"},
        BadLine{"3 button_down both", "the button 'both' is not left, right or middle"},
        BadLine{"3 close now", "'close' takes 0 arguments, found 1"}),
    casenames::byPrintedCase());

TEST(Replay, AMissingFileIsNamed) {
  std::vector<ReplayEvent> events;
  std::string error;
  EXPECT_FALSE(readReplayFile("/nonexistent/replay.txt", events, error));
  EXPECT_EQ(error, "/nonexistent/replay.txt: cannot be read");
}

TEST(Replay, ButtonFlagWordsFollowTheButtonsHeld) {
  std::vector<ReplayEvent> events;
  std::string error;
  ASSERT_TRUE(
      parseReplay("1 button_down right\n2 button_down left\n3 mouse_move 5 5\n"
                  "4 button_up right\n5 key_down 65\n",
                  "in", events, error));
  const std::vector<ScheduledMessage> messages = replayMessages(events);
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0].message.kind, platform::MessageKind::RButtonDown);
  EXPECT_EQ(messages[0].message.flags, platform::MkRButton);
  // Flags describe the buttons held after the event: right went down in frame 1 and left in frame
  // 2, so both are set here.
  EXPECT_EQ(messages[1].message.flags, platform::MkRButton | platform::MkLButton);
  EXPECT_EQ(messages[2].message.kind, platform::MessageKind::MouseMove);
  EXPECT_EQ(messages[2].message.flags, platform::MkRButton | platform::MkLButton);
  EXPECT_EQ(messages[3].message.kind, platform::MessageKind::RButtonUp);
  // Releasing the right button takes its own flag out at once and leaves the left one.
  EXPECT_EQ(messages[3].message.flags, platform::MkLButton);
  EXPECT_EQ(messages[4].frame, 5u);
  EXPECT_EQ(messages[4].message.key, 65);
}

}  // namespace
