#include "tools/sakit/site_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sa/platform/file_exists.h"
#include "sa/platform/streams.h"
#include "sa/project/name_meaning.h"
#include "sa/project/project.h"
#include "sa/text/encoding.h"
#include "sa/text/input_file.h"
#include "sa/text/text_reader.h"
#include "tools/sakit/arguments.h"
#include "tools/sakit/check.h"
#include "tools/sakit/file_output.h"
#include "tools/sakit/load_report.h"
#include "tools/sakit/minispec_record.h"
#include "tools/sakit/model_input.h"
#include "tools/sakit/site_pages.h"

namespace {

// The list of the files a run wrote, kept in the output folder: a later run
// replaces only those, and never touches anything else there.
constexpr const char* kManifest = ".sakit-site";

// The first bytes of a regular file in the folder (links not followed), or
// nothing when it is no such file.
std::optional<std::string> head_of(const std::string& path) { return regular_file_text(path, 512); }

// The files an earlier run listed as its own. A name counts only when it is
// a file of the kind the site is made of and a regular file in the folder:
// a list that names anything else (../data.dct, /etc/passwd, a link) must
// not make this run delete it.
std::set<std::string> manifest_of(const std::string& directory, outcome& said) {
  std::set<std::string> names;
  std::string path = directory + "/" + kManifest;
  const char* reason = nullptr;
  FILE* in = open_regular_input(path.c_str(), reason);
  if (in == nullptr) return names;
  text_reader reader(in);
  for_each_line(reader, [&](const std::string& line) {
    if (line.empty()) return;
    bool plain = is_site_file_name(line);
    std::string file = directory + "/" + line;
    struct stat st;
    bool present = lstat(file.c_str(), &st) == 0;
    if (plain && (!present || S_ISREG(st.st_mode))) {
      if (present) names.insert(line);
    } else {
      said.say("sakit: warning: " + printable(path, false, 4096) + " names '" +
               printable(line, false) + "', which is no file of the site: ignored");
    }
  });
  std::fclose(in);
  return names;
}

// Pages of the site's kind that carry its mark but that this run did not
// write: a run stopped after it renamed its list could not delete them.
void remove_stale_pages(const std::string& directory,
                        const std::map<std::string, std::string>& files) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (files.count(name) || !is_site_file_name(name)) continue;
    std::optional<std::string> head = head_of(directory + "/" + name);
    if (head && has_site_mark(*head)) stale.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : stale) unlink((directory + "/" + name).c_str());
}

// Writes the files into the folder unless one of them is not the run's own;
// files of an earlier run that this one no longer makes go.
outcome write_site(const std::string& directory, const std::map<std::string, std::string>& files,
                   bool wait) {
  if (outcome made = make_directories(directory); !made.goes_on()) return made;
  folder_lock lock(directory, wait, tell);
  if (!lock.result().goes_on()) return lock.result();
  outcome o;
  std::set<std::string> ours = manifest_of(directory, o);
  std::vector<planned_file> planned;
  std::string manifest;
  for (const auto& [name, text] : files) {
    std::string path = directory + "/" + name;
    if (file_exists(path.c_str()) && !ours.count(name)) {
      // A page of a run stopped before it wrote its list carries the mark.
      std::optional<std::string> head = head_of(path);
      if (!head || !has_site_mark(*head)) {
        return o.then(stopped(2, "sakit: " + printable(path, false, 4096) +
                                     " was not written by sakit and is left as it is; nothing "
                                     "written"));
      }
    }
    planned.push_back({path, text});
    manifest += name + "\n";
  }
  planned.push_back({directory + "/" + kManifest, manifest});
  if (o.then(write_files(planned)); !o.goes_on()) return o;
  for (const std::string& old : ours) {
    if (!files.count(old)) unlink((directory + "/" + old).c_str());
  }
  remove_stale_pages(directory, files);
  return o;
}

const char kSiteUsage[] =
    "Usage: sakit site [-o DIR] [-i] [--no-wait] [--follow-links]\n                  "
    "[DFD_number[*] ... | MODEL.sa]\n";

}  // namespace

int run_site_command(int argc, const char* const* argv) {
  folder_command_line c;
  c.directory = "site";
  const command_texts texts{
      "site", kSiteUsage,
      "\nWrites the project as a web site that opens from disk, into DIR (site/ by\n"
      "default): index.html, a page per diagram and dictionary.html.\n"};
  if (outcome read = read_folder_command(argc, argv, texts, true, c); stops(read))
    return read.status;
  project p;
  if (outcome loaded = load_for_command(c.diagrams, c.loading(), true, p); stops(loaded))
    return loaded.status;
  name_meanings meanings(p.has_dictionary);
  std::vector<finding> findings = check_project(p, meanings, {});
  site_files site = make_site(p, findings);
  if (outcome written = write_site(c.directory, site.files, c.wait); stops(written))
    return written.status;
  return p.unreadable_files > 0 ? 2 : 0;
}
