// `sakit site` as readers use it: the site of the example project opened from
// disk in Debian's headless Chromium. A harness page beside the site loads
// each page in a frame and checks, in the browser, that every link reaches
// a page and an anchor that exist, that shapes stand where the diagram file
// places them, that a process link shows the child diagram, and that a
// hostile name is text; the test reads the harness's verdicts from the DOM.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/png_image.h"
#include "testing/run_program.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> chromium_flags(const temp_dir& profile) {
  return {"--headless",
          "--no-sandbox",
          "--disable-gpu",
          "--disable-quic",
          "--no-first-run",
          "--disable-background-networking",
          "--disable-component-update",
          "--disable-sync",
          "--hide-scrollbars",
          "--user-data-dir=" + profile.path()};
}

// The DOM of `page` after its scripts ran.
std::string dom_after_scripts(const std::string& page) {
  temp_dir profile;
  std::vector<std::string> args = chromium_flags(profile);
  args.insert(args.end(), {"--allow-file-access-from-files", "--virtual-time-budget=20000",
                           "--dump-dom", "file://" + page});
  return run_command("chromium", args, "/").out;
}

const char kHarness[] = R"(<!doctype html><html><body><pre id="results"></pre>
<div id="stage" style="width:1200px"></div>
<script>
var out = [];
function check(what, ok) { out.push((ok ? 'ok ' : 'FAIL ') + what); }
// A page of the site, as the browser parses it.
function page(name) {
  var request = new XMLHttpRequest();
  request.open('GET', 'site/' + name, false);
  request.send();
  return new DOMParser().parseFromString(request.responseText, 'text/html');
}
try {
  var pages = PAGES, docs = {};
  pages.forEach(function (p) { docs[p] = page(p); });
  var broken = [];
  pages.forEach(function (p) {
    docs[p].querySelectorAll('a[href]').forEach(function (a) {
      var parts = a.getAttribute('href').split('#'), file = parts[0] || p, anchor = parts[1];
      if (!docs[file] || (anchor && !docs[file].getElementById(anchor))) broken.push(p + ' -> ' + a.getAttribute('href'));
    });
  });
  check('every link resolves to a page and an anchor ' + broken.join(', '), broken.length == 0);

  // The drawing of diagram 0, rendered here.
  var stage = document.getElementById('stage');
  stage.appendChild(document.importNode(docs['diagram-0.html'].querySelector('svg.diagram'), true));
  var svg = stage.querySelector('svg'), circle = stage.querySelector('#P1 circle');
  var box = circle.getBoundingClientRect(), want = svg.createSVGPoint();
  want.x = 3300; want.y = 2200;
  var at = want.matrixTransform(svg.getScreenCTM());
  check('process 1 stands where 0.DFD places it ' + at.x + ',' + at.y + ' ' + (box.x + box.width / 2) + ',' + (box.y + box.height / 2),
        Math.abs(at.x - (box.x + box.width / 2)) < 2 && Math.abs(at.y - (box.y + box.height / 2)) < 2);
  check('the drawing is drawn ' + box.width, box.width > 50 && svg.getBoundingClientRect().width > 1000);

  var target = stage.querySelector('#P1 a').getAttribute('href');
  check('process 1 leads to diagram 0.1: ' + target,
        docs[target] && docs[target].querySelector('h1').textContent == '0.1 Receive order');

  var hostile = docs['HOSTILE'];
  // (The title's text is spelt in two parts: whole, it would end this script.)
  check('a hostile title shows as text', hostile.body.textContent.indexOf('<scr' + 'ipt>alert(1)</scr' + 'ipt>') >= 0);
  check('and no script or element came of it', hostile.querySelectorAll('script').length == 0 &&
        hostile.querySelectorAll('svg').length == 1 && !hostile.querySelector('b.injected'));
} catch (e) { out.push('FAIL with ' + e); }
document.getElementById('results').textContent = out.join('\n') + '\nthe harness finished';
</script></body></html>)";

