// `sakit watch [MODEL.sa] [--port N] [--address A] [--open]`: the project's
// site served from memory, laid out and checked again at every save, with
// the drawing's shapes pinned where the analyst drags them.
#include "tools/sakit/watch_command.h"

#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sa/layout/layout.h"
#include "sa/model/model_reader.h"
#include "sa/platform/streams.h"
#include "sa/project/name_meaning.h"
#include "sa/text/encoding.h"
#include "tools/sakit/arguments.h"
#include "tools/sakit/check.h"
#include "tools/sakit/file_output.h"
#include "tools/sakit/laid_out_files.h"
#include "tools/sakit/model_input.h"
#include "tools/sakit/model_pin.h"
#include "tools/sakit/site_pages.h"
#include "tools/sakit/watch_page.h"

extern char** environ;

namespace {

const char kWatchUsage[] = "Usage: sakit watch [MODEL.sa] [--port N] [--address A] [--open]\n";

// The project as the pages show it: the last site that could be made, and
// the model's errors when the latest text has some.
class watched_model {
 public:
  explicit watched_model(std::string file) : file_(std::move(file)) {}

  // Reads, lays out (keeping the last drawing) and checks the model again.
  // Only the watcher's thread calls it: the dictionary store is the
  // process's own.
  void rebuild() {
    std::string text, errors;
    std::optional<std::string> read = read_whole(file_);
    model m;
    if (!read) {
      errors = "sakit: cannot read " + file_;
    } else {
      text = *read;
      std::vector<model_error> found;
      m = read_model(text, found);
      for (const model_error& e : found) errors += format_error(file_, e) + "\n";
    }
    if (errors.empty()) {
      for (model_diagram& d : m.diagrams) {
        auto earlier = drawn_.find(d.number);
        if (std::optional<model_error> problem =
                lay_out(d, earlier == drawn_.end() ? nullptr : &earlier->second)) {
          errors += format_error(file_, *problem) + "\n";
        }
      }
    }
    site_files site;
    if (errors.empty()) {
      load_options options;
      project p = load_model_project(m, file_, text, options);
      name_meanings meanings(p.has_dictionary);
      site = make_site(p, check_project(p, meanings));
      drawn_.clear();
      for (model_diagram& d : m.diagrams) drawn_[d.number] = d;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (errors.empty()) {
      site_ = std::move(site);
      drawn_shared_ = drawn_;
    }
    errors_ = errors;
    ++version_;
    changed_.notify_all();
  }

  // A file of the site as served (a page with the watch's script), or none.
  std::optional<std::string> file(const std::string& name, const std::string& token) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = site_.files.find(name);
    if (found == site_.files.end()) return std::nullopt;
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".html") != 0) return found->second;
    return with_watch_script(found->second, token, version_, errors_);
  }

  // Waits until the version differs from `seen` (or `wait` passes): the
  // version now.
  int wait_for_change(int seen, std::chrono::seconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, wait, [&] { return version_ != seen || stopping_; });
    return version_;
  }
  bool stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
  }
  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  std::string errors() {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
  }
  int version() {
    std::lock_guard<std::mutex> lock(mutex_);
    return version_;
  }
  // What a drag of object `id` moves, by the last good layout; none while
  // the model has errors (its lines may have moved since).
  std::optional<pin_target> locate(const std::string& diagram, const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto d = drawn_shared_.find(diagram);
    if (!errors_.empty() || d == drawn_shared_.end()) return std::nullopt;
    const model_object* o = d->second.find(id);
    if (o == nullptr && id.size() > 1 && (id[0] == 'F' || id[0] == 'C')) {
      // A flow without an id of its own is named by its number ("F3").
      for (const model_object& f : d->second.objects) {
        if (f.is_flow() && file_letter(f.kind) == id[0] && std::to_string(f.number) == id.substr(1))
          o = &f;
      }
    }
    if (o == nullptr) return std::nullopt;
    if (o->is_flow()) return pin_target{o->line, true, o->label.value_or(model_point{})};
    if (!o->at || !o->is_shape()) {
      return std::nullopt;
    }
    return pin_target{o->line, false, *o->at};
  }
  const std::string& path() const { return file_; }

 private:
  static std::optional<std::string> read_whole(const std::string& path) {
    std::string text;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return std::nullopt;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    bool ok = !std::ferror(in);
    std::fclose(in);
    if (!ok) return std::nullopt;
    return text;
  }

  std::string file_;
  std::map<std::string, model_diagram> drawn_;  // the watcher's own
  std::mutex mutex_;
  std::condition_variable changed_;
  site_files site_;
  std::map<std::string, model_diagram> drawn_shared_;
  std::string errors_;
  int version_ = 0;
  bool stopping_ = false;
};

