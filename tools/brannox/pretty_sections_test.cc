/*
 * Checks the pretty printer's text in several ways: the layout of each section for small
 * dictionaries, and the wrapping of long sums. It also checks a round trip in which random
 * dictionaries and large iteration bounds read back unchanged, and that the sorted array and the
 * sorted list give equal text. pretty() goes through the tool's own steps on an in-memory file:
 * switches into the writer, a fresh store and reader, the name comparison, then reading, sorting
 * and writing.
 */
#include "tools/brannox/pretty_sections.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sa/dictionary/dict_dump.h"
#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "testing/captured_streams.h"
#include "testing/dictionary_support.h"
#include "testing/same_text.h"
#include "tools/brannox/brannox_options.h"

namespace {

// What BRANNOX writes for `dictionary` with the given switches, without files.
std::string pretty(const std::string& dictionary, std::vector<const char*> switches = {}) {
  // Parsing starts after the program name, so a first argument must take its place.
  switches.insert(switches.begin(), "brannox");
  char* buf = nullptr;
  std::size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  formatted_writer w(f);
  captured_streams quiet;
  // The writer goes to the switch parser, so -L and -W set its margin and width.
  brannox_options o = parse_brannox_switches(static_cast<int>(switches.size()), switches.data(), w);
  // A fresh store and reader for each call; the name comparison is set before reading, since with
  // -i "Name" and "NAME" become one entry.
  dict_store_reset();
  dict_reader_reset();
  set_name_compare(o.ignore_case);
  text_reader in(dictionary);
  read_dictionary(in);
  // No classifier, so the order holds no classes.
  entry_order order = sort_entries();
  write_sections(w, order);
  std::fclose(f);
  std::string out(buf, size);
  std::free(buf);
  return out;
}

std::string sections(const std::string& lvalues, const std::string& tbds,
                     const std::string& primitives, const std::string& undefined,
                     const std::string& aliases) {
  return "\n***LVALUES***\n\n" + lvalues + "\n***TBDS***\n\n" + tbds + "\n***PRIMITIVES***\n\n" +
         primitives + "\n***UNDEFINED ITEMS***\n\n" + undefined + "\n***ALIASES***\n\n" + aliases;
}

TEST(PrettySections, LaysOutEachSection) {
  // After "a =" the column is 4, so five blanks reach stop 9; "customer address =" ends at 19 and
  // six blanks reach 25; "order =" ends at 8 and one blank reaches 9. Without -i "Zeta" comes
  // first, its first byte being lower. Under -L 8 every line end writes 7 blanks, on empty lines
  // and at the very end too.
  const struct {
    const char* what;
    std::string in;
    std::vector<const char*> switches;
    std::string out;
  } cases[] = {
      {"one addition",
       "a = b + c.",
       {},
       sections("a =     b + c.\n", "", "", "* b = UNDEFINED.\n* c = UNDEFINED.\n", "")},
      {"tab stop after a long name",
       "customer address = street + city.",
       {},
       sections("customer address =      street + city.\n", "", "",
                "* city = UNDEFINED.\n* street = UNDEFINED.\n", "")},
      {"iteration bounds",
       "order = order id + 1{ item + qty }10.\nitem = PRIMITIVE.\n"
       "qty = PRIMITIVE.\norder id = PRIMITIVE.",
       {},
       sections("order = order id + 1{ item + qty }10.\n", "",
                "item = PRIMITIVE.\norder id = PRIMITIVE.\nqty = PRIMITIVE.\n", "", "")},
      {"choice and option",
       "a = [ b | ( c + d ) + e ].",
       {},
       sections("a =     [ b | ( c + d ) + e ].\n", "", "",
                "* b = UNDEFINED.\n* c = UNDEFINED.\n* d = UNDEFINED.\n* e = UNDEFINED.\n", "")},
      {"upper case sorts first",
       "alpha = PRIMITIVE.\nZeta = PRIMITIVE.",
       {},
       sections("", "", "Zeta = PRIMITIVE.\nalpha = PRIMITIVE.\n", "", "")},
      {"-i sorts ignoring case",
       "alpha = PRIMITIVE.\nZeta = PRIMITIVE.",
       {"-i"},
       sections("", "", "alpha = PRIMITIVE.\nZeta = PRIMITIVE.\n", "", "")},
      {"-i merges names",
       "Name = x + y.\nz = NAME.",
       {"-i"},
       sections("Name =  * Alias for z\n        x + y.\n", "", "",
                "* x = UNDEFINED.\n* y = UNDEFINED.\n", "z = Name.\n")},
      {"TBD with its alias comment at column 40",
       "a = b.\nb = TBD.",
       {},
       sections("", "b = TBD." + std::string(31, ' ') + "* Alias for a\n", "", "", "a = b.\n")},
      {"definition with its alias comment",
       "a = b.\nb = x + y.",
       {},
       sections("b =     * Alias for a\n        x + y.\n", "", "",
                "* x = UNDEFINED.\n* y = UNDEFINED.\n", "a = b.\n")},
      {"lhs list of three", "a = b = c.", {}, sections("", "", "", "", "a = b = c.\n")},
      {"escaped names, plain in the alias comment",
       "a\\.b = x.\nx = TBD.",
       {},
       sections("", "x = TBD." + std::string(31, ' ') + "* Alias for a.b\n", "", "",
                "a\\.b = x.\n")},
      {"star and backslash escaped in the alias comment",
       "a\\*\\\\ = x.\nx = TBD.",
       {},
       sections("", "x = TBD." + std::string(31, ' ') + "* Alias for a\\*\\\\\n", "", "",
                "a\\*\\\\ = x.\n")},
      {"leading digit escaped",
       "\\2nd notice = PRIMITIVE.",
       {},
       sections("", "", "\\2nd notice = PRIMITIVE.\n", "", "")},
      {"left margin 8",
       "p = PRIMITIVE.",
       {"-L", "8"},
       "\n       ***LVALUES***\n       \n       \n       ***TBDS***\n       \n       \n"
       "       ***PRIMITIVES***\n       \n       p = PRIMITIVE.\n       \n"
       "       ***UNDEFINED ITEMS***\n       \n       \n       ***ALIASES***\n       \n       "},
  };
  // The label names the failing case.
  for (const auto& c : cases) EXPECT_EQ(pretty(c.in, c.switches), c.out) << c.what;
}

TEST(PrettySections, WrapsLongAdditionsUnderTheirFirstTerm) {
  // Twelve 8-byte terms start after "x =" at column 9, which becomes the sum's margin. At width
  // 80, six terms and their signs reach 72, the next " + " ends at 75, and the term would pass 81,
  // so the term moves and the line ends in " + ". At -W 40 the limit is 41: a " + " that does not
  // fit goes through put_text and moves itself, so the next line starts with it.
  std::string terms;
  for (int i = 0; i < 12; ++i) terms += (i ? " + " : "") + std::string("abcdefgh");
  std::string six = "abcdefgh + abcdefgh + abcdefgh + abcdefgh + abcdefgh + abcdefgh";
  std::string out = pretty("x = " + terms + ".");
  EXPECT_EQ(out.substr(0, out.find("\n***TBDS")),
            "\n***LVALUES***\n\nx =     " + six + " + \n        " + six + ".\n");
  std::string narrow = pretty("x = " + terms + ".", {"-W", "40"});
  EXPECT_EQ(narrow.substr(0, narrow.find("\n***TBDS")),
            "\n***LVALUES***\n\nx =     abcdefgh + abcdefgh + abcdefgh\n"
            "         + abcdefgh + abcdefgh + \n        abcdefgh + abcdefgh + abcdefgh\n"
            "         + abcdefgh + abcdefgh + \n        abcdefgh + abcdefgh.\n");
}

// A random dictionary with every construct, deep nesting, long names that
// need escapes, and aliases.
std::string random_dictionary(unsigned seed) {
  // A fixed seed makes each dictionary the same on every run.
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto name = [&](int i) {
    static const char* words[] = {
        "order", "customer", "item", "qty",
        "a.b",   "x*y",      "2nd",  "very long descriptive data element name with many words"};
    return std::string(words[i % 8]) + " " + std::to_string(i);
  };
  std::function<std::string(int)> def = [&](int depth) -> std::string {
    // Past depth 30 only a name is chosen, which ends the recursion.
    int k = depth > 30 ? 0 : pick(6);
    auto ref = [&] {
      std::string n = name(pick(200));
      std::string escaped;
      // A backslash goes before each special sign and before a leading digit, so the text reads as
      // the intended names, such as "a.b 4" or "2nd 6".
      for (std::size_t i = 0; i < n.size(); ++i) {
        if (std::string("()*+.=[\\]{|}").find(n[i]) != std::string::npos ||
            (i == 0 && isdigit(n[i])))
          escaped += '\\';
        escaped += n[i];
      }
      return escaped;
    };
    switch (k) {
      case 1:
        return "[ " + def(depth + 1) + " | " + def(depth + 1) + " ]";
      case 2:
        return std::to_string(pick(3)) + "{ " + ref() + " + " + def(depth + 1) + " }" +
               std::to_string(pick(9));
      case 3:
        return "( " + ref() + " + " + def(depth + 1) + " ) + " + ref();
      case 4:
        return ref() + " + [ " + def(depth + 1) + " | " + ref() + " ]";
      default:
        return ref();
    }
  };
  std::string text;
  for (int i = 0; i < 200; ++i) {
    std::string lhs = name(i);
    std::string escaped;
    for (std::size_t j = 0; j < lhs.size(); ++j) {
      if (std::string("()*+.=[\\]{|}").find(lhs[j]) != std::string::npos ||
          (j == 0 && isdigit(lhs[j])))
        escaped += '\\';
      escaped += lhs[j];
    }
    // Twelve kinds: TBD; primitive; an alias for one of 20 names "alias k" that entries can share;
    // two names sharing one definition; otherwise a definition ending in its own undefined term "x
    // i".
    int kind = pick(12);
    if (kind == 0)
      text += escaped + " = TBD.\n";
    else if (kind == 10)
      text += escaped + " = alias " + std::to_string(pick(20)) + ".\n";
    else if (kind == 11)
      text += escaped + " = other " + std::to_string(i) + " = " + def(0) + ".\n";
    else if (kind == 1)
      text += escaped + " = PRIMITIVE.\n";
    else
      text += escaped + " = " + def(0) + " + x" + std::to_string(i) + ".\n";
  }
  return text;
}

TEST(PrettySections, OutputReadsBackToTheSameDictionary) {
  // Each seed is read once for canonical_dictionary, then printed at the default width and at 30
  // and read again. A broken name or comment, a lost escape or a changed bound would show as a
  // message or as different text.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::string original = random_dictionary(seed);
    dictionary_read first = read_dictionary_text(original);
    ASSERT_EQ(first.messages, "") << seed;
    std::string before = canonical_dictionary();
    for (std::vector<const char*> sw : {std::vector<const char*>{}, {"-W", "30"}}) {
      std::string printed = pretty(original, sw);
      dictionary_read again = read_dictionary_text(printed);
      EXPECT_EQ(again.messages, "") << seed;
      EXPECT_TRUE(same_text(before, canonical_dictionary())) << seed;
    }
  }
}