TEST(SakitSite, TheExampleSiteWorksInTheBrowser) {
  temp_dir dir;
  for (const auto& e : fs::directory_iterator(source_dir() + "/examples/orders")) {
    fs::copy_file(e.path(), dir.file(e.path().filename().string()));
  }
  // A hostile title and a hostile name, next to the example's diagrams.
  write_file(dir.file("07.DFD"),
             "T,<script>alert(1)</script>\nP1,</svg><b class=\"injected\">&amp;\",1000,1000,600\n"
             "E1,\"quotes\" & 'apostrophes',3000,1000,500,250\nF1,</title>,E1,P1,0,0,0\n");
  program_run site = run_program("sakit", {"site"}, dir.path());
  ASSERT_EQ(site.status, 0) << site.err;
  std::vector<std::string> pages;
  for (const auto& e : fs::directory_iterator(dir.file("site"))) {
    std::string name = e.path().filename().string();
    if (name.size() > 5 && name.substr(name.size() - 5) == ".html") pages.push_back(name);
  }
  std::string list = "[";
  for (const std::string& p : pages) list += "'" + p + "',";
  list += "]";
  std::string harness = kHarness;
  harness.replace(harness.find("PAGES"), 5, list);
  harness.replace(harness.find("HOSTILE"), 7, "diagram-0.7.html");
  write_file(dir.file("harness.html"), harness);
  std::string dom = dom_after_scripts(dir.file("harness.html"));
  std::size_t start = dom.find("<pre id=\"results\">"), end = dom.find("</pre>");
  ASSERT_NE(start, std::string::npos);
  std::string results = dom.substr(start, end - start);
  ASSERT_NE(results.find("the harness finished"), std::string::npos) << results;
  EXPECT_EQ(results.find("FAIL"), std::string::npos) << results;
  EXPECT_NE(results.find("ok every link resolves"), std::string::npos) << results;

  // A screenshot of a diagram page is not blank.
  temp_dir profile;
  std::vector<std::string> args = chromium_flags(profile);
  args.insert(args.end(), {"--window-size=1200,900", "--screenshot=" + dir.file("shot.png"),
                           "file://" + dir.file("site/diagram-0.html")});
  run_command("chromium", args, "/");
  grey_image shot, white;
  ASSERT_TRUE(read_png(dir.file("shot.png"), shot));
  white = shot;
  std::fill(white.pixels.begin(), white.pixels.end(), 255);
  EXPECT_GT(differing_share(shot, white), 0.01);
}

// The site folder: only the files of an earlier run are replaced; a file
// that is not the site's own stops the run before anything is written.
TEST(SakitSite, ReplacesOnlyItsOwnFiles) {
  temp_dir dir;
  write_file(dir.file("0.DFD"),
             "T,Small\nP1,A,1000,1000,500\nP2,B,3000,1000,500\nF1,x,P1,P2,0,0,0\n");
  write_file(dir.file("01.DFD"), "T,Child\nP1,C,1000,1000,500\n");
  fs::create_directory(dir.file("site"));
  write_file(dir.file("site/notes.txt"), "mine\n");
  ASSERT_EQ(run_program("sakit", {"site"}, dir.path()).status, 0);
  EXPECT_TRUE(fs::exists(dir.file("site/diagram-0.1.html")));
  EXPECT_EQ(read_file(dir.file("site/notes.txt")), "mine\n");
  // The child diagram goes: so does its page; the notes stay.
  fs::remove(dir.file("01.DFD"));
  ASSERT_EQ(run_program("sakit", {"site"}, dir.path()).status, 0);
  EXPECT_FALSE(fs::exists(dir.file("site/diagram-0.1.html")));
  EXPECT_EQ(read_file(dir.file("site/notes.txt")), "mine\n");
  // An index.html of someone else's: nothing is written.
  fs::create_directory(dir.file("other"));
  write_file(dir.file("other/index.html"), "someone else's\n");
  program_run refused = run_program("sakit", {"site", "-o", "other"}, dir.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("other/index.html was not written by sakit"), std::string::npos);
  EXPECT_EQ(read_file(dir.file("other/index.html")), "someone else's\n");
  EXPECT_FALSE(fs::exists(dir.file("other/diagram-0.html")));
}

