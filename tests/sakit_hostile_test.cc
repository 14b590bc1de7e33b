// The sakit commands under hostile files, faults and bad input: planted links
// and lists, signals part way, two runs at once, names and numbers the
// diagram files cannot hold, special files in place of inputs. Nothing is
// lost, nothing is written outside the output folder, and every refusal says
// why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/run_program.h"

namespace fs = std::filesystem;

namespace {

// A model with one diagram, 0, holding process 1, external C, store S1 and two flows. Cases that
// need a model that parses write it as m.sa. A layout of it writes 0.DFD with a line that begins
// "P1,Take order", which later tests look for.
const char kModel[] =
    "diagram 0 \"Orders\"\n"
    "process 1 \"Take order\"\n"
    "external C \"Customer\"\n"
    "store S1 \"Orders\"\n"
    "flow \"order\" C -> 1\n"
    "flow \"accepted order\" 1 -> S1\n";

// A diagram file read directly by check, svg, site and text: a title line, one process, one
// external and one flow from E1 into P1. Each object is one comma-separated line.
const char kDiagram[] =
    "T,Orders\n"
    "P1,Take order,3000,4000,600\n"
    "E1,Customer,1000,4000,1200,600\n"
    "F1,order,E1,P1,0,0,0\n";

// An empty part is found in any text, because find of "" returns 0. So a case whose expected
// message is "" passes on any standard error.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The files in a folder, hidden ones too.
std::vector<std::string> listing(const std::string& dir) {
  // The names are sorted so that a test can compare a folder with an exact vector whatever order
  // the directory yields them in.
  std::vector<std::string> names;
  // directory_iterator lists hidden entries but never "." or "..". It does not descend into
  // subfolders, so a check on one folder says nothing about the folders inside it.
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The layout's record of what it wrote (.sakit-layout) is no temporary.
bool any_temporary(const std::string& dir) {
  // Any name with ".sakit-" in it counts as left behind, except the layout's record. Only the
  // given folder is looked at.
  for (const std::string& n : listing(dir)) {
    if (contains(n, ".sakit-") && n != ".sakit-layout") return true;
  }
  return false;
}

// Runs `command` as an unprivileged user when the tests run as root, as an
// attacker who can write to a shared folder would.
void as_other_user(const std::string& command, const std::string& dir) {
  // As root, setpriv runs the command as uid and gid 65534 with no supplementary groups, so
  // whatever it creates belongs to another user. Otherwise the command runs as the current user.
  if (geteuid() == 0) {
    run_command("setpriv",
                {"--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c", command}, dir);
  } else {
    run_command("sh", {"-c", command}, dir);
  }
}

// One row of a table-driven test. setup prepares the fresh folder and may be null. args go to
// sakit. status is the expected exit status. message must occur in standard error. after runs
// further checks on the folder and the run.
struct hostile_case {
  // A description of the case, printed with every failed expectation so the failing row can be
  // found.
  const char* what;
  std::function<void(temp_dir&)> setup;
  std::vector<std::string> args;
  int status;
  std::string message;  // a part of standard error
  // Defaults to null, so rows without further checks can leave it out.
  std::function<void(temp_dir&, const program_run&)> after = nullptr;
};

}  // namespace

// Each row runs in its own temporary folder. Every row, whether sakit refuses or succeeds, must
// also leave no temporary files in that folder.
TEST(SakitHostile, RefusesAndReportsEachCase) {
  // Returns a setup step that writes text as m.sa. text is captured by value so the step still
  // holds it after this call returns.
  auto model = [](const std::string& text) {
    return [text](temp_dir& d) { write_file(d.file("m.sa"), text); };
  };
  // A refused model must leave no diagram file at all. Any name containing ".DFD" fails, which
  // also catches a partly written or renamed output.
  auto nothing_written = [](temp_dir& d, const program_run&) {
    for (const std::string& n : listing(d.path())) EXPECT_FALSE(contains(n, ".DFD")) << n;
  };
  std::string splitters, via;
  for (int i = 1; i <= 70; ++i) {
    splitters += "splitter R" + std::to_string(i) + "\n";
    via += " R" + std::to_string(i);
  }
  // Each row feeds the shared loop below. Rows with a null setup run in an empty folder.
  std::vector<hostile_case> cases = {
      {"an empty -o (an unset shell variable) is a usage error, not /",
       model(kModel),
       {"layout", "m.sa", "-o", ""},
       2,
       "-o needs a directory"},
      {"so for site", nullptr, {"site", "-o", ""}, 2, "sakit site: -o needs a directory"},
      {"and for svg", nullptr, {"svg", "-o", ""}, 2, "sakit svg: -o needs a directory"},
      {"and for text", nullptr, {"text", "-o", ""}, 2, "-o needs a file name"},
      {"a missing -o value", model(kModel), {"layout", "m.sa", "-o"}, 2, "-o needs a directory"},
      {"layout makes the output folder and its parents",
       model(kModel),
       {"layout", "m.sa", "-o", "a/b/c"},
       0,
       "",
       [](temp_dir& d, const program_run&) { EXPECT_TRUE(fs::exists(d.file("a/b/c/0.DFD"))); }},
      {"svg makes it too",
       [](temp_dir& d) { write_file(d.file("0.DFD"), kDiagram); },
       {"svg", "-o", "x/y"},
       0,
       "",
       [](temp_dir& d, const program_run&) {
         // svg made both missing folders, x and x/y, before writing its page.
         EXPECT_TRUE(fs::exists(d.file("x/y/diagram-0.svg")));
       }},
      {"a folder that cannot be made says why",
       [](temp_dir& d) {
         // Written so that site has a diagram to read; the failure must come from the output
         // folder.
         write_file(d.file("0.DFD"), kDiagram);
         // A regular file named "file", so making file/site fails with "Not a directory".
         write_file(d.file("file"), "");
       },
       {"site", "-o", "file/site"},
       2,
       "sakit: cannot make file/site: Not a directory"},
      {"diagram 0 and 00 are one diagram",
       model("diagram 0\nprocess 1 \"A\"\ndiagram 00\nprocess 1 \"B\"\n"),
       {"layout", "m.sa"},
       1,
       "m.sa:3:9: error: diagram 0 is stated twice (first on line 1)",
       nothing_written},
      {"so are 0.1 and 0.01",
       model("diagram 0.1\nprocess 1 \"A\"\ndiagram 0.01\nprocess 1 \"B\"\n"),
       {"layout", "m.sa"},
       1,
       "m.sa:3:9: error: diagram 0.1 is stated twice",
       nothing_written},
      {"a top diagram no command reads again",
       model("diagram 7\nprocess 1 \"A\"\n"),
       {"layout", "m.sa"},
       1,
       "m.sa:1:9: error: diagram 7 is outside the levels",
       nothing_written},
      {"a NUL in a name",
       model(std::string("diagram 0\nprocess 1 \"A") + '\0' + "B\"\n"),
       {"layout", "m.sa"},
       1,
       "m.sa:2:11: error: a name with a NUL character",
       nothing_written},
      {"a trailing backslash",
       model("diagram 0\nexternal C \"Cash\\\\\"\n"),
       {"layout", "m.sa"},
       1,
       "m.sa:2:12: error: a name that ends with a backslash",
       nothing_written},
      {"leading blanks",
       model("diagram 0\nprocess 1 \"  Pay\"\n"),
       {"layout", "m.sa"},
       1,
       "m.sa:2:11: error: a name that begins with a blank",
       nothing_written},
      {"a character outside Latin-1, at its column",
       model("diagram 0\nprocess 1 \"Pay \xE2\x82\xAC\"\n"),
       {"layout", "m.sa"},
       1,
       "m.sa:2:16: error: a character outside Latin-1",
       nothing_written},
      {"a flow line longer than the diagram reader keeps",
       model("diagram 0\nprocess 1 \"A\"\nexternal C \"C\"\n" + splitters +
             "flow \"f\" 1 -> C via" + via + "\n"),
       {"layout", "m.sa"},
       1,
       "m.sa:74:1: error: this flow needs a line of",
       nothing_written},
      {"a device as the model",
       nullptr,
       {"layout", "/dev/zero"},
       2,
       "sakit: cannot read /dev/zero: not a regular file"},
      {"a FIFO as the model",
       [](temp_dir& d) { mkfifo(d.file("m.sa").c_str(), 0600); },
       {"layout", "m.sa"},
       2,
       "sakit: cannot read m.sa: not a regular file"},
      {"a folder as the model",
       [](temp_dir& d) { fs::create_directory(d.file("m.sa")); },
       {"layout", "m.sa"},
       2,
       "sakit: cannot read m.sa: Is a directory"},
      {"a device as the dictionary of check",
       [](temp_dir& d) {
         // A diagram file is present so check gets as far as reading the dictionary.
         write_file(d.file("0.DFD"), kDiagram);
         // data.dct is a link to a device. check must refuse it as not a regular file rather than
         // read from it.
         fs::create_symlink("/dev/zero", d.file("data.dct"));
       },
       {"check"},
       2,
       "sakit: cannot read data.dct: not a regular file"},
      {"and of site",
       [](temp_dir& d) {
         // The same setup as the check row, this time read by site.
         write_file(d.file("0.DFD"), kDiagram);
         fs::create_symlink("/dev/zero", d.file("data.dct"));
       },
       {"site"},
       2,
       "sakit: cannot read data.dct: not a regular file"},
      {"text after the reader dropped an object",
       [](temp_dir& d) { write_file(d.file("0.DFD"), std::string(kDiagram) + "P1,Again,1,1,1\n"); },
       {"text"},
       1,
       "Duplicate process P1 detected!"},
      {"a diagram argument that names no diagram",
       nullptr,
       {"check", "banana"},
       2,
       "sakit: no diagram banana"},
      {"a number without its file",
       [](temp_dir& d) { write_file(d.file("0.DFD"), kDiagram); },
       {"check", "0.9"},
       2,
       "sakit: no diagram 0.9"},
      {"a path",
       [](temp_dir& d) { write_file(d.file("0.DFD"), kDiagram); },
       {"check", "../0"},
       2,
       "sakit: no diagram ../0"},
      {"the same for site, svg and text", nullptr, {"svg", "0.4"}, 2, "sakit: no diagram 0.4"},
      {"control characters in a name reach no terminal",
       [](temp_dir& d) { write_file(d.file("0.DFD"), "P1,Evil\x1B[2J,1000,1000,500\n"); },
       {"check"},
       0,
       "",
       [](temp_dir&, const program_run& r) {
         // The raw control byte must not reach standard output.
         EXPECT_FALSE(contains(r.out, "\x1B")) << r.out;
         // The name still appears, with the byte written in its backslash-x form.
         EXPECT_TRUE(contains(r.out, "Evil\\x1B[2J")) << r.out;
       }},
      {"a long token is cut in its message",
       model("diagram 0\nprocess 1 \"A\" " + std::string(5000, 'x') + "\n"),
       {"layout", "m.sa"},
       1,
       "unexpected '" + std::string(60, 'x') + "...' in a process statement"},
      {"a model file name with a line feed starts no line of the diagram file",
       [](temp_dir& d) { write_file(d.file("m\nP9,Planted,1,1,1.sa"), kModel); },
       {"layout", "m\nP9,Planted,1,1,1.sa"},
       0,
       "",
       [](temp_dir& d, const program_run&) {
         // The layout writes the model's file name into 0.DFD. The line feed inside that name must
         // not start a new line.
         std::string file = read_file(d.file("0.DFD"));
         // Had the line feed been written raw, "P9" would begin a line of its own, where the
         // reader would take it as an object.
         EXPECT_FALSE(contains(file, "\nP9")) << file;
         // The line feed appears escaped as backslash-n, so the planted text stays inside the
         // header line.
         EXPECT_TRUE(contains(file, "m\\nP9,Planted")) << file;
       }},
      {"a short line is reported at its own line",
       [](temp_dir& d) { write_file(d.file("0.DFD"), "T,x\nP1,A,1000,1000\nE1,B,1,1,1,1\n"); },
       {"check"},
       1,
       "",
       [](temp_dir&, const program_run& r) {
         EXPECT_TRUE(contains(r.out, "0.DFD:2: error: the diagram reader: syntax error")) << r.out;
       }},
      {"an undefined route point is reported at its flow's line",
       [](temp_dir& d) {
         write_file(d.file("0.DFD"),
                    "P1,A,1000,1000,500\nE1,B,3000,1000,500,500\nR1,2000,2000\n"
                    "F1,x,E1,P1,0,0,0,R7\nF2,y,P1,E1,0,0,0\n");
       },
       {"check"},
       1,
       "",
       [](temp_dir&, const program_run& r) {
         // Shows that the reader's message keeps the line of the flow that named the point.
         EXPECT_TRUE(
             contains(r.out, "0.DFD:4: error: the diagram reader: Undefined route point R7"))
             << r.out;
       }},
      {"help on a full disk", nullptr, {"--help"}, 2, "Error writing standard output"},
  };
  // A fresh temp_dir per row keeps files from one case out of the next.
  for (const hostile_case& c : cases) {
    temp_dir dir;
    // A row with a null setup runs in an empty folder.
    if (c.setup) c.setup(dir);
    program_run r;
    // The --help row alone goes through sh so that standard output can be redirected to /dev/full,
    // where every write fails. The sakit path is passed as sh's "$0", so the command string needs
    // no quoting of it.
    if (c.args == std::vector<std::string>{"--help"}) {
      r = run_command("sh", {"-c", "\"$0\" --help > /dev/full", bin_dir() + "/sakit"}, dir.path());
    } else {
      // Every other row runs sakit directly with its arguments in the row's folder.
      r = run_program("sakit", c.args, dir.path());
    }
    // The description and standard error are printed with the failure, so a wrong status can be
    // traced to its row.
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    // An empty expected message always matches; see contains.
    EXPECT_TRUE(contains(r.err, c.message)) << c.what << "\n" << r.err;
    if (c.after) c.after(dir, r);
    // Checked for every row, even those expected to fail.
    EXPECT_FALSE(any_temporary(dir.path())) << c.what;
  }
}

// A site list (.sakit-site) that names files outside the site folder, files sakit does not make,
// or a link must not make site delete them.
TEST(SakitHostile, TheSiteListDeletesOnlyItsOwnPagesInsideTheFolder) {
  temp_dir dir;
  write_file(dir.file("0.DFD"), kDiagram);
  write_file(dir.file("data.dct"), "order = PRIMITIVE.\n");
  write_file(dir.file("victim.html"), "keep me\n");
  // The first run creates site/ and its own list.
  ASSERT_EQ(run_program("sakit", {"site"}, dir.path()).status, 0);
  // A subfolder with a page of its own, which no entry in the list may remove.
  fs::create_directory(dir.file("site/sub"));
  write_file(dir.file("site/sub/index.html"), "keep me\n");
  // A link with the name of a diagram page, pointing at a file outside the site folder.
  fs::create_symlink(dir.file("victim.html"), dir.file("site/diagram-0.9.html"));
  // The list is replaced with a parent path, an absolute path, a page in a subfolder, "..", the
  // planted link, a name that is no page, and one real page, diagram-0.html.
  write_file(dir.file("site/.sakit-site"), "../data.dct\n" + dir.file("victim.html") +
                                               "\nsub/index.html\n..\n"
                                               "diagram-0.9.html\nnotes.txt\ndiagram-0.html\n");
  // A second run reads the planted list.
  program_run r = run_program("sakit", {"site"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // Every entry here must be reported as ignored by name. ".." and the real page are not among
  // them.
  for (const std::string& name :
       std::vector<std::string>{"../data.dct", dir.file("victim.html"), "sub/index.html",
                                "diagram-0.9.html", "notes.txt"}) {
    EXPECT_TRUE(contains(r.err, "names '" + name + "', which is no file of the site: ignored"))
        << name << "\n"
        << r.err;
  }
  // The files outside site/ and the page in its subfolder keep their contents.
  EXPECT_EQ(read_file(dir.file("data.dct")), "order = PRIMITIVE.\n");
  EXPECT_EQ(read_file(dir.file("victim.html")), "keep me\n");
  EXPECT_EQ(read_file(dir.file("site/sub/index.html")), "keep me\n");
  // The planted link itself remains a link; it was neither followed nor removed.
  EXPECT_TRUE(fs::is_symlink(dir.file("site/diagram-0.9.html")));
}

// The output file and every temporary name a fixed naming scheme might use are links to a victim
// file, owned by another user.
TEST(SakitHostile, LinksPlantedInTheOutputFolderAreNeverWrittenThrough) {
  temp_dir dir;
  write_file(dir.file("m.sa"), kModel);
  write_file(dir.file("victim"), "precious\n");
  fs::create_directory(dir.file("out"));
  // Others may search the test folder, so user 65534 can reach out/.
  fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
  // out/ is writable by everyone, so the other user can create the links in it.
  fs::permissions(dir.file("out"), fs::perms::all);
  // Every name a temporary file could have had in a fixed scheme, and the
  // output's own name, each a link to the victim, planted by another user.
  as_other_user(
      "for n in 0.DFD.sakit-new .0.DFD.sakit-new 0.DFD.tmp; do ln -s ../victim out/$n; done;"
      " ln -s ../victim out/0.DFD",
      dir.path());
  // Makes sure the links were really created before sakit runs.
  ASSERT_TRUE(fs::is_symlink(dir.file("out/0.DFD")));
  // Without --force, an existing 0.DFD that sakit did not write (here a link) is refused with
  // status 2.
  program_run refused = run_program("sakit", {"layout", "m.sa", "-o", "out"}, dir.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(contains(refused.err, "out/0.DFD was not laid out by sakit")) << refused.err;
  // With --force the output is replaced.
  program_run forced = run_program("sakit", {"layout", "m.sa", "-o", "out", "--force"}, dir.path());
  EXPECT_EQ(forced.status, 0) << forced.err;
  // The victim is unchanged, so the forced write replaced the link rather than writing through it.
  EXPECT_EQ(read_file(dir.file("victim")), "precious\n");
  // out/0.DFD is now a regular file holding the laid-out diagram.
  EXPECT_FALSE(fs::is_symlink(dir.file("out/0.DFD")));
  EXPECT_TRUE(contains(read_file(dir.file("out/0.DFD")), "P1,Take order"));
}

// Signals that arrive while site renames its pages, and one that arrives while layout writes, must
// leave no temporary files. A later run must rebuild normally.
TEST(SakitHostile, ARunStoppedPartWayLeavesNoTemporaryFilesAndTheNextRunRebuilds) {
  temp_dir dir;
  // Part of the example project: the diagram files and the dictionary.
  for (const char* name : {"-.DFD", "0.DFD", "01.DFD", "03.DFD", "031.DFD", "data.dct"}) {
    fs::copy_file(source_dir() + "/examples/orders/" + name, dir.file(name));
  }
  // Every signal that ends a process, while the pages are being renamed
  // into place.
  for (const char* sig : {"SIGTERM", "SIGINT", "SIGHUP", "SIGQUIT", "SIGPIPE", "SIGALRM", "SIGUSR1",
                          "SIGUSR2", "SIGXCPU"}) {
    // strace follows child processes (-f), drops its own trace (-o /dev/null), and delivers the
    // signal to sakit at its third rename call.
    program_run stopped = run_command(
        "strace",
        {"-f", "-o", "/dev/null", "-e", std::string("inject=rename:signal=") + sig + ":when=3",
         bin_dir() + "/sakit", "site"},
        dir.path());
    // A run stopped by the signal must not report success.
    EXPECT_NE(stopped.status, 0) << sig;
    // By the third rename the site folder already exists.
    EXPECT_TRUE(fs::exists(dir.file("site"))) << sig;
    // Nothing half-written is left in site/.
    EXPECT_FALSE(any_temporary(dir.file("site"))) << sig;
    // The next run must rebuild the site from the folder the stopped run left.
    program_run again = run_program("sakit", {"site"}, dir.path());
    EXPECT_EQ(again.status, 0) << sig << "\n" << again.err;
    // After the full run, the site list must be in place.
    EXPECT_TRUE(fs::exists(dir.file("site/.sakit-site")));
    // The site folder is removed, so each signal starts from no site folder.
    fs::remove_all(dir.file("site"));
  }
  // The layout too, stopped while it writes its files.
  write_file(dir.file("lib.sa"), read_file(source_dir() + "/examples/library/library.sa"));
  // The same injection, this time SIGTERM on the second write call of a layout into lib.
  program_run stopped =
      run_command("strace",
                  {"-f", "-o", "/dev/null", "-e", "inject=write:signal=SIGTERM:when=2",
                   bin_dir() + "/sakit", "layout", "lib.sa", "-o", "lib"},
                  dir.path());
  EXPECT_NE(stopped.status, 0);
  // The signal may come before the output folder exists; only a folder that was made is checked.
  if (fs::exists(dir.file("lib"))) {
    EXPECT_FALSE(any_temporary(dir.file("lib")));
  }
}

// Two layouts that write into one folder at the same time must each leave a complete set of files,
// never a mix of the two.
TEST(SakitHostile, TwoRunsIntoOneFolderEachWriteWholeSets) {
  temp_dir dir;
  std::string a = kModel, b = kModel;
  // "Take order" is ten characters, so b's top diagram differs from a's by one word.
  b.replace(b.find("Take order"), 10, "Take offer");
  // A child diagram 0.1 makes each run write two files, 0.DFD and 01.DFD, so a mixed set can be
  // detected.
  a += "diagram 0.1 \"Inside A\"\nprocess 1 \"Check A\"\nboundary B1\nflow \"order\" B1 -> 1\n";
  b += "diagram 0.1 \"Inside B\"\nprocess 1 \"Check B\"\nboundary B1\nflow \"order\" B1 -> 1\n";
  write_file(dir.file("a.sa"), a);
  write_file(dir.file("b.sa"), b);
  // Four rounds give the two runs several chances to overlap in different orders.
  for (int round = 0; round < 4; ++round) {
    // Both runs are started before either is awaited, so they run at once.
    spawned_program first(bin_dir() + "/sakit", {"layout", "a.sa", "-o", "out"}, dir.path());
    spawned_program second(bin_dir() + "/sakit", {"layout", "b.sa", "-o", "out"}, dir.path());
    EXPECT_EQ(first.finish().status, 0);
    EXPECT_EQ(second.finish().status, 0);
    // The set on disk is whichever run finished its writing last.
    std::string top = read_file(dir.file("out/0.DFD")), child = read_file(dir.file("out/01.DFD"));
    // The header names the model as "../a.sa", as seen from out/. Both files must name the same
    // model.
    bool from_a = contains(top, "from ../a.sa"), child_from_a = contains(child, "from ../a.sa");
    EXPECT_EQ(from_a, child_from_a) << "round " << round;
    // The contents must match the header's model, not only the header line.
    EXPECT_TRUE(contains(top, from_a ? "Take order" : "Take offer"));
    EXPECT_TRUE(contains(child, from_a ? "Check A" : "Check B"));
    // Exactly the layout's record and the two diagram files are left; no temporary file from
    // either run remains.
    EXPECT_EQ(listing(dir.file("out")),
              (std::vector<std::string>{".sakit-layout", "0.DFD", "01.DFD"}));
    // text must read the set back without error.
    program_run back = run_program("sakit", {"text"}, dir.file("out"));
    EXPECT_EQ(back.status, 0) << back.err;
  }
}

// While another process holds the folder's lock, a layout must not write into it.
TEST(SakitHostile, ASecondRunWaitsForTheLockOnTheFolder) {
  temp_dir dir;
  write_file(dir.file("m.sa"), kModel);
  fs::create_directory(dir.file("out"));
  // An exclusive flock on out/, as another run holding it would take.
  int fd = open(dir.file("out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  // Started while the lock is held.
  spawned_program run(bin_dir() + "/sakit", {"layout", "m.sa", "-o", "out"}, dir.path());
  // Far longer than the layout of this model takes: had the run not waited,
  // its file would be there. (A slow machine can only make this pass.)
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // No output while the lock is held.
  EXPECT_FALSE(fs::exists(dir.file("out/0.DFD")));
  // Closing the descriptor releases the lock.
  close(fd);
  // Once the lock is free, the waiting run finishes.
  EXPECT_EQ(run.finish().status, 0);
  EXPECT_TRUE(fs::exists(dir.file("out/0.DFD")));
}

// A model that begins with a byte-order mark, followed by names with non-ASCII letters.
TEST(SakitHostile, OneEncodingFromTheModelToEveryOutput) {
  temp_dir dir;
  // UTF-8 with a byte-order mark, as some editors save it.
  write_file(dir.file("m.sa"),
             "\xEF\xBB\xBF"
             "diagram 0 \"Caf\xC3\xA9\"\nprocess 1 \"Br\xC3\xBChe\"\n"
             "external C \"G\xC3\xA4st\"\nflow \"caf\xC3\xA9 order\" C -> 1\n"
             "flow \"bill\" 1 -> C\n");
  // The mark must not stop the layout or end up in the first diagram line.
  ASSERT_EQ(run_program("sakit", {"layout", "m.sa"}, dir.path()).status, 0);
  // Only "bill" is defined, so check reports the other flow by name.
  write_file(dir.file("data.dct"), "bill = PRIMITIVE.\n");
  std::string file = read_file(dir.file("0.DFD"));
  EXPECT_TRUE(contains(file, "T,Caf\xE9\n")) << file;  // Latin-1, what TOLVEX draws
  // The diagram files hold each such character as one byte.
  EXPECT_TRUE(contains(file, "Br\xFChe"));
  // text converts the names back into UTF-8.
  program_run text = run_program("sakit", {"text"}, dir.path());
  EXPECT_TRUE(contains(text.out, "\"Br\xC3\xBChe\"")) << text.out;
  // The JSON findings carry the flow name in UTF-8.
  program_run json = run_program("sakit", {"check", "--format", "json"}, dir.path());
  EXPECT_TRUE(contains(json.out, "caf\xC3\xA9 order")) << json.out;
  // So do the plain findings.
  program_run plain = run_program("sakit", {"check"}, dir.path());
  EXPECT_TRUE(contains(plain.out, "caf\xC3\xA9 order")) << plain.out;
  // A model that is no UTF-8 is read as Latin-1.
  write_file(dir.file("l.sa"), "diagram 0 \"Caf\xE9\"\nprocess 1 \"A\"\n");
  // A model that is not UTF-8 gives the same diagram bytes as the UTF-8 one.
  ASSERT_EQ(run_program("sakit", {"layout", "l.sa", "-o", "l"}, dir.path()).status, 0);
  EXPECT_TRUE(contains(read_file(dir.file("l/0.DFD")), "T,Caf\xE9\n"));
}

// Names in SARIF artifact URIs are percent-encoded.
TEST(SakitHostile, SarifUrisArePercentEncoded) {
  temp_dir dir;
  write_file(dir.file("0.DFD"), "P37,A,1000,1000,500\n");
  // A diagram file name containing '#', which in a URI would begin a fragment.
  write_file(dir.file("0#.DFD"), "P1,Lonely,1000,1000,500\n");
  program_run r = run_program("sakit", {"check", "--format", "sarif"}, dir.path());
  // '#' appears as %23.
  EXPECT_TRUE(contains(r.out, "\"uri\":\"0%23.DFD\"")) << r.out;
  // The raw name must not appear as a uri.
  EXPECT_FALSE(contains(r.out, "\"uri\":\"0#.DFD\""));
  // A model named by its absolute path: a file URI, not a bare path.
  write_file(dir.file("m sa.sa"), "diagram 0\nprocess 1 \"Lonely\"\n");
  program_run model =
      run_program("sakit", {"check", "--format", "sarif", dir.file("m sa.sa")}, dir.path());
  EXPECT_TRUE(contains(model.out, "\"uri\":\"file://" + dir.path() + "/m%20sa.sa\"")) << model.out;
}

// Written files reach the disk before they are renamed into place, and the folder is synced after
// the rename.
TEST(SakitHostile, FilesAreOnTheDiskBeforeTheyAreRenamed) {
  temp_dir dir;
  write_file(dir.file("m.sa"), kModel);
  // Only fsync and rename calls are traced, to standard error. Sanitizer leak detection is turned
  // off for the traced run.
  program_run traced = run_command(
      "strace",
      {"-f", "-e", "trace=fsync,rename,renameat,renameat2", bin_dir() + "/sakit", "layout", "m.sa"},
      dir.path(), "", {"ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(traced.status, 0) << traced.err;
  // Worked order: the first fsync must appear in the trace before the first rename.
  std::size_t synced = traced.err.find("fsync(");
  std::size_t renamed = traced.err.find("rename");
  ASSERT_NE(synced, std::string::npos) << traced.err;
  ASSERT_NE(renamed, std::string::npos) << traced.err;
  // An fsync after the rename shows the folder was synced too.
  EXPECT_LT(synced, renamed) << traced.err;
  // And the folder after the rename.
  EXPECT_NE(traced.err.find("fsync(", renamed), std::string::npos) << traced.err;
}

// A clean run removes its own pages that a list left behind by an interrupted run no longer names.
TEST(SakitHostile, ACleanSiteRunRemovesPagesOfItsOwnTheListMissed) {
  temp_dir dir;
  write_file(dir.file("0.DFD"), kDiagram);
  // A child diagram, so the first run writes diagram-0.1.html.
  write_file(dir.file("01.DFD"), "P1,Inside,1000,1000,500\n");
  ASSERT_EQ(run_program("sakit", {"site"}, dir.path()).status, 0);
  // A run stopped after it renamed a list without the page of a diagram
  // deleted since: the page stays, and no list names it.
  fs::remove(dir.file("01.DFD"));
  write_file(dir.file("site/.sakit-site"), "diagram-0.html\n");
  // A file sakit did not write, which must survive.
  write_file(dir.file("site/notes.html"), "mine\n");
  ASSERT_EQ(run_program("sakit", {"site"}, dir.path()).status, 0);
  // The orphaned child page was removed although no list named it.
  EXPECT_FALSE(fs::exists(dir.file("site/diagram-0.1.html")));
  // A file that is not one of site's pages stays.
  EXPECT_EQ(read_file(dir.file("site/notes.html")), "mine\n");
}

// Above an expansion bound, a balance between a process and its child diagram is reported as
// undecided instead of being computed.
TEST(SakitHostile, ABalanceTheExpansionBoundStopsIsSaidToBeUndecided) {
  temp_dir dir;
  // Process 1 takes "big" from E1 and sends "out" to E2.
  write_file(dir.file("0.DFD"),
             "P1,Sort,3000,4000,600\nE1,Source,1000,4000,1200,600\n"
             "E2,Sink,6000,4000,1200,600\nF1,big,E1,P1,0,0,0\nF2,out,P1,E2,0,0,0\n");
  // The child diagram 0.1 takes in only "part 1" and sends out "out".
  write_file(dir.file("01.DFD"),
             "P1,Part,3000,4000,600\nB1,1000,4000\nB2,6000,4000\n"
             "F1,part 1,B1,P1,0,0,0\nF2,out,P1,B2,0,0,0\n");
  for (int parts : {4000, 4200}) {
    // "big" is defined as the sum of parts 1 to N, each of them primitive.
    std::string dictionary = "big = part 1";
    for (int i = 2; i <= parts; ++i) dictionary += " + part " + std::to_string(i);
    dictionary += ".\nout = PRIMITIVE.\n";
    for (int i = 1; i <= parts; ++i) dictionary += "part " + std::to_string(i) + " = PRIMITIVE.\n";
    write_file(dir.file("data.dct"), dictionary);
    // Checks only diagram 0.1 against its parent.
    program_run r = run_program("sakit", {"check", "0.1"}, dir.path());
    if (parts == 4000) {
      // With 4000 parts the child lacks parts 2 to 4000, 3999 names. The message lists some of
      // them and then "and 3989 more", so ten names are listed.
      EXPECT_TRUE(contains(r.out, "it lacks \"part 2\", \"part 3\"")) << r.out;
      EXPECT_TRUE(contains(r.out, " and 3989 more [balance-missing-input]")) << r.out;
    } else {
      // With 4200 parts the definition exceeds 4096 names. The result is a warning, so the status
      // is 0.
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_TRUE(contains(r.out,
                           "0.DFD:4: warning: the definition of \"big\" reaches more than "
                           "4096 names: its balance between process 1 and diagram 0.1 is "
                           "not decided [balance-undecided]"))
          << r.out;
    }
  }
}

// A file size limit of 0 must be reported with the system's reason and status 2.
TEST(SakitHostile, AFileSizeLimitIsReportedAsSuch) {
  temp_dir dir;
  write_file(dir.file("m.sa"), kModel);
  // One layout, one svg and one site run.
  for (const std::string command : {"layout m.sa", "svg", "site"}) {
    // svg and site need a diagram file. This write is made by the test, not under the limit.
    if (command != "layout m.sa") write_file(dir.file("0.DFD"), kDiagram);
    // ulimit -f 0 makes any write to a file fail. Each run gets its own output folder from the
    // command's first three letters: out-lay, out-svg, out-sit.
    program_run r =
        run_command("bash",
                    {"-c", "ulimit -f 0; \"$0\" " + command + " -o out-" + command.substr(0, 3),
                     bin_dir() + "/sakit"},
                    dir.path());
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_TRUE(contains(r.err, "File too large")) << command << "\n" << r.err;
  }
}

// The second round: outputs written only where they should be, the
// analyst's files never replaced, inputs that are not what they claim
// refused by name, numbers and positions a diagram file cannot hold refused.
TEST(SakitHostile, SecondRoundCases) {
  // The same model-writing setup as in the first table.
  auto model = [](const std::string& text) {
    return [text](temp_dir& d) { write_file(d.file("m.sa"), text); };
  };
  // A setup step that writes kDiagram as 0.DFD, then runs the further step it was given.
  auto diagram_and = [](std::function<void(temp_dir&)> more) {
    return [more](temp_dir& d) {
      write_file(d.file("0.DFD"), kDiagram);
      more(d);
    };
  };
  // A refused layout must leave no 0.DFD.
  auto no_diagram_written = [](temp_dir& d, const program_run&) {
    EXPECT_FALSE(fs::exists(d.file("0.DFD")));
  };
  // 255 splitters of the analyst's, then two flows between one pair that
  // the layout bends apart through splitters of its own.
  std::string full = "diagram 0\nprocess 1 \"A\"\nexternal C \"C\"\n";
  // 255 splitters of the model's own fill the route-point numbers up to R255.
  for (int i = 1; i <= 255; ++i) full += "splitter R" + std::to_string(i) + " at 100 100\n";
  // Two flows between the same pair, which the layout bends apart through splitters of its own.
  // The first of these would need R256.
  full += "flow \"x\" 1 -> C\nflow \"y\" 1 -> C\n";
  std::vector<hostile_case> cases = {
      {"svg replaces a link planted at its output, never writing through it",
       diagram_and([](temp_dir& d) {
         // A file that must keep its contents.
         write_file(d.file("victim"), "precious\n");
         fs::create_directory(d.file("out"));
         // The svg's output name is a relative link to the victim.
         fs::create_symlink("../victim", d.file("out/diagram-0.svg"));
       }),
       {"svg", "-o", "out"},
       0,
       "",
       [](temp_dir& d, const program_run&) {
         // The victim keeps its contents, and the output is now a regular svg file instead of the
         // link.
         EXPECT_EQ(read_file(d.file("victim")), "precious\n");
         EXPECT_FALSE(fs::is_symlink(d.file("out/diagram-0.svg")));
         EXPECT_TRUE(contains(read_file(d.file("out/diagram-0.svg")), "<svg"));
       }},
      {"svg replaces a FIFO at its output instead of blocking on it",
       diagram_and([](temp_dir& d) {
         // A FIFO at the output name. Opening it to write would wait for a reader; the timeout in
         // the loop catches such a run.
         fs::create_directory(d.file("out"));
         mkfifo(d.file("out/diagram-0.svg").c_str(), 0600);
       }),
       {"svg", "-o", "out"},
       0,
       "",
       [](temp_dir& d, const program_run&) {
         // The FIFO was replaced by a regular file.
         EXPECT_TRUE(fs::is_regular_file(d.file("out/diagram-0.svg")));
       }},
      {"layout leaves the analyst's own minispec alone",
       [](temp_dir& d) {
         // The model gives process 1 of diagram 0.1 a one-line minispec, which layout would write
         // as 01.MS1.
         write_file(d.file("m.sa"), std::string(kModel) + "diagram 0.1\nprocess 1 \"A\"\n| x\n");
         // 01.MS1 already exists, with the analyst's own text.
         write_file(d.file("01.MS1"), "my own words\n");
       },
       {"layout", "m.sa"},
       2,
       "sakit layout: ./01.MS1 was not written by sakit and is left as it is (--force replaces it)",
       [](temp_dir& d, const program_run&) {
         // The refusal leaves the minispec untouched.
         EXPECT_EQ(read_file(d.file("01.MS1")), "my own words\n");
         // Nothing is written at all, not even the diagram file that had no conflict.
         EXPECT_FALSE(fs::exists(d.file("0.DFD")));
       }},
      {"a minispec under the context process",
       model("diagram -1\nprocess 0 \"System\"\n| does it all\n"),
       {"layout", "m.sa"},
       1,
       "m.sa:3:1: error: the context process has no minispec",
       no_diagram_written},
      {"a minispec under a process whose number names no file",
       model("diagram 0\nprocess 200 \"A\"\n| x\n"),
       {"layout", "m.sa"},
       1,
       "m.sa:3:1: error: process 200 can have no minispec file",
       no_diagram_written},
      {"route points the layout would number past 255",
       model(full),
       {"layout", "m.sa"},
       1,
       "m.sa:1:1: error: diagram 0 would need R256, but a diagram file holds objects 0 to 255",
       no_diagram_written},
      {"every object placed outside the frame",
       model("diagram 0\nprocess 1 \"A\" at -5000 -5000 radius 500\n"),
       {"layout", "m.sa"},
       1,
       "m.sa:2:15: error: process 1 lies outside the frame: at -5000 -5000",
       no_diagram_written},
      {"a FIFO named as a diagram file",
       diagram_and([](temp_dir& d) { mkfifo(d.file("01.DFD").c_str(), 0600); }),
       {"check"},
       2,
       "sakit: cannot read 01.DFD: not a regular file"},
      {"a folder named as a diagram file",
       diagram_and([](temp_dir& d) { fs::create_directory(d.file("01.DFD")); }),
       {"site"},
       2,
       "sakit: cannot read 01.DFD: Is a directory"},
      {"a dangling link named as a diagram file",
       diagram_and([](temp_dir& d) { fs::create_symlink("gone", d.file("01.DFD")); }),
       {"check"},
       2,
       "sakit: cannot read 01.DFD: a link to nothing"},
      {"a FIFO named as a minispec",
       diagram_and([](temp_dir& d) { mkfifo(d.file("0.MS1").c_str(), 0600); }),
       {"site"},
       2,
       "sakit: cannot read 0.MS1: not a regular file"},
      {"text to standard output writes a minispec's NUL and all after it",
       diagram_and([](temp_dir& d) {
         // A NUL byte partway through a minispec.
         write_file(d.file("0.MS1"), std::string("first\n") + '\0' + "after\nlast\n");
       }),
       {"text"},
       0,
       "",
       [](temp_dir& d, const program_run& r) {
         // The line after the NUL still appears, so text did not stop reading at it.
         EXPECT_TRUE(contains(r.out, "| last")) << r.out;
         // Writing to a file with -o must give the same bytes as writing to standard output.
         ASSERT_EQ(run_program("sakit", {"text", "-o", "m.sa"}, d.path()).status, 0);
         EXPECT_EQ(r.out, read_file(d.file("m.sa")));
       }},
      {"text with no diagram files writes nothing",
       nullptr,
       {"text", "-o", "m.sa"},
       2,
       "sakit: no diagram files here (give a model file or run in a project folder)",
       [](temp_dir& d, const program_run&) { EXPECT_FALSE(fs::exists(d.file("m.sa"))); }},
      {"check in a folder without diagrams (a CI job at the wrong folder) fails",
       nullptr,
       {"check"},
       2,
       "sakit: no diagram files here (give a model file or run in a project folder)"},
      {"so does site, writing nothing",
       nullptr,
       {"site"},
       2,
       "sakit: no diagram files here",
       [](temp_dir& d, const program_run&) { EXPECT_FALSE(fs::exists(d.file("site"))); }},
      {"and svg", nullptr, {"svg"}, 2, "sakit: no diagram files here"},
      {"a C1 control in a name reaches no terminal and no page",
       [](temp_dir& d) {
         // A name with a C1 control byte in it.
         write_file(d.file("0.DFD"),
                    "P1,Evil\x9B"
                    "2J,1000,1000,500\n");
       },
       {"site"},
       0,
       "",
       [](temp_dir& d, const program_run&) {
         // The page must not contain the UTF-8 form of that byte.
         std::string page = read_file(d.file("site/diagram-0.html"));
         EXPECT_FALSE(contains(page, "\xC2\x9B")) << page;
         // The name remains, with the byte left out.
         EXPECT_TRUE(contains(page, "Evil2J"));
         program_run check = run_program("sakit", {"check"}, d.path());
         // check shows the byte in its backslash-x form.
         EXPECT_TRUE(contains(check.out, "Evil\\x9B2J")) << check.out;
       }},
      {"a misspelt rule in an allowance is a finding at its line",
       [](temp_dir& d) {
         write_file(d.file("0.DFD"),
                    "P1,A,1000,1000,500\nE1,B,3000,1000,500,500\n"
                    "* sakit: allow unconected E1 -- a typo\n");
       },
       {"check"},
       1,
       "",
       [](temp_dir&, const program_run& r) {
         // The misspelt name is an error finding at the allowance's line, so the status is 1.
         EXPECT_TRUE(contains(r.out,
                              "0.DFD:3: error: the allowance names 'unconected', which is no "
                              "rule of sakit check: it allows nothing [allow-unknown-rule]"))
             << r.out;
         // The finding it was meant to allow is still reported.
         EXPECT_TRUE(contains(r.out, "[unconnected]")) << r.out;
       }},
      {"'allow' must stand alone",
       [](temp_dir& d) {
         // "allowunconnected" is not read as an allowance.
         write_file(d.file("0.DFD"),
                    "P1,A,1000,1000,500\nE1,B,3000,1000,500,500\n"
                    "* sakit: allowunconnected E1 -- glued\n");
       },
       {"check"},
       0,
       "",
       [](temp_dir&, const program_run& r) {
         EXPECT_TRUE(contains(r.out, "0.DFD:2: warning: external E1")) << r.out;
       }},
      {"a minispec of megabytes makes no page of megabytes",
       diagram_and([](temp_dir& d) {
         // About three megabytes of one repeated line, then a last line that must not reach the
         // page.
         std::string big;
         while (big.size() < 3 * 1024 * 1024) big += "Take the order and file it.\n";
         write_file(d.file("0.MS1"), big + "the very last line\n");
       }),
       {"site"},
       0,
       "",
       [](temp_dir& d, const program_run&) {
         std::string page = read_file(d.file("site/diagram-0.html"));
         // The page stays under 200 KB.
         EXPECT_LT(page.size(), 200u * 1024);
         // The page says it was cut.
         EXPECT_TRUE(contains(page, "Only the first 64 KB of ")) << page.substr(page.size() - 400);
         // The text beyond the cut is absent.
         EXPECT_FALSE(contains(page, "the very last line"));
         std::string index = read_file(d.file("site/index.html"));
         // The index stays small and still links the minispec.
         EXPECT_LT(index.size(), 20u * 1024);
         EXPECT_TRUE(contains(index, ">0 minispec 1 Take order</a>")) << index;
       }},
      {"a run that may not wait for the folder's lock",
       model(kModel),
       {"layout", "m.sa", "--no-wait"},
       0,
       "",
       [](temp_dir& d, const program_run&) { EXPECT_TRUE(fs::exists(d.file("0.DFD"))); }},
  };
  // As in the first loop, each row runs in a fresh folder, with the same checks after it.
  for (const hostile_case& c : cases) {
    temp_dir dir;
    if (c.setup) c.setup(dir);
    // A run that blocks (on a FIFO, say) is killed and fails its case.
    std::vector<std::string> args = {"60", bin_dir() + "/sakit"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // sakit runs under timeout, in the row's folder.
    program_run r = run_command("timeout", args, dir.path());
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_TRUE(contains(r.err, c.message)) << c.what << "\n" << r.err;
    if (c.after) c.after(dir, r);
    EXPECT_FALSE(any_temporary(dir.path())) << c.what;
  }
}

// A minispec linked to a file outside the project folder is read only with --follow-links. A link
// inside the project is read as usual.
TEST(SakitHostile, ALinkOutOfTheProjectIsReadOnlyWhenAskedFor) {
  temp_dir dir;
  fs::create_directory(dir.file("project"));
  // A second process, P2, so that both 0.MS1 and 0.MS2 belong to diagram 0.
  write_file(dir.file("project/0.DFD"), std::string(kDiagram) + "P2,Ship,5000,4000,600\n");
  write_file(dir.file("secret"), "the secret\n");
  // 0.MS1 is an absolute link to a file outside project/.
  fs::create_symlink(dir.file("secret"), dir.file("project/0.MS1"));
  // A link inside the project is an ordinary input.
  write_file(dir.file("project/shared.txt"), "inside\n");
  // 0.MS2 is a relative link to a file inside project/.
  fs::create_symlink("shared.txt", dir.file("project/0.MS2"));
  // The run is made in the project folder.
  program_run r = run_program("sakit", {"site"}, dir.file("project"));
  EXPECT_EQ(r.status, 0) << r.err;
  // The outside link brings a warning, not a refusal, so the status is 0.
  EXPECT_TRUE(contains(r.err,
                       "sakit: warning: 0.MS1 is a link to a file outside the project folder: "
                       "not read (--follow-links reads it)"))
      << r.err;
  // The page holds the text from inside the project but not the linked outside file.
  std::string page = read_file(dir.file("project/site/diagram-0.html"));
  EXPECT_FALSE(contains(page, "the secret"));
  EXPECT_TRUE(contains(page, "inside"));
  // With --follow-links the outside file is read into the page.
  ASSERT_EQ(run_program("sakit", {"site", "--follow-links"}, dir.file("project")).status, 0);
  EXPECT_TRUE(contains(read_file(dir.file("project/site/diagram-0.html")), "the secret"));
}

// Layout replaces a minispec it wrote itself when the model changes, but refuses one edited by
// hand unless --force is given.
TEST(SakitHostile, TheLayoutRecognisesTheMinispecsItWrote) {
  temp_dir dir;
  std::string m = std::string(kModel) + "diagram 0.1\nprocess 1 \"A\"\n| first words\n";
  write_file(dir.file("m.sa"), m);
  // The first layout writes 01.MS1 from the model's minispec line, without the "| " prefix.
  ASSERT_EQ(run_program("sakit", {"layout", "m.sa"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir.file("01.MS1")), "first words\n");
  // Its own file, changed in the model: replaced.
  m.replace(m.find("first"), 5, "other");
  write_file(dir.file("m.sa"), m);
  // The file is as layout left it, so the changed model replaces it.
  ASSERT_EQ(run_program("sakit", {"layout", "m.sa"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir.file("01.MS1")), "other words\n");
  // Edited by hand since: the analyst's now, replaced only with --force.
  write_file(dir.file("01.MS1"), "edited by hand\n");
  m.replace(m.find("other"), 5, "third");
  write_file(dir.file("m.sa"), m);
  // Refused with status 2, and the file keeps the hand edit.
  program_run refused = run_program("sakit", {"layout", "m.sa"}, dir.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(read_file(dir.file("01.MS1")), "edited by hand\n");
  // --force replaces it with the model's text.
  ASSERT_EQ(run_program("sakit", {"layout", "m.sa", "--force"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir.file("01.MS1")), "third words\n");
}

// Layout does not reuse positions from an earlier 0.DFD that lie far outside the frame.
TEST(SakitHostile, AnEarlierDrawingOutsideTheFrameIsNotKept) {
  temp_dir dir;
  write_file(dir.file("m.sa"), kModel);
  ASSERT_EQ(run_program("sakit", {"layout", "m.sa"}, dir.path()).status, 0);
  std::string file = read_file(dir.file("0.DFD"));
  // The shapes moved far out, a name offset far off, as a hand edit could.
  std::size_t p1 = file.find("\nP1,Take order,");
  std::size_t end = file.find('\n', p1 + 1);
  file.replace(p1, end - p1, "\nP1,Take order,70000,99999,600");
  // F1's sixth field is set to 30000.
  std::size_t f1 = file.find("\nF1,order,");
  end = file.find('\n', f1 + 1);
  file.replace(f1, end - f1, "\nF1,order,E1,P1,0,30000,0");
  write_file(dir.file("0.DFD"), file);
  // A second layout reads the edited file.
  program_run r = run_program("sakit", {"layout", "m.sa"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  program_run check = run_program("sakit", {"text"}, dir.path());
  // text shows neither of the planted values.
  EXPECT_FALSE(contains(check.out, "70000")) << check.out;
  EXPECT_FALSE(contains(check.out, "30000")) << check.out;
  EXPECT_FALSE(contains(check.out, "-31073")) << check.out;
}

// With --no-wait, a held lock is refused at once. Without it, the run says it is waiting and goes
// on once the lock is released.
TEST(SakitHostile, WaitingForTheLockIsSaidAndNeedNotBeDone) {
  temp_dir dir;
  write_file(dir.file("m.sa"), kModel);
  // An exclusive lock on the project folder itself, where layout writes when no -o is given.
  int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  // Status 2 and no diagram written.
  program_run refused = run_program("sakit", {"layout", "m.sa", "--no-wait"}, dir.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(contains(refused.err, "sakit: another sakit run is writing in .")) << refused.err;
  EXPECT_FALSE(fs::exists(dir.file("0.DFD")));
  // The same run without --no-wait, started while the lock is still held.
  spawned_program waiting(bin_dir() + "/sakit", {"layout", "m.sa"}, dir.path());
  // Two seconds of waiting before the lock is released.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  close(fd);
  program_run done = waiting.finish();
  EXPECT_EQ(done.status, 0) << done.err;
  // Standard error tells the user it waited.
  EXPECT_TRUE(contains(done.err, "sakit: waiting for another sakit run in .\n")) << done.err;
  EXPECT_TRUE(fs::exists(dir.file("0.DFD")));
}
