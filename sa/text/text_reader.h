// Text-mode reading, shared by every reader of the kit.
//
// Files made on DOS or Windows read the same as files made here: CR LF is
// delivered as one line end ('\n'), a CR not followed by LF is delivered as
// it is, and Ctrl-Z (0x1A) ends the text. Reads are buffered; the reader does
// not own the FILE it reads, nor the string it is given, which must outlive it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class text_reader {
 public:
  explicit text_reader(FILE* file) : file_(file) {}
  explicit text_reader(std::string_view text)
      : next_(text.data()), end_(text.data() + text.size()), text_size_(text.size()) {}
  text_reader(const text_reader&) = delete;
  text_reader& operator=(const text_reader&) = delete;

  // How many bytes the text holds, as far as can be told before reading it
  // (a file's size on disk); 0 when unknown.
  std::size_t size_hint() const;

  // The errno value of a read that failed, 0 when every read succeeded. A
  // failed read ends the text like the end of the file, so a caller that
  // must not take part of a file for all of it asks here once done.
  int read_error() const { return read_error_; }

  // The next character as 0..255, or -1 at the end of the text.
  int get() {
    if (next_ == end_ && !refill()) return finish();
    int c = static_cast<unsigned char>(*next_++);
    if (c == 0x1A) return finish();
    if (c == '\r') {
      if (next_ == end_ && !refill()) return c;
      if (*next_ == '\n') {
        ++next_;
        return '\n';
      }
    }
    return c;
  }

  // The next run of text as get() would deliver it, character by character;
  // empty at the end of the text. A run is valid until the next call of
  // get() or next_run(). Readers that scan whole runs avoid a call per
  // character.
  std::string_view next_run() {
    if (next_ == end_ && !refill()) {
      finish();
      return {};
    }
    const char* stop = plain_end();
    if (stop != next_) {
      std::string_view run(next_, static_cast<std::size_t>(stop - next_));
      next_ = stop;
      return run;
    }
    int c = get();  // a CR or Ctrl-Z: text mode decides
    if (c == -1) return {};
    single_ = static_cast<char>(c);
    return {&single_, 1};
  }

 private:
  bool refill();
  // Where the plain text at next_ ends: the next CR or Ctrl-Z, or end_.
  const char* plain_end();
  int finish() {
    next_ = end_ = nullptr;
    file_ = nullptr;  // reading ends for good, also after a failed read
    return -1;
  }

  FILE* file_ = nullptr;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  std::size_t text_size_ = 0;
  int read_error_ = 0;
  // Where the next CR and Ctrl-Z lie in the buffered text (end_ when none),
  // found once per stretch rather than once per run.
  const char* next_cr_ = nullptr;
  const char* next_sub_ = nullptr;
  char single_ = 0;
  char buffer_[1 << 16];
};

// The whole text as text mode gives it (the reader's read_error() then says
// whether it was read to its end).
inline std::string whole_text(text_reader& in) {
  std::string text;
  for (int c = in.get(); c != -1; c = in.get()) text += static_cast<char>(c);
  return text;
}

// Hands each line of the text to `take` (without its line end; a last line
// without one too), for readers of simple line formats.
template <typename Take>
void for_each_line(text_reader& in, Take take) {
  std::string line;
  bool any = false;
  for (int c = in.get(); c != -1; c = in.get()) {
    any = true;
    if (c == '\n') {
      take(line);
      line.clear();
      any = false;
    } else {
      line += static_cast<char>(c);
    }
  }
  if (any) take(line);
}
