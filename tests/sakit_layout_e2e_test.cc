// `sakit layout` and `sakit text` as users run them: the way from diagram
// files to text and back is exact, and a laid-out diagram reads like one an
// analyst drew, checked from the written files themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sa/dictionary/dict_store.h"
#include "sa/geometry/name_fit.h"
#include "sa/geometry/page.h"
#include "sa/geometry/plane.h"
#include "sa/layout/drawing_metrics.h"
#include "sa/project/project.h"
#include "testing/captured_streams.h"
#include "testing/generated_shapes.h"
#include "testing/run_program.h"

namespace fs = std::filesystem;

namespace {

// Every line but the first (the layout's own mark).
std::string after_first_line(const std::string& text) { return text.substr(text.find('\n') + 1); }

std::vector<std::string> diagram_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    if (n.size() > 4 && n.substr(n.size() - 4) == ".DFD") names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A model of up to 30 objects a diagram, from a seed.
std::string generated_model(unsigned seed) {
  std::mt19937 rng(seed);
  auto word = [&] { return std::string(kGeneratedWords[rng() % kGeneratedWordCount]); };
  std::string text;
  for (const char* number : {"0", "0.1"}) {
    text += std::string("diagram ") + number + " \"Generated " + std::to_string(seed) + "\"\n";
    int processes = 6 + static_cast<int>(rng() % 7), externals = 2 + static_cast<int>(rng() % 3),
        stores = 2 + static_cast<int>(rng() % 3);
    std::vector<std::string> ids;
    text += generated_shapes(processes, externals, stores, word, ids);
    int flows = 30 - static_cast<int>(ids.size());
    for (int i = 0; i < flows; ++i) {
      std::string from = std::to_string(1 + rng() % processes);
      std::string to = ids[rng() % ids.size()];
      if (to == from) continue;
      text += "flow \"" + word() + " " + std::to_string(i) + "\" " + from +
              (rng() % 4 ? " -> " : " <-> ") + to + "\n";
    }
  }
  return text;
}

struct box {
  double x0, y0, x1, y1;
};
bool overlap(const box& a, const box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The diagrams of the files in `dir` (all, or those of `numbers`), without
// the dictionary or parents; what the readers said goes to `messages`.
project diagrams_in(const std::string& dir, const std::vector<std::string>& numbers = {},
                    std::string* messages = nullptr) {
  scoped_temp_cwd keep;  // load_project reads the current directory
  fs::current_path(dir);
  captured_streams quiet;
  load_options options;
  options.dictionary = false;
  options.parents = false;
  project p = load_project(numbers, options);
  if (messages) *messages = quiet.err();
  return p;
}

// The properties of a drawing an analyst would accept, from diagram files
// in `dir`: shapes inside the frame and apart, flow names off the shapes,
// route points outside the shapes a flow clips to.
// With `no_collisions`, also nothing else a reader would call a collision
// (with pins the layout does not reach that on every model yet).
void expect_drawable(const std::string& dir, bool no_collisions = false) {
  std::string messages;
  project p = diagrams_in(dir, {}, &messages);
  ASSERT_EQ(messages, "");
  for (const project_diagram& d : p.diagrams) {
    SCOPED_TRACE(d.file);
    // What a reader would call a collision: lines through shapes, names over
    // shapes or crossed by other lines or nearer another line, stacked heads.
    // Names are never split inside a word; with `no_collisions` nothing
    // else collides either.
    for (const std::string& c : measure_drawing(d).collisions) {
      bool always = c.find("split inside a word") != std::string::npos;
      if (always || no_collisions) ADD_FAILURE() << c;
    }
    std::vector<box> shapes;
    std::vector<const project_object*> owners;
    for (const project_object& o : d.objects) {
      if (o.letter == 'P')
        shapes.push_back({double(o.x - o.radius), double(o.y - o.radius), double(o.x + o.radius),
                          double(o.y + o.radius)});
      else if (o.letter == 'E' || o.letter == 'S')
        shapes.push_back({double(o.x - o.width), double(o.y - o.height), double(o.x + o.width),
                          double(o.y + o.height)});
      else
        continue;
      owners.push_back(&o);
      const box& b = shapes.back();
      EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= 11000 && b.y1 <= 8000) << o.id();
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      for (std::size_t j = i + 1; j < shapes.size(); ++j) {
        EXPECT_FALSE(overlap(shapes[i], shapes[j])) << owners[i]->id() << " " << owners[j]->id();
      }
    }
    for (const project_object& f : d.objects) {
      if (!f.is_flow()) continue;
      const project_object& a = d.objects[static_cast<std::size_t>(f.source)];
      const project_object& b = d.objects[static_cast<std::size_t>(f.destination)];
      double nx = (a.x + b.x + 1) / 2 + f.label_x, ny = (a.y + b.y + 1) / 2 + f.label_y;
      std::vector<std::string> lines = split_name(f.name.c_str(), kFlowNameLimit);
      int w = 0;
      for (const std::string& l : lines) w = std::max(w, text_width(l));
      double h = double(lines.size()) * kNameLeading;
      box name{nx - w / 2.0, ny - h / 2, nx + w / 2.0, ny + h / 2};
      // On its white ground a name at the frame's edge would hide the frame.
      EXPECT_TRUE(name.x0 > 0 && name.y0 > 0 && name.x1 < 11000 && name.y1 < 8000)
          << f.id() << " \"" << f.name << "\" on the frame's edge";
      for (std::size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_FALSE(overlap(name, shapes[i]))
            << f.id() << " \"" << f.name << "\" over " << owners[i]->id();
      }
      for (int r : f.route) {
        const project_object& point = d.objects[static_cast<std::size_t>(r)];
        for (const project_object* end : {&a, &b}) {
          double dx = point.x - end->x, dy = point.y - end->y;
          bool inside = end->letter == 'P'
                            ? std::hypot(dx, dy) < end->radius
                            : std::abs(dx) < end->width && std::abs(dy) < end->height;
          EXPECT_FALSE(inside) << f.id() << " bends inside " << end->id();
        }
      }
    }
  }
}

program_run sakit(const std::vector<std::string>& args, const std::string& dir) {
  return run_program("sakit", args, dir);
}

TEST(SakitLayout, TheExampleProjectGoesToTextAndBackExactly) {
  temp_dir dir;
  for (const auto& e : fs::directory_iterator(source_dir() + "/examples/orders")) {
    fs::copy_file(e.path(), dir.file(e.path().filename().string()));
  }
  program_run text = sakit({"text", "-o", "model.sa"}, dir.path());
  ASSERT_EQ(text.status, 0) << text.err;
  // The example ships its model: it is this text.
  EXPECT_EQ(read_file(dir.file("model.sa")),
            read_file(source_dir() + "/examples/orders/orders.sa"));
  fs::create_directory(dir.file("out"));
  program_run layout = sakit({"layout", "model.sa", "-o", "out"}, dir.path());
  ASSERT_EQ(layout.status, 0) << layout.err;
  std::vector<std::string> files = diagram_files(dir.path());
  ASSERT_EQ(files, diagram_files(dir.file("out")));
  for (const std::string& f : files) {
    EXPECT_EQ(after_first_line(read_file(dir.file("out/" + f))),
              after_first_line(read_file(dir.file(f))))
        << f;
    // The mark names the model as seen from the folder of the files.
    EXPECT_EQ(read_file(dir.file("out/" + f)).rfind("* Laid out by sakit from ../model.sa:", 0),
              0u);
  }
  // The minispecs come back byte for byte.
  for (const char* minispec : {"01.MS1", "01.MS2", "01.MS3"}) {
    EXPECT_EQ(read_file(dir.file(std::string("out/") + minispec)), read_file(dir.file(minispec)))
        << minispec;
  }
  program_run again = sakit({"text"}, dir.file("out"));
  EXPECT_EQ(again.out, read_file(dir.file("model.sa")));
  // Written to a device, the text goes through it: the device stays.
  program_run through = sakit({"text", "-o", "/dev/stdout"}, dir.path());
  EXPECT_EQ(through.out, again.out);
}

// A minispec is written exactly as the model holds it; a minispec file the
// model does not hold is left alone; a bar line out of place is an error.
TEST(SakitLayout, MinispecsOfTheModelText) {
  temp_dir dir;
  write_file(dir.file("m.sa"),
             "diagram 0 \"Shop\"\n"
             "process 1 \"Price order\"\n"
             "| For each order line:\n"
             "|   price = quantity * unit price\n"
             "|\n"
             "|  two blanks kept after the first\n"
             "process 2 \"Ship\"\n"
             "flow \"priced order\" 1 -> 2\n");
  write_file(dir.file("0.MS2"), "the analyst's own\r\n");
  ASSERT_EQ(sakit({"layout", "m.sa"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir.file("0.MS1")),
            "For each order line:\n  price = quantity * unit price\n\n two blanks kept after the "
            "first\n");
  EXPECT_EQ(read_file(dir.file("0.MS2")), "the analyst's own\r\n");
  program_run text = sakit({"text"}, dir.path());
  EXPECT_NE(text.out.find("process 1 \"Price order\" at"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\n| For each order line:\n|   price = quantity * unit price\n|\n"
                          "|  two blanks kept after the first\nprocess 2"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("\n| the analyst's own\n"), std::string::npos) << text.out;
  write_file(dir.file("bad.sa"), "diagram 0\nexternal C \"C\"\n| not under a process\n");
  program_run bad = sakit({"layout", "bad.sa", "-o", "bad"}, dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "bad.sa:3:1: error: a minispec line ('|') belongs directly under its process "
            "statement\n");
}

// A pharmacy's level 0: six processes, five externals, four stores.
const char kPharmacy[] =
    "diagram 0 \"Hospital pharmacy\"\n"
    "external WRD \"Ward\"\nexternal DOC \"Doctor\"\nexternal SUP \"Supplier\"\n"
    "external BIL \"Billing office\"\nexternal AUD \"Auditor\"\n"
    "process 1 \"Check prescription\"\nprocess 2 \"Dispense drugs\"\n"
    "process 3 \"Replenish stock\"\nprocess 4 \"Bill ward\"\n"
    "process 5 \"Record administration\"\nprocess 6 \"Report usage\"\n"
    "store S1 \"Formulary\"\nstore S2 \"Drug stock\"\nstore S3 \"Orders\"\n"
    "store S4 \"Dispensing record\"\n"
    "flow \"prescription\" DOC -> 1\nflow \"checked prescription\" 1 -> 2\n"
    "flow \"formulary entry\" S1 -> 1\nflow \"drugs\" 2 -> WRD\n"
    "flow \"stock taken\" 2 -> S2\nflow \"stock level\" S2 -> 3\n"
    "flow \"order\" 3 -> SUP\nflow \"delivery\" SUP -> 3\nflow \"order placed\" 3 -> S3\n"
    "flow \"dispensed\" 2 -> S4\nflow \"charges\" S4 -> 4\nflow \"bill\" 4 -> BIL\n"
    "flow \"administration\" WRD -> 5\nflow \"given\" 5 -> S4\n"
    "flow \"usage\" S4 -> 6\nflow \"usage report\" 6 -> AUD\n"
    "flow \"query\" 1 -> DOC\nflow \"restocked\" 3 -> S2\nflow \"order status\" S3 -> 6\n";

// A model's text with the statement `shape` (its first, from `from` on)
// placed at `place`, as the analyst pins it; empty when there is none.
std::string with_pin(std::string text, const std::string& shape, const std::string& place,
                     std::size_t from = 0) {
  std::size_t at = text.find(shape, from);
  if (at == std::string::npos) return "";
  return text.insert(at + shape.size(), " at " + place);
}

// The same model gives the same bytes on every run: runs in separate
// processes, with address-space randomisation as the system has it.
TEST(SakitLayout, TheSameModelGivesTheSameFilesOnEveryRun) {
  // Unpinned, the first drawing is dot's; a pin makes every drawing neato's,
  // whose seeds must be fixed too.
  std::string pinned = with_pin(kPharmacy, "external WRD \"Ward\"", "1500 4000");
  ASSERT_NE(pinned, "");
  for (const std::string& model : {std::string(kPharmacy), pinned}) {
    temp_dir dir;
    write_file(dir.file("m.sa"), model);
    // The sanitizers' allocator lays memory out the same way every time: the
    // plain build, where the test script made one, shows what users run.
    const char* plain = std::getenv("SAKIT_PLAIN_BIN");
    std::string program = plain && *plain ? std::string(plain) + "/sakit" : bin_dir() + "/sakit";
    std::string first;
    for (int run = 0; run < 4; ++run) {
      std::string out = "run" + std::to_string(run);
      program_run r = run_command(program, {"layout", "m.sa", "-o", out}, dir.path());
      ASSERT_EQ(r.status, 0) << r.err;
      std::string file = read_file(dir.file(out + "/0.DFD"));
      if (run == 0)
        first = file;
      else
        EXPECT_EQ(file, first) << "run " << run;
    }
    if (model == kPharmacy) expect_drawable(dir.file("run0"), true);
  }
}

// The shape lines of a diagram file (processes, externals, stores): their
// places and sizes.
std::vector<std::string> shape_lines(const std::string& file) {
  std::vector<std::string> lines;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && (line[0] == 'P' || line[0] == 'E' || line[0] == 'S'))
      lines.push_back(line);
  }
  return lines;
}

// Laying out again where the layout wrote before keeps its drawing: the
// same model gives the same bytes, and a flow added moves no shape.
TEST(SakitLayout, LayingOutAgainKeepsTheEarlierDrawing) {
  temp_dir dir;
  write_file(dir.file("m.sa"), kPharmacy);
  ASSERT_EQ(sakit({"layout", "m.sa"}, dir.path()).status, 0);
  std::string first = read_file(dir.file("0.DFD"));
  ASSERT_EQ(sakit({"layout", "m.sa"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir.file("0.DFD")), first);

  write_file(dir.file("m.sa"), std::string(kPharmacy) + "flow \"recall notice\" 2 -> WRD\n");
  program_run r = sakit({"layout", "m.sa"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string edited = read_file(dir.file("0.DFD"));
  EXPECT_EQ(shape_lines(edited), shape_lines(first));
  EXPECT_NE(edited.find(",recall notice,P2,E1,"), std::string::npos);
  expect_drawable(dir.path());
}

// Laid out again and again without an edit, two realistic projects keep
// every byte: the layout's own route points are numbered the same way
// whether the drawing was made or kept, and the analyst's splitters without
// a place keep the one they were given (car rental: parallel flows through
// bends of the layout's; payroll: a splitter of the model's own).
TEST(SakitLayout, AnUnchangedModelGivesTheSameBytesOnTheNextRuns) {
  for (const char* project : {"car-rental", "payroll"}) {
    SCOPED_TRACE(project);
    temp_dir dir;
    std::string model = std::string(project) + ".sa";
    fs::copy_file(source_dir() + "/tests/fixtures/gallery/" + model, dir.file(model));
    std::map<std::string, std::string> first;
    for (int run = 0; run < 3; ++run) {
      program_run r = sakit({"layout", model}, dir.path());
      ASSERT_EQ(r.status, 0) << r.err;
      for (const std::string& name : diagram_files(dir.path())) {
        std::string file = read_file(dir.file(name));
        if (run == 0)
          first[name] = file;
        else
          EXPECT_EQ(file, first[name]) << name << " on run " << run + 1;
      }
    }
  }
}

// A busy level 0 (car rental: 16 shapes and 39 flows, 7 of them the
// renter's): placed one after another, some names took the
// only free place another name had; placed together, no name lies over
// another.
TEST(SakitLayout, NamesOfABusyDiagramKeepOffOneAnother) {
  temp_dir dir;
  fs::copy_file(source_dir() + "/tests/fixtures/gallery/car-rental.sa", dir.file("m.sa"));
  program_run r = sakit({"layout", "m.sa"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const project_diagram& d : diagrams_in(dir.path(), {}).diagrams) {
    for (const std::string& c : measure_drawing(d).collisions) {
      EXPECT_EQ(c.find("lie over each other"), std::string::npos) << d.file << ": " << c;
    }
  }
}

// Eighteen shapes whose 33 flows have names of 25 to 45 characters: the
// names do not leave room to keep every one apart from every shape while the
// shapes settle, so the names yield and are placed afterwards. The diagram
// lays out (it did not fit the frame before); its shapes are apart and
// inside the frame, every name stays on the page, and no name hides a shape
// (where a name finds no free place, it rather meets another name).
TEST(SakitLayout, LongNamesOnManyFlowsStillLayOut) {
  temp_dir dir;
  fs::copy_file(source_dir() + "/tests/fixtures/gallery/ambulance-dispatch.sa", dir.file("m.sa"));
  program_run r = sakit({"layout", "m.sa"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  project p = diagrams_in(dir.path(), {"0"});
  ASSERT_EQ(p.diagrams.size(), 1u);
  int shapes = 0;
  for (const project_object& o : p.diagrams.front().objects)
    shapes += o.letter == 'P' || o.letter == 'E' || o.letter == 'S';
  EXPECT_EQ(shapes, 18);
  expect_drawable(dir.path());
}

// Each flow's name beside its own line: off the shapes, crossed by no other
// line, nearer its own line than any other (a 24-object model whose names
// Graphviz alone leaves beside other lines).
TEST(SakitLayout, FlowNamesSitBesideTheirOwnLines) {
  temp_dir dir;
  write_file(dir.file("m.sa"),
             "diagram 0 \"Generated\"\n"
             "process 1 \"ledger invoice\"\n"
             "process 2 \"notice order\"\n"
             "process 3 \"invoice request\"\n"
             "process 4 \"item ledger\"\n"
             "process 5 \"order ledger\"\n"
             "process 6 \"report notice\"\n"
             "external E1 \"stock\"\n"
             "external E2 \"ledger\"\n"
             "external E3 \"invoice\"\n"
             "store S1 \"order file\"\n"
             "store S2 \"parcel file\"\n"
             "store S3 \"report file\"\n"
             "flow \"parcel 0\" 3 -> 5\n"
             "flow \"stock 1\" 4 -> 3\n"
             "flow \"account 2\" 4 -> 1\n"
             "flow \"account 3\" 3 -> 6\n"
             "flow \"customer 4\" 3 -> E3\n"
             "flow \"report 5\" 4 -> 2\n"
             "flow \"notice 6\" 6 -> E1\n"
             "flow \"item 7\" 3 -> S1\n"
             "flow \"customer 8\" 6 -> S3\n"
             "flow \"report 9\" 4 -> E1\n"
             "flow \"order 10\" 6 -> 5\n"
             "flow \"order 11\" 4 -> 5\n");
  ASSERT_EQ(sakit({"layout", "m.sa"}, dir.path()).status, 0);
  expect_drawable(dir.path(), true);
}

// What the analyst placed stays exactly there; the rest is placed around it,
// inside the frame; a place outside the frame is named at its `at`.
TEST(SakitLayout, PinnedObjectsStayWhereTheAnalystPutThem) {
  temp_dir dir;
  std::string pinned = kPharmacy;
  pinned.replace(pinned.find("process 2 \"Dispense drugs\"\n"), 27,
                 "process 2 \"Dispense drugs\" at 2000 6500\n");
  write_file(dir.file("m.sa"), pinned);
  program_run r = sakit({"layout", "m.sa"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(dir.file("0.DFD")).find("\nP2,Dispense drugs,2000,6500,"), std::string::npos);
  expect_drawable(dir.path(), true);

  std::string outside = kPharmacy;
  outside.replace(outside.find("process 2 \"Dispense drugs\"\n"), 27,
                  "process 2 \"Dispense drugs\" at 12000 6500\n");
  write_file(dir.file("out.sa"), outside);
  program_run refused = sakit({"layout", "out.sa", "-o", "out"}, dir.path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "out.sa:8:28: error: process 2 (line 8) lies outside the frame: at 12000 6500, where "
            "the frame is 0 to 11000 by 0 to 8000\n");
}

TEST(SakitLayout, GeneratedModelsLayOutDrawablyAndGoToTextAndBack) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    temp_dir dir;
    write_file(dir.file("g.sa"), generated_model(seed));
    fs::create_directories(dir.file("first"));
    fs::create_directories(dir.file("second"));
    program_run first = sakit({"layout", "g.sa", "-o", "first"}, dir.path());
    ASSERT_EQ(first.status, 0) << first.err;
    expect_drawable(dir.file("first"), true);
    // Laid-out files to text, and that text laid out again: the same files.
    program_run text = sakit({"text", "-o", "../back.sa"}, dir.file("first"));
    ASSERT_EQ(text.status, 0) << text.err;
    program_run second = sakit({"layout", "back.sa", "-o", "second"}, dir.path());
    ASSERT_EQ(second.status, 0) << second.err;
    for (const std::string& f : diagram_files(dir.file("first"))) {
      EXPECT_EQ(after_first_line(read_file(dir.file("second/" + f))),
                after_first_line(read_file(dir.file("first/" + f))))
          << f;
    }
    EXPECT_EQ(sakit({"text"}, dir.file("second")).out, read_file(dir.file("back.sa")));
  }
}

// A shape pinned in the frame's middle has the free shapes around it on
// every side, not all below and left of it with the rest of the frame empty,
// and the free shapes span the frame themselves: stretched as if the pin
// moved with them, they spanned half its height around "Check member".
TEST(SakitLayout, APinInTheMiddleHasTheFreeShapesOnEverySide) {
  for (const std::string pinned : {"process 2 \"Lend book\"", "process 1 \"Check member\""}) {
    SCOPED_TRACE(pinned);
    temp_dir dir;
    std::string text =
        with_pin(read_file(source_dir() + "/examples/library/library.sa"), pinned, "5500 4000");
    ASSERT_NE(text, "");
    write_file(dir.file("library.sa"), text);
    program_run r = sakit({"layout", "library.sa"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    expect_drawable(dir.path(), true);
    project p = diagrams_in(dir.path(), {"0"});
    ASSERT_EQ(p.diagrams.size(), 1u);
    int above = 0, below = 0, left = 0, right = 0;
    for (const project_object& o : p.diagrams.front().objects) {
      if (!o.is_shape() || (o.x == 5500 && o.y == 4000)) continue;
      above += o.y < 3000;
      below += o.y > 5000;
      left += o.x < 4000;
      right += o.x > 7000;
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    drawing_metrics m = measure_drawing(p.diagrams.front());
    EXPECT_GE(m.width_used, 0.7);
    EXPECT_GE(m.height_used, 0.6);
  }
}

// Pinned at the left edge, the renter of the car rental's busy level 0 (16
// shapes, 39 flows) is laid out with lines crossing no more often than in
// plain dot's drawing of the same graph (34 crossings). The free shapes
// drawn without the pin were left where Graphviz's coordinates put them,
// then squeezed towards the middle: 40 crossings.
TEST(SakitLayout, APinnedBusyDiagramCrossesNoMoreThanDotsDrawing) {
  temp_dir dir;
  std::string model = read_file(source_dir() + "/tests/fixtures/gallery/car-rental.sa");
  std::string text =
      with_pin(model, "external REN \"Renter\"", "900 4000", model.find("diagram 0 "));
  ASSERT_NE(text, "");
  write_file(dir.file("m.sa"), text);
  program_run r = sakit({"layout", "m.sa"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  expect_drawable(dir.path());
  project p = diagrams_in(dir.path(), {"0"});
  ASSERT_EQ(p.diagrams.size(), 1u);
  EXPECT_LE(measure_drawing(p.diagrams.front()).crossings, 34);
}

// A flow into or out of a child diagram is drawn from or to the frame's
// edge, not from a point in the middle of the page.
TEST(SakitLayout, BoundaryFlowsReachTheFramesEdge) {
  temp_dir dir;
  write_file(dir.file("hotel.sa"),
             "diagram 0.4 \"Check in guest\"\n"
             "boundary B1\nboundary B2\n"
             "store RES \"Reservations\"\nstore ROOM \"Room inventory\" double\n"
             "store FOL \"Guest folios\"\n"
             "process 1 \"Find reservation\"\nprocess 2 \"Assign room\"\n"
             "process 3 \"Register guest\"\n"
             "flow \"confirmation number\" B1 -> 1\nflow \"guest identification\" B1 -> 3\n"
             "flow \"reservation\" RES -> 1\nflow \"arriving reservation\" 1 -> 2\n"
             "flow \"vacant clean rooms\" ROOM -> 2\nflow \"room assignment\" 2 -> ROOM\n"
             "flow \"assigned room\" 2 -> 3\nflow \"registration card\" 3 -> B2\n"
             "flow \"opened folio\" 3 -> FOL\n");
  program_run r = sakit({"layout", "hotel.sa"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  expect_drawable(dir.path());
  project p = diagrams_in(dir.path(), {"0.4"});
  ASSERT_EQ(p.diagrams.size(), 1u);
  int points = 0;
  for (const project_object& o : p.diagrams.front().objects) {
    if (o.letter != 'B') continue;
    ++points;
    EXPECT_TRUE(o.x == 0 || o.x == kFrameWidth || o.y == 0 || o.y == kFrameHeight)
        << o.id() << " at " << o.x << " " << o.y;
  }
  EXPECT_EQ(points, 2);
}

TEST(SakitLayout, TheLibraryExampleIsDrawable) {
  temp_dir dir;
  fs::copy_file(source_dir() + "/examples/library/library.sa", dir.file("library.sa"));
  program_run r = sakit({"layout", "library.sa"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(diagram_files(dir.path()), (std::vector<std::string>{"-.DFD", "0.DFD"}));
  expect_drawable(dir.path(), true);
  // Its seven shapes spread over the page, not a band across its middle:
  // 70% of the frame's width and 60% of its height at least.
  project diagram_0 = diagrams_in(dir.path(), {"0"});
  ASSERT_EQ(diagram_0.diagrams.size(), 1u);
  drawing_metrics spread = measure_drawing(diagram_0.diagrams.front());
  EXPECT_GE(spread.width_used, 0.7);
  EXPECT_GE(spread.height_used, 0.6);
  // The context's flows run the short way, none bent out to reach its name.
  project context = diagrams_in(dir.path(), {"-1"});
  ASSERT_EQ(context.diagrams.size(), 1u);
  EXPECT_EQ(measure_drawing(context.diagrams.front()).detours, std::vector<std::string>{});
  // Pinned objects keep their place.
  write_file(dir.file("pinned.sa"),
             "diagram 0\nprocess 1 \"Fixed\" at 2000 3000\nprocess 2 \"Free\"\n"
             "flow \"x\" 1 -> 2\n");
  fs::create_directory(dir.file("p"));
  ASSERT_EQ(sakit({"layout", "pinned.sa", "-o", "p"}, dir.path()).status, 0);
  EXPECT_NE(read_file(dir.file("p/0.DFD")).find("\nP1,Fixed,2000,3000,"), std::string::npos);
}

// A context diagram whose lines all meet at its one process, ten of them
// between the Student and the system: the flows of one pair never cross one
// another (placed where Graphviz put their names, the bends of one pair
// crossed each other 13 times), and each name keeps clear of the other
// lines (fanned from one bend each, the lines meet at both ends and crossed
// the names beside them: 6 names; on rails each has a stretch of its own).
TEST(SakitLayout, FlowsBetweenTheSameTwoShapesFanOutWithoutCrossing) {
  temp_dir dir;
  std::string model =
      "diagram -1 \"University enrolment - context\"\n"
      "process 0 \"Student enrolment system\"\n"
      "external STU \"Student\"\nexternal ADM \"Admissions office\"\n"
      "external DEP \"Academic department\"\nexternal SFA \"Student funding agency\"\n"
      "flow \"accepted offer list\" ADM -> 0\nflow \"offer discrepancy report\" 0 -> ADM\n";
  for (const char* name :
       {"enrolment form", "module choices", "fee payment", "photograph", "change request"}) {
    model += "flow \"" + std::string(name) + "\" STU -> 0\n";
  }
  for (const char* name : {"registration confirmation", "personal timetable", "fee invoice",
                           "student card", "change confirmation"}) {
    model += "flow \"" + std::string(name) + "\" 0 -> STU\n";
  }
  model +=
      "flow \"choices for approval\" 0 -> DEP\nflow \"adviser decision\" DEP -> 0\n"
      "flow \"module offering\" DEP -> 0\nflow \"class list\" 0 -> DEP\n"
      "flow \"tuition fee loan payment\" SFA -> 0\n"
      "flow \"attendance confirmation request\" SFA -> 0\n"
      "flow \"attendance confirmation\" 0 -> SFA\n";
  write_file(dir.file("m.sa"), model);
  ASSERT_EQ(sakit({"layout", "m.sa"}, dir.path()).status, 0);
  expect_drawable(dir.path());
  project p = diagrams_in(dir.path());
  ASSERT_EQ(p.diagrams.size(), 1u);
  const project_diagram& d = p.diagrams.front();
  for (const std::string& c : measure_drawing(d).collisions) {
    EXPECT_EQ(c.find("the name of"), std::string::npos) << c;
  }
  // Each flow's line from end to end through its bends, by the pair of
  // shapes it joins.
  std::map<std::pair<int, int>, std::vector<std::vector<plane_point>>> lines;
  for (const project_object& f : d.objects) {
    if (!f.is_flow()) continue;
    std::vector<plane_point> line;
    line.push_back(
        {double(d.objects[std::size_t(f.source)].x), double(d.objects[std::size_t(f.source)].y)});
    for (int r : f.route)
      line.push_back({double(d.objects[std::size_t(r)].x), double(d.objects[std::size_t(r)].y)});
    line.push_back({double(d.objects[std::size_t(f.destination)].x),
                    double(d.objects[std::size_t(f.destination)].y)});
    lines[std::minmax(f.source, f.destination)].push_back(line);
  }
  for (const auto& [ends, pair_lines] : lines) {
    for (std::size_t i = 0; i < pair_lines.size(); ++i) {
      for (std::size_t j = i + 1; j < pair_lines.size(); ++j) {
        for (std::size_t a = 0; a + 1 < pair_lines[i].size(); ++a) {
          for (std::size_t b = 0; b + 1 < pair_lines[j].size(); ++b) {
            EXPECT_FALSE(segments_cross(pair_lines[i][a], pair_lines[i][a + 1], pair_lines[j][b],
                                        pair_lines[j][b + 1]))
                << "flows " << i << " and " << j << " between objects " << ends.first << " and "
                << ends.second;
          }
        }
      }
    }
  }
}

// A hotel's context diagram: the guest has seven flows with the system,
// the others two or three each. Wherever Graphviz's springs put the guest,
// its flows crossed the others' or their names stood beside other lines; a
// hand puts the system in the middle and the busiest externals left and
// right of it, where their flows' names stack.
constexpr const char* kHotelContext =
    "diagram -1 \"Hotel reservations - context\"\n"
    "process 0 \"Hotel reservation system\"\n"
    "external G \"Guest\"\nexternal TA \"Travel agent\"\n"
    "external CP \"Card processor\"\nexternal HK \"Housekeeping\"\n"
    "flow \"reservation request\" G -> 0\nflow \"agent booking\" TA -> 0\n"
    "flow \"cancellation\" G -> 0\nflow \"booking confirmation\" 0 -> G\n"
    "flow \"agent confirmation\" 0 -> TA\nflow \"card authorisation request\" 0 -> CP\n"
    "flow \"card authorisation\" CP -> 0\nflow \"arrival details\" G -> 0\n"
    "flow \"registration card\" 0 -> G\nflow \"departure request\" G -> 0\n"
    "flow \"guest folio\" 0 -> G\nflow \"settlement batch\" 0 -> CP\n"
    "flow \"room status report\" HK -> 0\nflow \"cleaning schedule\" 0 -> HK\n"
    "flow \"commission statement\" 0 -> TA\n";

drawing_metrics laid_out_context(const std::string& model, const std::string& dir) {
  write_file(dir + "/m.sa", model);
  program_run r = sakit({"layout", "m.sa"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  project p = diagrams_in(dir);
  if (p.diagrams.size() != 1) {
    ADD_FAILURE() << p.diagrams.size() << " diagrams";
    return {};
  }
  return measure_drawing(p.diagrams.front());
}

// A gallery project's context diagram, cut from its model.
std::string gallery_context(const std::string& project) {
  std::string model = read_file(source_dir() + "/tests/fixtures/gallery/" + project + ".sa");
  std::size_t from = model.find("diagram -1");
  return model.substr(from, model.find("\ndiagram ", from) + 1 - from);
}

// The hotel's, and the car rental's: its fifth external takes a corner, and
// in the corner between the renter's seven flows and the corporate
// account's fan of three, its flows crossed theirs.
TEST(SakitLayout, AContextDiagramIsDrawnAsAHandWould) {
  for (const std::string& model : {std::string(kHotelContext), gallery_context("car-rental")}) {
    SCOPED_TRACE(model.substr(0, model.find('\n')));
    temp_dir dir;
    drawing_metrics m = laid_out_context(model, dir.path());
    EXPECT_EQ(m.crossings, 0);
    for (const std::string& c : m.collisions) ADD_FAILURE() << c;
    for (const std::string& c : m.detours) ADD_FAILURE() << c;
    EXPECT_GE(m.width_used, 0.7);
    EXPECT_GE(m.height_used, 0.6);
  }
}

// Laid out over its earlier drawing, an edited model reads no worse than
// laid out afresh: one more guest flow, drawn around shapes kept in place,
// crossed others, where a fresh drawing crosses none.
TEST(SakitLayout, AnEditReadsNoWorseThanAFreshLayout) {
  std::string edited = std::string(kHotelContext) + "flow \"room change request\" G -> 0\n";
  temp_dir over_earlier, fresh;
  laid_out_context(kHotelContext, over_earlier.path());
  drawing_metrics kept = laid_out_context(edited, over_earlier.path());
  drawing_metrics afresh = laid_out_context(edited, fresh.path());
  EXPECT_LE(kept.crossings, afresh.crossings);
  EXPECT_LE(kept.collisions.size(), afresh.collisions.size());
}

TEST(SakitLayout, NeverOverwritesAnAnalystsFileAndWritesNothingOnErrors) {
  temp_dir dir;
  write_file(dir.file("m.sa"),
             "diagram 0\nprocess 1 \"A\"\nexternal E1 \"B\"\nflow \"x\" E1 -> 1\n");
  write_file(dir.file("0.DFD"), "* drawn by hand\nP1,A,1,1,1\n");
  program_run refused = sakit({"layout", "m.sa"}, dir.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "sakit layout: ./0.DFD was not laid out by sakit and is left as it is "
            "(--force replaces it)\n");
  EXPECT_EQ(read_file(dir.file("0.DFD")), "* drawn by hand\nP1,A,1,1,1\n");
  EXPECT_EQ(sakit({"layout", "m.sa", "--force"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir.file("0.DFD")).rfind("* Laid out by sakit from m.sa", 0), 0u);
  EXPECT_EQ(sakit({"layout", "m.sa"}, dir.path()).status, 0);  // its own file: replaced

  // Errors: all of them, and no file touched.
  std::string before = read_file(dir.file("0.DFD"));
  write_file(dir.file("bad.sa"), "diagram 0\nprocess 1 \"A\"\nflow \"x\" 1 -> E7\nflow y\n");
  program_run bad = sakit({"layout", "bad.sa"}, dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "bad.sa:3:15: error: no object 'E7' in diagram 0\n"
            "bad.sa:4:7: error: a flow needs an arrow: FROM -> TO, FROM <-> TO or FROM -- TO\n");
  EXPECT_EQ(read_file(dir.file("0.DFD")), before);
  EXPECT_EQ(sakit({"layout", "missing.sa"}, dir.path()).status, 2);
  EXPECT_EQ(sakit({"layout"}, dir.path()).status, 2);
  for (const auto& e : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().string().find(".sakit-new"), std::string::npos);  // no temporary left
  }
}

}  // namespace