// Bounds are 16-bit values; one written with a sign would not read back.
TEST(PrettySections, IterationBoundsReadBackAsTheSameValues) {
  // 40000 and 32768 exceed the int16 range, so put_bound must write them unsigned; 70000 keeps its
  // low 16 bits: 70000 - 65536 = 4464.
  const std::string original = "a = 40000{ b }32768.\nc = 65535{ d }1.\ne = 1{ f }70000.\n";
  dictionary_read first = read_dictionary_text(original);
  ASSERT_EQ(first.messages, "");
  std::string before = canonical_dictionary();
  std::string printed = pretty(original);
  EXPECT_NE(printed.find("a =     40000{ b }32768.\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("c =     65535{ d }1.\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("e =     1{ f }4464.\n"), std::string::npos) << printed;  // 70000 wraps
  dictionary_read again = read_dictionary_text(printed);
  EXPECT_EQ(again.messages, "");
  EXPECT_TRUE(same_text(before, canonical_dictionary()));
}

}  // namespace

namespace {

// Lays out all sections of the current store into a string.
std::string sections_of(const entry_order& order) {
  char* buf = nullptr;
  std::size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  formatted_writer w(f);
  // Width 30 makes many lines wrap in both runs.
  w.set_width(30);
  write_sections(w, order);
  std::fclose(f);
  std::string out(buf, size);
  std::free(buf);
  return out;
}

TEST(PrettySections, TheSortedArrayAndTheSortedListGiveTheSameText) {
  std::string text;
  for (int i = 0; i < 40000; ++i) {
    // 7919 and 40000 share no factor, so i * 7919 % 40000 gives each number below 40000 once, in a
    // scattered order.
    std::string n = "entry " + std::to_string(i * 7919 % 40000);
    switch (i % 4) {
      case 0:
        text += n + " = TBD.\n";
        break;
      case 1:
        text += n + " = PRIMITIVE.\n";
        break;
      default:
        text += n + " = [ part " + std::to_string(i) + " | other + { more } ].\n";
        break;
    }
  }
  read_dictionary_text(text);
  entry_order order = sort_entries();
  // A null array would make both runs walk the list.
  ASSERT_NE(order.array(), nullptr);
  std::string shared = sections_of(order);
  // A default order has no array, so the sections walk the entry list, which the sort relinked in
  // the same order.
  std::string one_by_one = sections_of(entry_order());  // walks the list
  // Over a megabyte, so the comparison covers a long output.
  EXPECT_GT(shared.size(), 1000000u);
  EXPECT_TRUE(same_text(one_by_one, shared));
}

}  // namespace
