// FENNIK as a user runs it, over a real pseudo-terminal: the test holds the
// other side and plays the printer, reading the job and answering as a
// PostScript printer does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "testing/printer_line.h"
#include "testing/run_program.h"

namespace {

using namespace std::chrono_literals;

class Fennik : public ::testing::Test {
 protected:
  // With `at_terminal`, FENNIK runs at a terminal the test types into
  // (keyboard_) and whose screen it reads.
  spawned_program* start(const std::vector<std::string>& args, bool at_terminal = false) {
    program_ = std::make_unique<spawned_program>(
        bin_dir() + "/fennik", args, dir_.path(),
        std::vector<std::string>{"FENNIK_COM2=" + printer_.device()},
        at_terminal ? keyboard_.device() : "");
    return program_.get();
  }
  temp_dir dir_;
  printer_line printer_;
  printer_line keyboard_;  // the user's terminal: the same kind of pair
  std::unique_ptr<spawned_program> program_;
};

TEST_F(Fennik, SendsTheFilesAsOneJobEndedByOneCtrlD) {
  write_file(dir_.file("a.ps"),
             "%!PS\r\n/a 1 def\r\n\x1a"
             "after the end\r\n");
  write_file(dir_.file("c.ps"), "/c 3 def\nshowpage\n");
  start({"a.ps", "missing.ps", "c.ps"});
  std::string job = printer_.read_job();
  program_run r = program_->finish();
  EXPECT_EQ(job, std::string("%!PS\n/a 1 def\n/c 3 def\nshowpage\n\x04"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Simple PS.  Press ESC to Quit.\n\nPrinting a.ps...Printing c.ps......Done\n");
  EXPECT_EQ(r.err, "Can't open missing.ps.  Skipping\n");
}

TEST_F(Fennik, ConvertsLineFeedsAndLeavesOutTheEndOfJobOnRequest) {
  write_file(dir_.file("a.ps"), "%!PS\n1 2 add\n");
  start({"-n", "-d", "-b", "19200", "-HHW", "-i", "a.ps"});
  std::string job = printer_.read_until([](const std::string& s) { return s.size() >= 13; });
  program_run r = program_->finish();
  EXPECT_EQ(job, "%!PS\r1 2 add\r");
  EXPECT_EQ(r.status, 0);
}

TEST_F(Fennik, ShowsThePrinterRepliesAndPausesOnXoff) {
  std::string big;
  while (big.size() < 400000) big += "% padding line to keep the line busy for a while\n";
  write_file(dir_.file("big.ps"), big);
  start({"big.ps"});
  std::string first = printer_.read_until([](const std::string& s) { return s.size() > 2000; });
  printer_.reply("%%[ status: busy ]%%\r\n");
  printer_.reply("\x13");  // XOFF: FENNIK stops queueing
  // What was queued before the XOFF still drains (the line's own buffers
  // hold at most some tens of kilobytes); a FENNIK that ignored the XOFF
  // would send the rest of the 400 kB job and its ^D. Reading stops as soon
  // as either shows, so a slow machine can only make this pass.
  constexpr std::size_t kQueuedAtMost = 128 * 1024;
  std::string paused = printer_.read_until(
      [](const std::string& s) {
        return s.size() > kQueuedAtMost || s.find('\x04') != std::string::npos;
      },
      1500ms);
  EXPECT_LE(paused.size(), kQueuedAtMost);
  EXPECT_EQ(paused.find('\x04'), std::string::npos) << "the job ended during the pause";
  printer_.reply("\x11");  // XON
  std::string rest = printer_.read_job();
  program_run r = program_->finish();
  EXPECT_EQ(first + paused + rest, big + "\x04");
  EXPECT_EQ(r.status, 0);
  // Without a terminal the replies go to standard error: CR shows as a line
  // end, XOFF as "z".
  EXPECT_NE(r.err.find("%%[ status: busy ]%%\r\n\nz"), std::string::npos)
      << testing::PrintToString(r.err);
}

TEST_F(Fennik, GhostscriptAsThePrinter) {
  write_file(dir_.file("job.ps"), "%!PS\n(hello from the printer) print flush\n");
  start({"-w", "job.ps"}, true);
  std::string job = printer_.read_job();
  ASSERT_EQ(job.back(), '\x04');
  write_file(dir_.file("received.ps"), job.substr(0, job.size() - 1));
  program_run gs = run_command(
      "gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "received.ps"},
      dir_.path());
  EXPECT_EQ(gs.status, 0);
  printer_.reply(gs.out + "\r\n");
  // The reply shows on the user's screen while FENNIK waits for a key.
  std::string screen = keyboard_.read_until(
      [](const std::string& s) { return s.find("hello from the printer") != std::string::npos; });
  EXPECT_NE(screen.find("hello from the printer"), std::string::npos) << screen;
  keyboard_.reply("x");
  program_run r = program_->finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      "Simple PS.  Press ESC to Quit.\n\nPrinting job.ps......Done (Press any key to exit)\n");
}

TEST_F(Fennik, ALostLineEndsTheRun) {
  std::string big;
  while (big.size() < 200000) big += "% padding line to keep the line busy for a while\n";
  write_file(dir_.file("big.ps"), big);
  start({"big.ps"});
  printer_.read_until([](const std::string& s) { return s.size() > 1000; });
  printer_.hang_up();  // the adapter is unplugged
  program_run r = program_->finish();
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("FENNIK: the line to " + printer_.device() + " failed: "), std::string::npos)
      << r.err;
}

TEST_F(Fennik, KeysAtTheTerminal) {
  std::string big;
  while (big.size() < 300000) big += "0 0 moveto 100 100 lineto stroke % one line of the job\n";
  write_file(dir_.file("big.ps"), big);
  tcflag_t modes = keyboard_.local_modes();
  start({"big.ps"}, true);
  std::string first = printer_.read_until([](const std::string& s) { return s.size() > 10000; });
  EXPECT_EQ(keyboard_.local_modes(), 0u);  // raw, without echo, while it runs
  keyboard_.reply("\x14");                 // Ctrl-T: a status request, sent after the next line end
  std::string rest =
      printer_.read_until([](const std::string& s) { return s.find('\x14') != std::string::npos; });
  std::string got = first + rest;
  std::size_t request = got.find('\x14');
  ASSERT_NE(request, std::string::npos);
  EXPECT_EQ(got[request - 1], '\n');
  EXPECT_EQ(got.substr(0, request), big.substr(0, request));
  keyboard_.reply("\x1b");  // ESC: quit at once
  program_run r = program_->finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("...Done"), std::string::npos);  // no end of the job
  EXPECT_EQ(keyboard_.local_modes(), modes);            // the terminal as it was
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b) &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Every way out of a run puts the serial device back as it was found (modes,
// speed), releases its exclusive lock, and gives the terminal its modes back.
TEST(FennikWaysOut, PutTheLineAndTheTerminalBack) {
  enum class trigger { none, escape, signal, hang_up };
  const struct {
    const char* what;
    trigger how;
    int sig;
    int status;
  } cases[] = {
      {"the end of the job", trigger::none, 0, 0},
      {"ESC", trigger::escape, 0, 0},
      {"SIGINT", trigger::signal, SIGINT, 128 + SIGINT},
      {"SIGTERM", trigger::signal, SIGTERM, 128 + SIGTERM},
      {"SIGHUP", trigger::signal, SIGHUP, 128 + SIGHUP},
      {"SIGQUIT", trigger::signal, SIGQUIT, 128 + SIGQUIT},
      {"a failed line", trigger::hang_up, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir dir;
    printer_line printer, keyboard;
    std::string job = "%!PS\n";
    if (c.how != trigger::none) {
      while (job.size() < 300000) job += "0 0 moveto 100 100 lineto stroke % a line of the job\n";
    }
    write_file(dir.file("job.ps"), job);
    termios before = printer.settings();
    tcflag_t modes = keyboard.local_modes();
    spawned_program fennik(bin_dir() + "/fennik", {"job.ps"}, dir.path(),
                           {"FENNIK_COM2=" + printer.device()}, keyboard.device());
    if (c.how == trigger::none) {
      printer.read_job();
    } else {
      printer.read_until([](const std::string& s) { return s.size() > 10000; });
      EXPECT_TRUE(printer.held_exclusively());
    }
    switch (c.how) {
      case trigger::none:
        break;
      case trigger::escape:
        keyboard.reply("\x1b");
        break;
      case trigger::signal:
        fennik.signal(c.sig);
        break;
      case trigger::hang_up:
        printer.hang_up();
        break;
    }
    program_run r = fennik.finish();
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(keyboard.local_modes(), modes);
    if (c.how != trigger::hang_up) {
      EXPECT_TRUE(same_settings(printer.settings(), before));
      EXPECT_FALSE(printer.held_exclusively());
    }
  }
}

// A Linux terminal sends arrow and function keys as escape sequences, and
// Ctrl-Space as a NUL: each is one key, and none of them is ESC.
TEST_F(Fennik, KeySequencesAreKeysNotEscape) {
  std::string big;
  while (big.size() < 300000) big += "0 0 moveto 100 100 lineto stroke % one line of the job\n";
  write_file(dir_.file("big.ps"), big);
  start({"big.ps"}, true);
  std::string got = printer_.read_until([](const std::string& s) { return s.size() > 10000; });
  keyboard_.reply("\x1b[A");    // arrow up
  keyboard_.reply("\x1bOP");    // F1
  keyboard_.reply("\x1b[15~");  // F5
  keyboard_.reply(std::string(1, '\0'));
  got += printer_.read_job();
  program_run r = program_->finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(got, big + "\x04");
  EXPECT_NE(r.out.find("...Done\n"), std::string::npos);
}

// Started in the background of its terminal (fennik job.ps &), FENNIK must
// not touch the terminal's modes: that would stop it (SIGTTOU) while it
// holds the device raw and locked. It runs as if it had no terminal.
TEST_F(Fennik, InTheBackgroundOfItsTerminalItRunsAsWithoutOne) {
  write_file(dir_.file("job.ps"), "%!PS\n1 2 add\n");
  tcflag_t modes = keyboard_.local_modes();
  program_ = std::make_unique<spawned_program>(
      "bash",
      std::vector<std::string>{"-c", "set -m; \"$0\" job.ps & wait $!", bin_dir() + "/fennik"},
      dir_.path(), std::vector<std::string>{"FENNIK_COM2=" + printer_.device()},
      keyboard_.device());
  EXPECT_EQ(printer_.read_job(), "%!PS\n1 2 add\n\x04");
  program_run r = program_->finish(10);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(keyboard_.local_modes(), modes);
  EXPECT_FALSE(printer_.held_exclusively());
}

// Without a terminal no key can end the wait of -w: it ends at once.
TEST_F(Fennik, WaitWithoutATerminalEndsAtOnce) {
  write_file(dir_.file("job.ps"), "%!PS\n");
  start({"-w", "job.ps"});
  EXPECT_EQ(printer_.read_job(), "%!PS\n\x04");
  program_run r = program_->finish(5);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      "Simple PS.  Press ESC to Quit.\n\nPrinting job.ps......Done (Press any key to exit)\n");
}

TEST_F(Fennik, WaitsForAKeyAfterTheJob) {
  write_file(dir_.file("job.ps"), "%!PS\nshowpage\n");
  start({"-w", "job.ps"}, true);
  EXPECT_EQ(printer_.read_job(), "%!PS\nshowpage\n\x04");
  printer_.reply("%%[ status: idle ]%%\r\n");
  std::string screen = keyboard_.read_until(
      [](const std::string& s) { return s.find("idle ]%%") != std::string::npos; });
  EXPECT_NE(screen.find("%%[ status: idle ]%%"), std::string::npos) << screen;
  keyboard_.reply("\x14");  // Ctrl-T while waiting goes out at once
  EXPECT_EQ(printer_.read_until([](const std::string& s) { return !s.empty(); }), "\x14");
  keyboard_.reply("q");  // any other key ends the run
  program_run r = program_->finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      "Simple PS.  Press ESC to Quit.\n\nPrinting job.ps......Done (Press any key to exit)\n");
}

