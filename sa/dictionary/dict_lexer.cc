#include "sa/dictionary/dict_lexer.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sa/dictionary/name_form.h"
#include "sa/text/decimal16.h"

namespace {

// What a character does in a name: most are plain and kept; other white
// space is kept too, but normalising must then fold it.
enum name_class : std::uint8_t { plain, ends, blank, escape, white };

struct name_class_table {
  name_class of[256] = {};
  constexpr name_class_table() {
    for (unsigned char c : {'\n', '\f', '(', ')', '+', '.', '=', '[', ']', '{', '|', '}'})
      of[c] = ends;
    of[static_cast<unsigned char>(' ')] = blank;
    of[static_cast<unsigned char>('\t')] = blank;
    of[static_cast<unsigned char>('\\')] = escape;
    of[static_cast<unsigned char>('\v')] = white;
    of[static_cast<unsigned char>('\r')] = white;
  }
};
constexpr name_class_table kNameClass;

// Characters a name's bulk scan stops at: all but plain ones and the blank.
struct stop_table {
  bool stops[256] = {};
  constexpr stop_table() {
    for (int c = 0; c < 256; ++c) stops[c] = kNameClass.of[c] != plain && c != ' ';
  }
};
constexpr stop_table kStops;

// The end of the stretch from `at` that holds only plain characters and
// blanks, and whether two blanks follow one another in it.
const char* plain_stretch_end(const char* at, const char* end, bool& repeated_blank) {
#if defined(__SSE2__)
  // Sixteen characters a step. The characters that stop the scan are
  // \t..\r, ( ) + . = [ \ ] { | }; only whole blocks inside the run are
  // loaded.
  const __m128i blank = _mm_set1_epi8(' ');
  unsigned carry = 0;  // a blank ended the block before
  while (end - at >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    auto in_range = [&x](char low, char width) {
      __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(low));
      return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(width)), d);
    };
    __m128i hit = _mm_or_si128(in_range('\t', 4), in_range('(', 1));
    hit = _mm_or_si128(hit, in_range('[', 2));
    hit = _mm_or_si128(hit, in_range('{', 2));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, _mm_set1_epi8('+')));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, _mm_set1_epi8('.')));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, _mm_set1_epi8('=')));
    auto stops = static_cast<unsigned>(_mm_movemask_epi8(hit));
    auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, blank)));
    unsigned before = stops ? (1u << __builtin_ctz(stops)) - 1 : 0xFFFFu;
    if (blanks & ((blanks << 1) | carry) & before) repeated_blank = true;
    if (stops) return at + __builtin_ctz(stops);
    carry = blanks >> 15;
    at += 16;
  }
  unsigned char last = carry ? ' ' : 0;
#else
  unsigned char last = 0;
#endif
  for (; at != end && !kStops.stops[static_cast<unsigned char>(*at)]; ++at) {
    if (*at == ' ' && last == ' ') repeated_blank = true;
    last = static_cast<unsigned char>(*at);
  }
  return at;
}

}  // namespace

bool dict_lexer::next_run() {
  std::string_view run = in_.next_run();
  at_ = run.data();
  end_ = run.data() + run.size();
  return !run.empty();
}

void dict_lexer::skip_comment() {
  for (;;) {
    int c = read_char();
    if (c == -1 || c == '*' || c == '\n') return;
    if (c == '\\' && read_char() == -1) return;
  }
}

