// `sakit watch` as a real server: its pages, its live updates over
// server-sent events, the pin it writes into the model, and what it refuses.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testing/eventually.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

const char kModel[] =
    "# the permit office\n"
    "diagram 0 \"Permits\"\n"
    "external APP \"Applicant\"   # the public\n"
    "process 1 \"Check application\"\n"
    "store REG \"Register\"\n"
    "flow \"application\" APP -> 1\n"
    "flow \"permit\" 1 -> APP\n"
    "flow \"entry\" 1 -> REG\n"
    "flow \"history\" REG -> 1\n";

// A port no one listens on now.
int free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t size = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  close(fd);
  return ntohs(a.sin_port);
}

class SakitWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_.file("permits.sa"), kModel);
    write_file(dir_.file("data.dct"),
               "application = name + site.\npermit = name + site.\nentry = permit.\n"
               "history = { entry }.\nRegister = { entry }.\nname = PRIMITIVE.\n"
               "site = PRIMITIVE.\n");
    port_ = free_port();
    server_ = std::make_unique<spawned_program>(
        bin_dir() + "/sakit",
        std::vector<std::string>{"watch", "permits.sa", "--port", std::to_string(port_)},
        dir_.path());
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(5, 0);
    ASSERT_TRUE(eventually([&] {
      auto res = client_->Get("/");
      return res && res->status == 200;
    }));
    std::smatch m;
    std::string index = client_->Get("/")->body;
    ASSERT_TRUE(std::regex_search(index, m, std::regex("SAKIT_TOKEN=\"([0-9a-f]{32})\"")));
    token_ = m[1];
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  httplib::Result change(const std::string& action, const std::string& body,
                         const httplib::Headers& headers) {
    return client_->Post("/" + action, headers, body, "application/x-www-form-urlencoded");
  }
  httplib::Headers allowed() const { return {{"X-Sakit-Token", token_}, {"Origin", origin()}}; }
  std::string page(const std::string& name) {
    auto res = client_->Get("/" + name);
    return res ? res->body : "";
  }

  temp_dir dir_;
  int port_ = 0;
  std::unique_ptr<spawned_program> server_;
  std::unique_ptr<httplib::Client> client_;
  std::string token_;
};