TEST(FennikCommandLine, SwitchErrorsUsageAndDevices) {
  temp_dir dir;
  const std::string usage =
      "Usage: FENNIK [-p 1|2|3|4] [-b 1200|2400|4800|9600|19200] [-h HW|SW] [-w] [-d] \n"
      "\t-p\tselect COM port to print from (1,2,3 or 4)\n\t-b\tselect speed of COM port\n"
      "\t-h\tselect hardware (HW) or software (SW) handshaking\n"
      "\t-w\twait after printing for any error messages\n"
      "\t-d\tsuppress addition of ^D at end of job\n"
      "Defaults: COM2, 9600 (8-n-1), SW, don't wait, ^D\nFENNIK: Version 1.0 4/91\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"-b1200", "x"}, 1, "", "Unsupported baud rate requested: -b1200.  Exiting.\n"},
      {{"-b", "1200", "x"}, 1, "", "Unsupported baud rate requested: 1200.  Exiting.\n"},
      {{"-p5", "x"}, 1, "", "Illegal port specified: -p5.  Exiting\n"},
      {{"-p", "5", "x"}, 1, "", "Illegal port specified: 5.  Exiting\n"},
      {{"-p"}, 1, "", "Illegal port specified: -p.  Exiting\n"},
      {{"-hX", "x"}, 1, "", "Unknown handshake requested: -hX.  Exiting\n"},
      {{"-?"}, 1, usage, ""},
      {{}, 1, usage, ""},
      {{"-x", "-v"}, 1, "FENNIK: Version 1.0 4/91\n" + usage, "Illegal switch |-x| ignored\n"},
  };
  for (const auto& c : cases) {
    program_run r = run_program("fennik", c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << c.args.size();
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  write_file(dir.file("a.ps"), "%!PS\n");
  for (const char* device : {"/no/such/device", "/dev/null"}) {
    program_run r = run_command(bin_dir() + "/fennik", {"-p3", "a.ps"}, dir.path(), "",
                                {std::string("FENNIK_COM3=") + device});
    EXPECT_EQ(r.status, 1) << device;
    EXPECT_EQ(r.out, "Simple PS.  Press ESC to Quit.\n\nError initalizing COM Port.\n");
    EXPECT_EQ(r.err.rfind(std::string("FENNIK: cannot use ") + device + ": ", 0), 0u) << r.err;
  }
}

}  // namespace