void dict_lexer::next(scanned_token& t, char* name_room) {
  t.sets_got = false;
  for (;;) {
    int c = read_char();
    dict_token type;
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
      case '\f':
        continue;
      case '*':
        skip_comment();
        continue;
      case -1:
        t.type = dict_token::end;
        t.line = line_;
        return;
      case '=':
        type = dict_token::equals;
        break;
      case '+':
        type = dict_token::plus;
        break;
      case '.':
        type = dict_token::dot;
        break;
      case '(':
        type = dict_token::open_paren;
        break;
      case ')':
        type = dict_token::close_paren;
        break;
      case '[':
        type = dict_token::open_bracket;
        break;
      case ']':
        type = dict_token::close_bracket;
        break;
      case '{':
        type = dict_token::open_brace;
        break;
      case '}':
        type = dict_token::close_brace;
        break;
      case '|':
        type = dict_token::bar;
        break;
      default:
        if (c >= '0' && c <= '9') {
          // The value is that of the first 257 digits, kept as 16 bits.
          std::uint16_t value = 0;
          int held = 0;
          for (; c >= '0' && c <= '9'; c = read_char()) {
            if (held++ < kMaxDictTokenText) value = add_decimal_digit(value, c);
          }
          if (c != -1) unread();
          t.type = dict_token::number;
          t.number = static_cast<std::int16_t>(value);
          t.sets_got = true;
          std::memcpy(t.got, "Number", sizeof "Number");
        } else {
          t.type = scan_name(c, t, name_room);
        }
        t.line = line_;
        return;
    }
    t.type = type;
    t.sets_got = true;
    t.got[0] = static_cast<char>(c);
    t.got[1] = '\0';
    t.line = line_;
    return;
  }
}

dict_token dict_lexer::scan_name(int c, scanned_token& t, char* name_room) {
  char* raw = name_room;
  t.name = name_room;
  std::size_t size = 0;
  constexpr auto kMax = static_cast<std::size_t>(kMaxDictTokenText);
  auto keep = [&](int ch) {
    if (size < kMax) raw[size++] = static_cast<char>(ch);
  };
  // Whether the scanned text may hold anything but single blanks between
  // words and one blank at its end; only then is the full fold needed.
  bool unusual = false;
  if (c == '\\') {
    c = read_char();
    if (c == -1) return dict_token::end;
    unusual = true;
  }
  if (kNameClass.of[c] == white) unusual = true;
  keep(c);
  int previous = c;  // a blank is kept only after anything but a blank
  for (;;) {
    // Plain characters and blanks in bulk: the common case, with no call
    // per character. Where blanks follow one another the scanned text keeps
    // only the first, character by character.
    const char* at = at_;
    bool repeated_blank = false;
    const char* stop = plain_stretch_end(at, end_, repeated_blank);
    if (stop != at) {
      if (repeated_blank || (previous == ' ' && *at == ' ')) {
        for (; at != stop; ++at) {
          auto ch = static_cast<unsigned char>(*at);
          if (ch != ' ' || previous != ' ') keep(ch);
          previous = ch;
        }
      } else {
        auto n = static_cast<std::size_t>(stop - at);
        if (n > kMax - size) n = kMax - size;
        std::memcpy(raw + size, at, n);
        size += n;
        previous = static_cast<unsigned char>(stop[-1]);
      }
      at_ = stop;
    }
    c = read_char();
    if (c == -1) return dict_token::end;  // the partial name is dropped
    switch (kNameClass.of[c]) {
      case escape:
        c = read_char();
        if (c == -1) return dict_token::end;
        keep(c);
        unusual = true;
        break;
      case blank:
        // A blank after a tab doubles in the scanned text; spaces alone never.
        if (c == '\t') unusual = true;
        if (previous != ' ') keep(' ');
        break;
      case ends:
        unread();
        goto scanned;
      case white:
        unusual = true;
        keep(c);
        break;
      case plain:
        keep(c);
        break;
    }
    previous = c;
  }
scanned:
  if (unusual) {
    size = normalise_name_in_place(raw, size);
  } else if (size && raw[size - 1] == ' ') {
    --size;
  }
  raw[size] = '\0';
  t.name_size = static_cast<std::uint16_t>(size);
  std::string_view name = t.name_text();
  if (equals_folded(name, "tbd")) return dict_token::tbd;
  if (equals_folded(name, "primitive")) return dict_token::primitive;
  return dict_token::name;
}