// The site of a model text, laid out on the way: the project's own title,
// each finding on its own line under the object's title in the drawing, and
// a drawing that scrolls at a legible scale on a narrow screen rather than
// shrinking.
TEST(SakitSite, FromTheModelTextWithTheAnalystsWording) {
  temp_dir dir;
  fs::copy_file(source_dir() + "/examples/library/library.sa", dir.file("library.sa"));
  write_file(dir.file("library.sa"), read_file(dir.file("library.sa")) +
                                         "diagram 0.2 \"Lend book\"\nboundary B1\n"
                                         "process 1 \"Hand out\"\nflow \"lost card\" B1 -> 1\n");
  program_run site = run_program("sakit", {"site", "library.sa"}, dir.path());
  ASSERT_EQ(site.status, 0) << site.err;
  std::string index = read_file(dir.file("site/index.html"));
  EXPECT_NE(index.find("<title>Lending library</title>"), std::string::npos) << index;
  std::string page = read_file(dir.file("site/diagram-0.2.html"));
  EXPECT_NE(page.find("<title>Flow F1: lost card&#10;&quot;lost card&quot; enters diagram 0.2 but "
                      "is no input of process 2"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<div class=\"drawing\"><svg"), std::string::npos);
  std::string style = read_file(dir.file("site/site.css"));
  EXPECT_NE(style.find(".drawing{overflow-x:auto}"), std::string::npos);
  EXPECT_NE(style.find("svg.diagram{min-width:60em"), std::string::npos);
  EXPECT_NE(style.find("pre{white-space:pre;"), std::string::npos);  // BRANNOX's line breaks
}

// Minispecs on their diagram's page: linked from the process in the
// drawing, preformatted as written, the names of their process's data
// linked; the dictionary says where they use a name, and the search list
// finds them by their process.
TEST(SakitSite, ShowsTheMinispecs) {
  temp_dir dir;
  for (const auto& e : fs::directory_iterator(source_dir() + "/examples/orders")) {
    fs::copy_file(e.path(), dir.file(e.path().filename().string()));
  }
  ASSERT_EQ(run_program("sakit", {"site"}, dir.path()).status, 0);
  std::string page = read_file(dir.file("site/diagram-0.1.html"));
  EXPECT_NE(page.find("<a href=\"#minispec-2\">"), std::string::npos);
  // The names of a process's own data are links; other words stay text, a
  // dictionary entry ("order", "order number") included: process 2 has
  // "valid order" and "accepted order" only.
  EXPECT_NE(page.find("<section class=\"minispec\" id=\"minispec-1\"><h3>Process 1 Validate "
                      "order</h3><pre>For each <a href=\"dictionary.html#n-order\">order</a>:\n"
                      "  look the <a href=\"dictionary.html#n-customer\">customer</a> up"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<section class=\"minispec\" id=\"minispec-2\"><h3>Process 2 Record "
                      "order</h3><pre>For each valid order:\n  give it the next order number and "
                      "today&#39;s"),
            std::string::npos)
      << page;
  std::string dictionary = read_file(dir.file("site/dictionary.html"));
  EXPECT_NE(dictionary.find(">0.1 minispec 3</a>"), std::string::npos);
  std::string index = read_file(dir.file("site/index.html"));
  // The index finds a minispec by its process; its text is on its page.
  EXPECT_NE(index.find(">0.1 minispec 2 Record order</a>"), std::string::npos) << index;
  EXPECT_EQ(index.find("choose the rejection reason"), std::string::npos);
}

