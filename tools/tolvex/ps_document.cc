/*
 * Builds the PostScript document around the pages. write_header finds the prologue, writes the
 * comment header and a save, then copies the prologue in. write_copies, write_frame and
 * write_page_end surround the pages, and write_trailer closes with the restore that matches the
 * header's save. The prologue search tries several places in order, while installed_prologue keeps
 * to the program's own tree. Every writer flushes its output before returning.
 */
#include "tools/tolvex/ps_document.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include "sa/platform/file_exists.h"
#include "sa/platform/output_file.h"
#include "sa/platform/streams.h"
#include "sa/text/input_file.h"
#include "sa/text/text_reader.h"

namespace {

bool is_file(const std::string& path) { return regular_file_exists(path.c_str()); }

// The directory, a separator unless it already ends with one, the name.
std::string join(const std::string& directory, const std::string& name) {
  // Example: "lib" and "p.ps" give "lib/p.ps", "lib/" gives the same, and an empty directory gives
  // "p.ps" alone.
  if (directory.empty()) return name;
  char last = directory.back();
  return directory + (last == '/' || last == '\\' ? "" : "/") + name;
}

// The directory of the running program itself, links resolved.
std::string real_program_directory() {
  char exe[PATH_MAX];
  // readlink writes no terminating null, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string self(exe, static_cast<std::size_t>(n));
  return self.substr(0, self.find_last_of('/'));
}

// The prologue beside a program directory or in its data directory.
std::string beside_program(const std::string& name, const std::string& directory) {
  if (directory.empty()) return "";
  // The empty place means the directory itself; the second place is joined onto it, so "bin" also
  // tries "bin/../share/sakit".
  for (const char* place : {"", "../share/sakit"}) {
    std::string path = join(*place ? join(directory, place) : directory, name);
    if (is_file(path)) return path;
  }
  return "";
}

}  // namespace

std::string find_prologue(const std::string& name, const std::string& program_directory) {
  if (is_file(name)) return name;
  // ZEL counts only when it is set and non-empty; an empty value would only make the plain name be
  // tried a second time.
  if (const char* zel = std::getenv("ZEL"); zel && *zel) {
    std::string path = join(zel, name);
    if (is_file(path)) return path;
  }
  if (std::string path = beside_program(name, program_directory); !path.empty()) return path;
  // Called through a link (/usr/local/bin/tolvex to an installed tree), the
  // program's directory is the link's; the prologue lies beside the program.
  return beside_program(name, real_program_directory());
}

std::string installed_prologue(const std::string& name) {
  return beside_program(name, real_program_directory());
}

std::string creation_date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[32];
  // The modulo operations keep the indexes inside the two tables and the year to four digits, so
  // the text fits its 32 bytes.
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d", days[local.tm_wday % 7],
                months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                (local.tm_year + 1900) % 10000);
  return text;
}

bool write_header(FILE* out, orientation o, const std::string& prologue_name,
                  const std::string& program_directory) {
  // The prologue is found and opened before anything is written, so a missing prologue leaves the
  // output untouched.
  std::string path = find_prologue(prologue_name, program_directory);
  FILE* prologue = path.empty() ? nullptr : open_input(path.c_str());
  if (prologue == nullptr) {
    std::fprintf(diag_err(), "Can't open prologue file %s!  Aborting.\n", prologue_name.c_str());
    return false;
  }
  bool landscape = o == orientation::landscape;
  std::fprintf(out, "%%!PS-Adobe-2.0\n");
  std::fprintf(out, "%%%%DocumentFonts: Helvetica\n");
  std::fprintf(out, "%%%%Title: TOLVEX output\n");
  std::fprintf(out, "%%%%Creator: Pellinor Software Group TOLVEX program\n");
  std::fprintf(out, "%%%%CreationDate: %s\n", creation_date().c_str());
  // The bounding box height follows the orientation.
  std::fprintf(out, "%%%%BoundingBox: 0 0 612 %d\n", landscape ? 792 : 492);
  std::fprintf(out, "%%%%EndComments\n");
  std::fprintf(out, "/PORTRAIT 1 def\n/LANDSCAPE 0 def\t %% Definitions\n");
  std::fprintf(out, "/orientation %s def\n", landscape ? "LANDSCAPE" : "PORTRAIT");
  std::fprintf(out, "%% TOLVEX: data flow diagrams in PostScript, from the sakit kit\n");
  std::fprintf(out, "%%%36s%s\n", "", "sakit structured-analysis kit");
  std::fprintf(out, "%%%36s%s\n", "", "1 Diagram Road, Leveltown");
  // This save is undone by the restore in write_trailer.
  std::fprintf(out, "save\n");
  flush_output(out);
  // The prologue is text: CR LF reads as one line end and Ctrl-Z ends it.
  text_reader reader(prologue);  // on the stack: reading takes no heap
  char block[512];
  std::size_t n = 0;
  for (int c = reader.get(); c != -1; c = reader.get()) {
    // Bytes collect in the block and are written out whenever it fills; the partial block left at
    // the end goes out after the loop.
    block[n++] = static_cast<char>(c);
    if (n == sizeof block) {
      std::fwrite(block, 1, n, out);
      n = 0;
    }
  }
  std::fwrite(block, 1, n, out);
  int read_error = reader.read_error();
  std::fclose(prologue);
  flush_output(out);
  // Part of a prologue leaves a document that no printer can use.
  if (read_error != 0) {
    report_read_error(path.c_str(), read_error);
    return false;
  }
  return true;
}

void write_copies(FILE* out, int copies) {
  // run_tolvex writes this with the chosen count after the header, and again with 1 before the
  // trailer.
  std::fprintf(out, "/#copies %d def\t\t%% Set number of copies per page\n", copies);
  flush_output(out);
}

void write_frame(FILE* out) {
  std::fprintf(out, "%% Frame\n");
  // The frame is a closed rectangle drawn from the origin downward and to the right.
  std::fprintf(out, "0 0 moveto    \t\t\t%% Begin UL\n");
  std::fprintf(out, "0 -8000 rlineto\t\t\t%% Goto LL\n");
  std::fprintf(out, "11000 0 rlineto\t\t\t%% Goto LR\n");
  std::fprintf(out, "0 8000  rlineto\t\t\t%% Goto UR\n");
  std::fprintf(out, "closepath stroke \t\t%% finish it up\n");
  std::fprintf(out, "%% End of frame\n\n");
  flush_output(out);
}

void write_page_end(FILE* out) {
  std::fprintf(out, "\ngsave showpage grestore\t\t%% Save the CTM\n\n");
  flush_output(out);
}

void write_trailer(FILE* out) {
  std::fprintf(out, "\n%%%%Trailer\n");
  std::fprintf(out, "\n%% TOLVEX Epilogue\n");
  // Ends the document with the restore matching the header's save.
  std::fprintf(out, "restore\n");
  std::fputc(4, out);
  flush_output(out);
}
