// KORVATIN, the Windows program, driven under Wine on a virtual display by a
// small Win32 driver that types, presses buttons and reads the message boxes.
// The Wine prefix and the display are set up once for the suite; every test
// starts from its own ZEL.INI (or none).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/run_program.h"

namespace fs = std::filesystem;

namespace {

// In a child: a session of its own and /dev/null for its standard streams,
// so that daemons it starts hold none of our pipes open.
void detach_from_our_streams() {
  setsid();
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
}

// Runs a command with no standard streams of ours (daemons it starts must not
// hold our pipes open) and waits for it; its exit status.
int run_detached(const std::vector<std::string>& command,
                 const std::vector<std::string>& environment, bool wait = true,
                 pid_t* started = nullptr) {
  pid_t pid = fork();
  if (pid == 0) {
    detach_from_our_streams();
    exec_in_child(command[0], {command.begin() + 1, command.end()}, "/tmp", environment);
  }
  if (started) *started = pid;
  if (!wait) return 0;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts a virtual X server on a display number it picks itself: test
// processes run side by side, and two that chose the same free number would
// share one server, which the first to finish would take down under the other.
// The display (":N"), or empty when the server did not come up.
std::string start_display(pid_t* server) {
  int report[2];
  if (pipe(report) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    detach_from_our_streams();
    close(report[0]);
    if (report[1] != 3) {
      dup2(report[1], 3);
      close(report[1]);
    }
    exec_in_child("Xvfb", {"-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                  "/tmp", {});
  }
  close(report[1]);
  *server = pid;
  std::string number;
  char c;
  while (read(report[0], &c, 1) == 1 && c != '\n') number += c;
  close(report[0]);
  return number.empty() ? "" : ":" + number;
}

const char kError[] = "BOX ZEL Graphics Configuration Error|";

class Korvatin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(fs::exists(bin_dir() + "/korvatin.exe")) << "korvatin.exe was not built";
    char tmpl[] = "/tmp/korvatin_wine.XXXXXX";
    prefix_ = mkdtemp(tmpl);
    display_ = start_display(&xvfb_);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    // One server for the whole suite, started first so that no Wine program
    // starts one that would hold the test's pipes.
    ASSERT_EQ(run_detached({"wineserver", "-p"}, environment()), 0);
    ASSERT_EQ(run_detached({"wineboot", "-i"}, environment()), 0);
  }

  static void TearDownTestSuite() {
    run_detached({"wineserver", "-k"}, environment());
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    if (!prefix_.empty()) fs::remove_all(prefix_);
  }

  static std::vector<std::string> environment() {
    return {"WINEPREFIX=" + prefix_, "WINEDEBUG=-all", "DISPLAY=" + display_,
            "WINEDLLOVERRIDES=mscoree,mshtml="};
  }

  static std::string profile() { return prefix_ + "/drive_c/windows/ZEL.INI"; }

  void SetUp() override { fs::remove_all(profile()); }

  // Runs KORVATIN under the driver; its report, one line each.
  std::string drive(const std::vector<std::string>& commands) {
    std::vector<std::string> args = {bin_dir() + "/korvatin_driver.exe",
                                     bin_dir() + "/korvatin.exe"};
    args.insert(args.end(), commands.begin(), commands.end());
    program_run r = run_command("wine", args, "/tmp", "", environment());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out;  // the driver writes Windows line ends
    for (char c : r.out) {
      if (c != '\r') out += c;
    }
    return out;
  }

  static std::string prefix_;
  static std::string display_;
  static pid_t xvfb_;
};

std::string Korvatin::prefix_;
std::string Korvatin::display_;
pid_t Korvatin::xvfb_ = -1;

TEST_F(Korvatin, ShowsTheDefaultsAndWhatTheProfileHolds) {
  EXPECT_EQ(drive({"read"}), "FIELDS 9|Helv|5500\nINI -|-|-\n");
  write_file(profile(),
             "[Graphics Filter]\r\nFontSize=99\r\nFontName=Courier\r\nmilliWidth=100\r\n");
  EXPECT_EQ(drive({"read"}), "FIELDS 99|Courier|100\nINI 99|Courier|100\n");
}

TEST_F(Korvatin, FontSizeRangeOnApplyAndOnOk) {
  std::vector<std::string> commands = {"set107=3000"};
  std::string expected;
  for (const char* good : {"0", "4", "36", "-5", "-48"}) {
    commands.insert(commands.end(), {std::string("set106=") + good, "press=112", "ini"});
    expected += std::string("WINDOW open\nINI ") + good + "|Helv|3000\n";
  }
  for (const char* bad : {"3", "37", "-4", "-49", "-1"}) {
    commands.insert(commands.end(), {std::string("set106=") + bad, "press=112", "ini", "press=1"});
    expected += std::string(kError) +
                "FontSize value out of range (4..36)\nWINDOW open\nINI -48|Helv|3000\n" + kError +
                "FontSize value out of range (4..36)\nWINDOW open\n";
  }
  commands.insert(commands.end(), {"set106=12", "press=1"});
  expected += "WINDOW closed\nINI 12|Helv|3000\n";
  EXPECT_EQ(drive(commands), expected);
}

TEST_F(Korvatin, WidthRangeAndBadNumbers) {
  std::string out =
      drive({"set107=1999", "press=112", "ini", "set107=15001", "press=1", "set107=2000",
             "press=112", "ini", "set107=15000", "press=112", "ini", "set106=abc", "set107=7000",
             "press=112", "ini", "set106=9", "set107=wide", "press=112"});
  EXPECT_EQ(out, std::string(kError) +
                     "Width value out of range (2000..15000)\nWINDOW open\nINI 9|Helv|-\n" +
                     kError + "Width value out of range (2000..15000)\nWINDOW open\n" +
                     "WINDOW open\nINI 9|Helv|2000\nWINDOW open\nINI 9|Helv|15000\n" + kError +
                     "Bad size value (integer 4..36)\nWINDOW open\nINI 9|Helv|7000\n" + kError +
                     "Bad milliWidth value (integer 2000..15000)\nWINDOW open\nINI 9|Helv|7000\n");
}

TEST_F(Korvatin, CancelKeepsWhatApplyWroteAndOkKeepsTheDialogOnErrors) {
  EXPECT_EQ(drive({"set106=12", "press=112", "set106=20", "press=2"}),
            "WINDOW open\nWINDOW closed\nINI 12|Helv|5500\n");
  EXPECT_EQ(drive({"set106=10", "set107=1", "press=1", "ini", "set110=", "set107=2500", "press=1"}),
            std::string(kError) +
                "Width value out of range (2000..15000)\nWINDOW open\nINI 10|Helv|5500\n" + kError +
                "Font name seems incorrect; ignoring.\nWINDOW open\nINI 10|Helv|2500\n");
}

TEST_F(Korvatin, ReportsSettingsThatCannotBeWritten) {
  fs::create_directory(profile());  // nothing can be written to it
  EXPECT_EQ(drive({"press=112"}),
            std::string(kError) + "Couldn't set FontSize item in ZEL.INI\n" + kError +
                "Couldn't set FontName item in ZEL.INI\n" + kError +
                "Couldn't set milliWidth item in ZEL.INI\nWINDOW open\nINI -|-|-\n");
}

}  // namespace