// The dictionary page shows each entry as the analyst reads it: BRANNOX's
// continuation lines joined for the browser to wrap, names without the
// escapes the file needs.
TEST(SakitSite, TheDictionaryPageShowsEntriesAsWritten) {
  temp_dir dir;
  write_file(dir.file("0.DFD"),
             "P1,Inspect,1000,1000,500\nE1,Builder,3000,1000,500,250\n"
             "F1,inspection file,P1,E1,0,0,0\n");
  std::string parts;
  for (int i = 1; i <= 12; ++i) parts += " + inspection part number " + std::to_string(i);
  write_file(dir.file("data.dct"), "inspection file = \\48-hour inspection notice" + parts + ".\n");
  ASSERT_EQ(run_program("sakit", {"site"}, dir.path()).status, 0);
  std::string page = read_file(dir.file("site/dictionary.html"));
  std::size_t start = page.find("<p class=\"def\"><a id=\"n-inspection_20file\"");
  ASSERT_NE(start, std::string::npos) << page;
  std::string entry = page.substr(start, page.find("</p>", start) - start);
  EXPECT_EQ(entry.find('\n'), std::string::npos) << entry;
  EXPECT_EQ(entry.find("  "), std::string::npos) << entry;
  EXPECT_EQ(entry.find('\\'), std::string::npos) << entry;
  EXPECT_NE(entry.find(">48-hour inspection notice</a> + <a"), std::string::npos) << entry;
  EXPECT_NE(entry.find(">inspection part number 12</a>."), std::string::npos) << entry;
  std::string style = read_file(dir.file("site/site.css"));
  EXPECT_NE(style.find(".def{font-family:monospace;white-space:pre-wrap;"), std::string::npos);
}

// The SVG files, one per diagram, are the drawings of the site's pages.
TEST(SakitSite, SvgFilesForDocuments) {
  temp_dir dir;
  write_file(dir.file("0.DFD"),
             "T,Small & <tidy>\nP1,A,1000,1000,500\nE1,B,3000,1000,500,250\nF1,x,E1,P1,0,0,0\n");
  ASSERT_EQ(run_program("sakit", {"svg"}, dir.path()).status, 0);
  std::string svg = read_file(dir.file("diagram-0.svg"));
  EXPECT_EQ(
      svg.rfind(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"",
          0),
      0u);
  EXPECT_NE(svg.find("Small &amp; &lt;tidy&gt;"), std::string::npos);
  EXPECT_NE(svg.find("<title>Process P1: A</title>"), std::string::npos);
}

}  // namespace

namespace {

// The points of every flow's path, in order: "x y x y ...;" each.
std::string tolvex_paths(const std::string& document) {
  std::string out;
  std::size_t at = 0;
  while ((at = document.find("[ \n  [ ", at)) != std::string::npos) {
    std::size_t end = document.find("\n] ", at);
    for (std::size_t p = document.find("[ ", at + 2); p < end; p = document.find("[ ", p + 2)) {
      int x, y;
      if (std::sscanf(document.c_str() + p, "[ %d %d ]", &x, &y) == 2) {
        out += std::to_string(x) + " " + std::to_string(y) + " ";
      }
    }
    out += ";";
    at = end;
  }
  return out;
}

std::string svg_paths(const std::string& svg) {
  std::string out;
  std::size_t at = 0;
  while ((at = svg.find("class=\"line\" d=\"M", at)) != std::string::npos) {
    std::size_t p = at + 17, end = svg.find('"', p);
    std::string d = svg.substr(p, end - p);
    for (char& c : d) {
      if (c == 'L') c = ' ';
    }
    out += d + " ;";
    at = end;
  }
  return out;
}

// The SVG drawing and TOLVEX share one geometry: every flow of the example
// leaves and meets its shapes at the same points.
TEST(SakitSite, DrawsWithTolvexsGeometry) {
  temp_dir dir;
  for (const auto& e : fs::directory_iterator(source_dir() + "/examples/orders")) {
    fs::copy_file(e.path(), dir.file(e.path().filename().string()));
  }
  for (const char* number : {"0", "0.3"}) {
    SCOPED_TRACE(number);
    program_run ps = run_program("tolvex", {"-f", "doc.ps", number}, dir.path());
    ASSERT_EQ(ps.status, 0);
    ASSERT_EQ(run_program("sakit", {"svg", number}, dir.path()).status, 0);
    std::string expected = tolvex_paths(read_file(dir.file("doc.ps")));
    EXPECT_GT(expected.size(), 50u);
    EXPECT_EQ(svg_paths(read_file(dir.file(std::string("diagram-") + number + ".svg"))), expected);
  }
}

}  // namespace
