/*
 * Converts between the Latin-1 that the kit's files hold and UTF-8, decides which of the two a
 * text or a whole file is, and escapes text for messages. The private decode checks one UTF-8
 * sequence at a time. It serves is_valid_utf8 and utf8_to_latin1, and through them as_latin1_text
 * and file_is_utf8_beyond_ascii. append_utf8 turns one Latin-1 byte into one or two UTF-8 bytes
 * for latin1_to_utf8 and printable. No state is kept between calls.
 */
#include "sa/text/encoding.h"

#include <cerrno>

namespace {

// Every Latin-1 byte is a code point below U+0100, so two bytes always suffice: 0xE9 gives 0xC0|3
// = 0xC3, then 0x80|0x29 = 0xA9.
void append_utf8(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of the UTF-8 sequence at `i` and its code point; 0 when it is
// not well formed.
std::size_t decode(std::string_view s, std::size_t i, unsigned& code) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  std::size_t length;
  unsigned minimum;
  // Lead bytes 0xC0 and 0xC1 fall through to the final else, since they could only start overlong
  // two-byte forms; 0xF5 and above would go past U+10FFFF.
  if (c < 0x80) {
    code = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    length = 2, code = c & 0x1F, minimum = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, code = c & 0x0F, minimum = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, code = c & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the view is malformed; file_is_utf8_beyond_ascii therefore
  // holds back a possibly partial last character before it checks a piece.
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Catches overlong forms (E0 80 AF builds 0x2F, below the 0x800 minimum), values above U+10FFFF
  // that an F4 lead can reach, and the surrogate range.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

// The result takes one or two bytes per input byte, so the reservation covers only the all-ASCII
// case exactly.
std::string latin1_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) append_utf8(out, static_cast<unsigned char>(c));
  return out;
}

bool is_valid_utf8(std::string_view text) {
  unsigned code;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = decode(text, i, code);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_to_latin1(std::string_view text, std::vector<std::size_t>& outside) {
  std::string out;
  out.reserve(text.size());
  unsigned code;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = decode(text, i, code);
    if (n == 0) n = 1, code = '?';  // not for malformed input; kept total anyway
    if (code > 0xFF) {
      // The offset is where the '?' lands in the result, not in the input: for "a€b✓" the results
      // are 1 and 3, although the input offsets are 1 and 5.
      outside.push_back(out.size());
      code = '?';
    }
    out += static_cast<char>(code);
    i += n;
  }
  return out;
}

namespace {

bool beyond_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string as_latin1_text(std::string_view text) {
  // ASCII-only text reads the same in both encodings and is returned as it is, and invalid UTF-8
  // is taken for Latin-1. The mark's own bytes are beyond ASCII, so a marked all-ASCII text also
  // loses its mark.
  if (!beyond_ascii(text) || !is_valid_utf8(text)) return std::string(text);
  if (text.substr(0, 3) == kByteOrderMark) text.remove_prefix(3);
  std::vector<std::size_t> outside;
  return utf8_to_latin1(text, outside);
}

bool file_is_utf8_beyond_ascii(std::FILE* in, int& read_error) {
  read_error = 0;
  bool beyond = false;
  std::string pending;  // a character cut at the end of the last piece
  char piece[65536];
  for (;;) {
    std::size_t n = std::fread(piece, 1, sizeof piece, in);
    if (n == 0) {
      // A failed fread is reported as EIO when errno holds 0.
      if (std::ferror(in)) read_error = errno != 0 ? errno : EIO;
      break;
    }
    pending.append(piece, n);
    // Up to the start of the last character, which may go on in the next
    // piece.
    std::size_t cut = pending.size();
    // Steps back over at most three continuation bytes to the last lead byte. When that lead byte
    // starts a multi-byte sequence (0xC0 and up), it and the bytes after it wait for the next
    // piece, even if the character is already complete. An ASCII byte, or four continuation bytes,
    // leaves the whole piece to the check.
    for (std::size_t back = 0; back < 4 && back < pending.size(); ++back) {
      unsigned char c = static_cast<unsigned char>(pending[pending.size() - 1 - back]);
      if ((c & 0xC0) != 0x80) {
        if (c >= 0xC0) cut = pending.size() - 1 - back;
        break;
      }
    }
    std::string_view whole(pending.data(), cut);
    if (!is_valid_utf8(whole)) return false;
    beyond = beyond || beyond_ascii(whole);
    pending.erase(0, cut);
  }
  // The held-back bytes must form whole characters on their own, so a file that ends in the middle
  // of a character is not UTF-8.
  if (read_error != 0 || !is_valid_utf8(pending)) return false;
  return beyond || beyond_ascii(pending);
}

std::string printable(std::string_view text, bool latin1, std::size_t limit) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cut happens only when more text remains: with the default limit of 60, a 60-byte text
    // prints whole, while a 70-byte text prints 60 bytes and then "...".
    if (shown == limit && text.size() > limit) {
      out += "...";
      break;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    ++shown;
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F || (latin1 && c >= 0x80 && c < 0xA0)) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (!latin1 && c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      // A C1 control in UTF-8 (U+0080 to U+009F), shown as its two bytes.
      unsigned char second = static_cast<unsigned char>(text[++i]);
      out += "\\xC2\\x";
      out += kHex[second >> 4];
      out += kHex[second & 0xF];
    } else if (latin1) {
      append_utf8(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
