// The registry stand-in and opening the quit page in the browser.
#include "platform/system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/platform_common/temp_dir.h"

namespace {

// Checks values stored under registry keys, then which web addresses are accepted and how they
// reach the browser. For the latter the fixture puts a script named xdg-open first on the PATH;
// openWebAddress starts it, and the file it writes shows the arguments it got. The script runs in
// its own time, so the tests poll or pause before they look at that file.
TEST(Registry, ValuesRoundTripWithKeysOfAnyCase) {
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
  uint32_t value = 0;
  EXPECT_FALSE(platform::readRegistryValue(key, "NoDriveTypeAutoRun", value));
  platform::writeRegistryValue(key, "NoDriveTypeAutoRun", 0x95);
  platform::writeRegistryValue(key, "NODRIVETYPEAUTORUN", 0xFF);  // the same value
  ASSERT_TRUE(
      platform::readRegistryValue("software\\microsoft\\windows\\currentversion\\"
                                  "policies\\explorer",
                                  "nodrivetypeautorun", value));
  EXPECT_EQ(value, 0xFFu);
  EXPECT_FALSE(platform::readRegistryValue(key, "Other", value));
}

TEST(WebAddress, OnlyHttpAndHttpsAddresses) {
  struct Case {
    const char* address;
    bool accepted;
  } cases[] = {
      {"http://example.org/", true},
      {"HTTPS://example.org/thanks?x=1&y=$(id)", true},
      {"https://example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"-x http://example.org", false},
      {"http://", false},
      {"http:///path", false},
      {"http://exa mple.org", false},
      {"http://example.org/\n--new-tab", false},
      {"ftp://example.org", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::isWebAddress(c.address), c.accepted) << c.address;
}

class OpenWebAddress : public ::testing::Test {
 protected:
  // A stand-in xdg-open that records its arguments, one a line, first on the PATH.
  void SetUp() override {
    recorded = bin / "args.txt";
    // The arguments go to a .part file that is then renamed, so args.txt is complete from the
    // moment it exists.
    bin.write("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                              recorded + ".part && mv " + recorded + ".part " + recorded + "\n");
    std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
    savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.str() + ":" + savedPath).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", savedPath.c_str(), 1); }
  std::string waitForArguments() {
    // Waits at most 500 x 10 ms = 5 s. If the script never ran, the read gives an empty string and
    // the caller's comparison fails instead of hanging.
    for (int i = 0; i < 500 && !std::filesystem::exists(recorded); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return bin.read("args.txt");
  }
  TempDir bin;
  std::string recorded, savedPath;
};

TEST_F(OpenWebAddress, PassesTheAddressAsOneArgumentWithoutAShell) {
  // A shell would run "touch pwned" here, as ${IFS} expands to blanks, and would replace `id` and
  // $(id) with output.
  const std::string address = "https://example.org/a;touch${IFS}pwned?b=`id`&c=$(id)";
  ASSERT_TRUE(platform::openWebAddress(address));
  // One line means one argument; a split address would give several.
  EXPECT_EQ(waitForArguments(), address + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(OpenWebAddress, RefusesOtherAddresses) {
  EXPECT_FALSE(platform::openWebAddress("file:///etc/passwd"));
  // There is no event to wait for when nothing should happen, so a wrongly started script gets 50
  // ms to leave its file.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(recorded));
}

}  // namespace