TEST_F(SakitWatch, RefusesOtherHostsOriginsPathsAndRequestsWithoutTheSecret) {
  auto other_host = client_->Get("/", {{"Host", "attacker.example:" + std::to_string(port_)}});
  ASSERT_TRUE(other_host);
  EXPECT_EQ(other_host->status, 403);
  for (const char* path : {"/data.dct", "/permits.sa", "/..%2fdata.dct", "/site/../data.dct"}) {
    auto res = client_->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
  const std::string drag = "diagram=0&id=1&dx=200&dy=0";
  const httplib::Headers refused[] = {
      {},
      {{"Origin", origin()}},
      {{"X-Sakit-Token", "0123456789abcdef0123456789abcdef"}, {"Origin", origin()}},
      {{"X-Sakit-Token", token_}, {"Origin", "http://attacker.example"}},
      {{"X-Sakit-Token", token_}}};
  for (const auto& headers : refused) {
    auto res = change("pin", drag, headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
  }
  EXPECT_EQ(read_file(dir_.file("permits.sa")), kModel);
  server_->signal(SIGINT);
  program_run run = server_->finish();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("sakit watch: stopped"), std::string::npos);
  // Nothing of the analyst's is touched, nothing left behind.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data.dct", "permits.sa"}));
}

// A save reaches every open page, however the editor saves;
// a model with errors keeps the last drawing with the errors above it.
TEST_F(SakitWatch, EverySaveReachesTheOpenPages) {
  std::mutex mutex;
  std::vector<std::string> received(3);
  std::atomic<bool> done{false};
  std::vector<std::thread> pages;
  for (int i = 0; i < 3; ++i) {
    pages.emplace_back([&, i] {
      httplib::Client events("127.0.0.1", port_);
      events.set_read_timeout(20, 0);
      events.Get("/events", [&](const char* data, std::size_t size) {
        std::lock_guard<std::mutex> lock(mutex);
        received[static_cast<std::size_t>(i)].append(data, size);
        return !done;
      });
    });
  }
  auto last_version = [&](int i) {
    std::lock_guard<std::mutex> lock(mutex);
    std::string& r = received[static_cast<std::size_t>(i)];
    std::size_t at = r.rfind("data: ");
    return at == std::string::npos ? -1 : std::atoi(r.c_str() + at + 6);
  };
  ASSERT_TRUE(eventually([&] { return last_version(0) >= 0 && last_version(2) >= 0; }));
  int before = last_version(0);

  // Written in place.
  std::string model = kModel;
  write_file(dir_.file("permits.sa"), model + "process 2 \"Issue permit\"\n");
  ASSERT_TRUE(eventually([&] { return last_version(1) > before; }));
  EXPECT_NE(page("diagram-0.html").find("Issue permit"), std::string::npos);

  // Written to another name and renamed over it, with an error.
  write_file(dir_.file("permits.tmp"), model + "process x \"Broken\"\n");
  fs::rename(dir_.file("permits.tmp"), dir_.file("permits.sa"));
  ASSERT_TRUE(eventually(
      [&] { return page("diagram-0.html").find("sakit-watch-errors") != std::string::npos; }));
  std::string shown = page("diagram-0.html");
  EXPECT_NE(shown.find("permits.sa:10:9: error: a process number is 0 to 255"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Issue permit"), std::string::npos);  // the last drawing

  // Deleted and made again, mended.
  fs::remove(dir_.file("permits.sa"));
  write_file(dir_.file("permits.sa"), model + "process 3 \"Archive\"\n");
  ASSERT_TRUE(eventually([&] {
    std::string p = page("diagram-0.html");
    return p.find("Archive") != std::string::npos &&
           p.find("sakit-watch-errors") == std::string::npos;
  }));
  done = true;
  write_file(dir_.file("permits.sa"), model);  // one more event ends the streams
  for (std::thread& t : pages) t.join();
}

// Twenty pages open and fifty saves in quick succession: every page ends on
// the last save's version, and the pages show the last save.
TEST_F(SakitWatch, ManyPagesAndManySavesLoseNoUpdate) {
  constexpr int kPages = 20, kSaves = 50;
  std::mutex mutex;
  std::vector<int> last(kPages, -1);
  std::atomic<bool> done{false};
  std::vector<std::thread> pages;
  for (int i = 0; i < kPages; ++i) {
    pages.emplace_back([&, i] {
      httplib::Client events("127.0.0.1", port_);
      events.set_read_timeout(30, 0);
      std::string stream;
      events.Get("/events", [&](const char* data, std::size_t size) {
        stream.append(data, size);
        std::size_t at = stream.rfind("data: ");
        if (at != std::string::npos) {
          std::lock_guard<std::mutex> lock(mutex);
          last[static_cast<std::size_t>(i)] = std::atoi(stream.c_str() + at + 6);
        }
        return !done;
      });
    });
  }
  ASSERT_TRUE(eventually([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return std::all_of(last.begin(), last.end(), [](int v) { return v >= 0; });
  }));
  for (int save = 1; save <= kSaves; ++save) {
    write_file(dir_.file("permits.sa"),
               std::string(kModel) + "process 2 \"Save " + std::to_string(save) + "\"\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(save % 5 == 0 ? 150 : 20));
  }
  ASSERT_TRUE(eventually([&] {
    return page("diagram-0.html").find("Save " + std::to_string(kSaves) + "<") != std::string::npos;
  }));
  std::smatch m;
  std::string shown = page("diagram-0.html");
  ASSERT_TRUE(std::regex_search(shown, m, std::regex("SAKIT_VERSION=([0-9]+);")));
  int version = std::stoi(m[1]);
  EXPECT_TRUE(eventually([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return std::all_of(last.begin(), last.end(), [&](int v) { return v == version; });
  }));
  done = true;
  write_file(dir_.file("permits.sa"), kModel);
  for (std::thread& t : pages) t.join();
}

// Dragging a shape pins it: `at X Y` on its line, every other byte kept; a
// double click takes it away again.
TEST_F(SakitWatch, DragAndDoubleClickPinAndUnpin) {
  auto pinned = change("pin", "diagram=0&id=1&dx=150&dy=-100", allowed());
  ASSERT_TRUE(pinned);
  EXPECT_EQ(pinned->status, 200) << pinned->body;
  std::string model = read_file(dir_.file("permits.sa"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(model, m,
                                std::regex("process 1 \"Check application\" at "
                                           "([0-9]+) ([0-9]+)\n")))
      << model;
  std::string expected = kModel;
  expected.replace(expected.find("process 1 \"Check application\"\n"),
                   std::string("process 1 \"Check application\"\n").size(), m[0].str());
  EXPECT_EQ(model, expected);
  // The page shows the shape where it was put.
  ASSERT_TRUE(eventually([&] {
    return page("diagram-0.html").find("cx=\"" + m[1].str() + "\"") != std::string::npos;
  }));

  // A comment after the statement stays where it is.
  auto external = change("pin", "diagram=0&id=APP&dx=0&dy=300", allowed());
  ASSERT_TRUE(external);
  EXPECT_EQ(external->status, 200);
  EXPECT_TRUE(std::regex_search(read_file(dir_.file("permits.sa")),
                                std::regex("external APP \"Applicant\" at [0-9]+ [0-9]+   # the "
                                           "public\n")));
  // A flow's name moves by its offset: `label DX DY` on the flow's line.
  auto flow = change("pin", "diagram=0&id=F1&dx=120&dy=-40", allowed());
  ASSERT_TRUE(flow);
  EXPECT_EQ(flow->status, 200) << flow->body;
  EXPECT_TRUE(std::regex_search(read_file(dir_.file("permits.sa")),
                                std::regex("\nflow \"application\" APP -> 1 label -?[0-9]+ "
                                           "-?[0-9]+\n")))
      << read_file(dir_.file("permits.sa"));
  // A note or a boundary point is not to be pinned this way.
  auto other = change("pin", "diagram=0&id=NOPE&dx=10&dy=10", allowed());
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 409);
  // The page shows the new drawing before the next change is taken.
  ASSERT_TRUE(eventually(
      [&] { return change("unpin", "diagram=0&id=F1&dx=0&dy=0", allowed())->status == 200; }));

  for (const char* id : {"1", "APP"}) {
    auto res = change("unpin", std::string("diagram=0&id=") + id + "&dx=0&dy=0", allowed());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  EXPECT_EQ(read_file(dir_.file("permits.sa")), kModel);
}

// The same in a real browser: Chromium driven by puppeteer-core (from npm,
// installed by the test script), the mouse doing the drag.
TEST_F(SakitWatch, InChromiumASaveShowsAndADragPins) {
  const char* puppeteer = std::getenv("SAKIT_PUPPETEER");
  if (puppeteer == nullptr || !fs::exists(puppeteer)) {
    GTEST_SKIP() << "SAKIT_PUPPETEER names no puppeteer-core";
  }
  program_run run = run_command(
      "node",
      {source_dir() + "/tests/browser/watch_drag.js", origin() + "/", dir_.file("permits.sa")},
      dir_.path(), "", {std::string("SAKIT_PUPPETEER=") + puppeteer});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("save shown\npinned: process 1 \"Check application\" at "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("unpinned\n"), std::string::npos) << run.out << run.err;
}

}  // namespace