// 128 random bits as hex: the secret only the served pages hold.
std::string new_token() {
  unsigned char bytes[16] = {};
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ssize_t n = read(fd, bytes, sizeof bytes);
    (void)n;
    close(fd);
  }
  std::string hex;
  char two[3];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

// The folder of a path and its last part.
std::pair<std::string, std::string> split_path(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

void open_in_browser(const std::string& url) {
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t child;
  if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(diag_err(), "sakit watch: cannot run xdg-open; open %s yourself\n", url.c_str());
  }
}

}  // namespace

namespace {

struct watch_options {
  std::string model_file, address = "127.0.0.1";
  int port = 0;
  bool open_page = false;
};

const command_texts kWatchTexts{
    "watch", kWatchUsage,
    "\nServes the project's site from the model in memory (nothing is written into\n"
    "the folder) and keeps it current: when the model or the dictionary is saved,\n"
    "it lays out again, keeping the drawing, checks again and updates every open\n"
    "page. A model with errors keeps the last drawing, the errors shown above it.\n"
    "Drag a process, external or store to pin it: the model gets `at X Y` on its\n"
    "line; a double click removes it. It listens on 127.0.0.1 (--address another,\n"
    "with a warning) on a free port unless --port; Ctrl-C ends it.\n"};

outcome read_watch_arguments(int argc, const char* const* argv, watch_options& o) {
  auto take_port = [&](const std::string& value) {
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    if (*end != '\0' || n < 0 || n > 65535) return std::string("--port takes 0 to 65535");
    o.port = static_cast<int>(n);
    return std::string();
  };
  return read_arguments(argc, argv, kWatchTexts,
                        {{"--port", "a value", take_port},
                         {"--address", "a value", sets(o.address)},
                         {"--open", nullptr, sets(o.open_page)}},
                        one_model(o.model_file));
}

// What the server answers: only at the address printed, its own pages and
// events, and a pin only from its own page with the page's secret.
void route_requests(httplib::Server& server, watched_model& watched, const std::string& token,
                    const std::string& host) {
  const std::string origin = "http://" + host;
  // Only the address printed: a name that another site's DNS points here
  // (rebinding) is refused.
  server.set_pre_routing_handler(
      [host, origin](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Host") == host)
          return httplib::Server::HandlerResponse::Unhandled;
        res.status = 403;
        res.set_content("sakit watch answers only at " + origin + "/\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
      });
  server.Get("/events", [&watched](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    auto seen = std::make_shared<int>(-1);
    res.set_chunked_content_provider(
        "text/event-stream", [&watched, seen](std::size_t, httplib::DataSink& sink) {
          int now = watched.wait_for_change(*seen, std::chrono::seconds(15));
          if (watched.stopping()) return false;
          std::string message =
              now != *seen ? "data: " + std::to_string(now) + "\n\n" : std::string(": alive\n\n");
          *seen = now;
          // A page that went away fails the write: its thread is free again.
          return sink.write(message.data(), message.size());
        });
  });
  server.Get("/watch.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kWatchScript, "text/javascript");
  });
  server.Get(R"(/([A-Za-z0-9._-]*))",
             [&watched, token](const httplib::Request& req, httplib::Response& res) {
               std::string name = req.matches[1];
               if (name.empty()) name = "index.html";
               std::optional<std::string> body = watched.file(name, token);
               if (!body) {
                 res.status = 404;
                 res.set_content("no such page\n", "text/plain");
                 return;
               }
               res.set_header("Cache-Control", "no-store");
               res.set_content(*body, content_type_of(name));
             });
  server.Post(R"(/(pin|unpin))", [&watched, token, origin](const httplib::Request& req,
                                                           httplib::Response& res) {
    // A change needs the secret of the served page and this very origin: no
    // other site can make the browser change the model.
    if (req.get_header_value("X-Sakit-Token") != token ||
        req.get_header_value("Origin") != origin) {
      res.status = 403;
      res.set_content("refused\n", "text/plain");
      return;
    }
    std::string reply;
    res.status = pin_request(
        watched.path(), req.matches[1] == "pin", req.get_param_value("diagram"),
        req.get_param_value("id"), req.get_param_value("dx"), req.get_param_value("dy"),
        [&](const std::string& d, const std::string& id) { return watched.locate(d, id); }, reply);
    res.set_content(reply, "text/plain");
  });
}

// Rebuilds the model on each save until a stop signal arrives on `signals`.
// The model's folder, and the project folder for data.dct: editors save by
// writing in place, by writing and renaming, or by deleting and creating,
// so the folders are watched, not the files.
void rebuild_on_saves(const std::string& model_file, int signals, watched_model& watched) {
  auto [model_folder, model_name] = split_path(model_file);
  int notify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  const uint32_t kSaves = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;
  int model_watch = inotify_add_watch(notify, model_folder.c_str(), kSaves);
  int project_watch = inotify_add_watch(notify, ".", kSaves);
  for (;;) {
    pollfd fds[2] = {{signals, POLLIN, 0}, {notify, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & POLLIN) break;
    if (!(fds[1].revents & POLLIN)) continue;
    bool relevant = false;
    // Saves come in bursts (write, close, rename): a short quiet spell
    // gathers one burst into one rebuild.
    for (int quiet = 0; quiet < 2;) {
      alignas(inotify_event) char buffer[8192];
      ssize_t n = read(notify, buffer, sizeof buffer);
      if (n <= 0) {
        ++quiet;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        continue;
      }
      quiet = 0;
      for (char* p = buffer; p < buffer + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        std::string name = e->len ? e->name : "";
        if ((e->wd == model_watch && name == model_name) ||
            (e->wd == project_watch && (name == "data.dct" || name == model_name))) {
          relevant = true;
        }
        p += sizeof(inotify_event) + e->len;
      }
    }
    if (relevant) watched.rebuild();
  }
  close(notify);
}

}  // namespace

int run_watch_command(int argc, const char* const* argv) {
  watch_options o;
  if (outcome read = read_watch_arguments(argc, argv, o); stops(read)) return read.status;
  if (o.model_file.empty()) o.model_file = source_of_folder().model;
  if (o.model_file.empty()) {
    stops(usage_error(kWatchTexts, "which model? (the folder's files name none)"));
    return 2;
  }
  if (o.address != "127.0.0.1") {
    std::fprintf(diag_err(),
                 "sakit watch: warning: listening on %s, not 127.0.0.1: others who reach that "
                 "address see the project (changes still need the page's secret)\n",
                 printable(o.address, false).c_str());
  }

  // Ctrl-C and the other stop signals are read by the main thread, which
  // then ends the server: no thread is stopped in the middle of a write.
  sigset_t stop_set;
  sigemptyset(&stop_set);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stop_set, s);
  pthread_sigmask(SIG_BLOCK, &stop_set, nullptr);
  int signals = signalfd(-1, &stop_set, SFD_CLOEXEC);

  watched_model watched(o.model_file);
  watched.rebuild();
  std::string first_errors = watched.errors();
  if (!first_errors.empty()) std::fputs(first_errors.c_str(), diag_err());

  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  int bound = o.port == 0                              ? server.bind_to_any_port(o.address)
              : server.bind_to_port(o.address, o.port) ? o.port
                                                       : -1;
  if (bound < 0) {
    std::fprintf(diag_err(), "sakit watch: cannot listen on %s port %d\n",
                 printable(o.address, false).c_str(), o.port);
    return 2;
  }
  const std::string host = o.address + ":" + std::to_string(bound);
  route_requests(server, watched, new_token(), host);
  std::thread serving([&] { server.listen_after_bind(); });
  std::printf("sakit watch: serving http://%s/ (Ctrl-C ends)\n", host.c_str());
  std::fflush(stdout);
  if (o.open_page) open_in_browser("http://" + host + "/");

  rebuild_on_saves(o.model_file, signals, watched);
  watched.stop();
  server.stop();
  serving.join();
  close(signals);
  std::printf("sakit watch: stopped\n");
  return 0;
}
