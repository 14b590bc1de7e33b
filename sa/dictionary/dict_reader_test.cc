/*
 * Exercises read_dictionary through the test helper read_dictionary_text, which hands back the
 * return value, both counts, the diagnostic text and a dump of the store. Table-driven cases go
 * through `check`, which compares all five outcomes. Together the cases cover well-formed entries,
 * recovery from syntax errors, ignored redefinitions and case-ignoring names. They also cover kept
 * name length and blank folding, the same text read from memory and from a stream, the nesting
 * limit, counts past 16 bits, and failed allocations injected one at a time.
 */
#include "sa/dictionary/dict_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sa/dictionary/dict_dump.h"
#include "sa/dictionary/dict_store.h"
#include "sa/platform/memory.h"
#include "testing/captured_streams.h"
#include "testing/dictionary_support.h"
#include "testing/same_text.h"

namespace {

// One case: the text read and what must come of it, namely the return value, dict_entry_count,
// dict_error_count, the diagnostic text and the dump. `what` labels a failing case.
struct reader_case {
  const char* what;
  std::string text;
  int result;
  int entries;
  int errors;
  std::string messages;
  std::string dump;
};

// `ignore_case` makes the reading compare names without regard to ASCII case; each of the five
// outcomes is checked on its own, so one failure does not hide the others.
void check(const reader_case& c, bool ignore_case = false) {
  dictionary_read r = read_dictionary_text(c.text, ignore_case);
  EXPECT_EQ(r.result, c.result) << c.what;
  EXPECT_EQ(r.entries, c.entries) << c.what;
  EXPECT_EQ(r.errors, c.errors) << c.what;
  EXPECT_EQ(r.messages, c.messages) << c.what;
  EXPECT_EQ(r.dump, c.dump) << c.what;
}

TEST(DictionaryReader, BuildsEntriesGroupsAndTrees) {
  // Dump lines read "name: tree", with "-" for an entry that has no definition, and a "group:"
  // line per alias group. "65537{" must give a lower bound of 1 because 65537 - 65536 = 1, and a
  // missing upper bound dumps as 0.
  const reader_case cases[] = {
      {"addition then TBD", "a = b + c.\nd = TBD.\n", 0, 2, 0, "",
       "a: +(b, c)\nb: -\nc: -\nd: TBD\n"},
      {"bounded iteration", "a = 1{ b }5.", 0, 1, 0, "", "a: {1,5}(b)\nb: -\n"},
      {"unbounded iteration", "a = { b }.", 0, 1, 0, "", "a: {0,0}(b)\nb: -\n"},
      {"bound wraps to 16 bits", "a = 65537{ b }.", 0, 1, 0, "", "a: {1,0}(b)\nb: -\n"},
      {"single name makes an alias", "a = b.", 0, 1, 0, "", "a: -\nb: -\ngroup: a, b\n"},
      {"lhs list", "a = b = c + d.", 0, 1, 0, "", "a: +(c, d)\nb: -\nc: -\nd: -\ngroup: a, b\n"},
      {"keywords in any case", "a = TBD.\nb =  Tbd .\nc = tbd.\nd = PriMitive.", 0, 4, 0, "",
       "a: TBD\nb: TBD\nc: TBD\nd: PRIMITIVE\n"},
      {"spaced letters are a name", "a = t b d.", 0, 1, 0, "", "a: -\nt b d: -\ngroup: a, t b d\n"},
      {"white space inside names folds", "customer   name = PRIMITIVE.\nx\ty = PRIMITIVE.", 0, 2, 0,
       "", "customer name: PRIMITIVE\nx y: PRIMITIVE\n"},
      {"star inside a name", "a = b * note * + c.", 0, 1, 0, "",
       "a: +(b * note *, c)\nb * note *: -\nc: -\n"},
      {"appended line reads back", "x = TBD.\t * DFD: 0.DFD *\n", 0, 1, 0, "", "x: TBD\n"},
      {"escapes in names", "a\\.b = c\\+d.", 0, 1, 0, "", "a.b: -\nc+d: -\ngroup: a.b, c+d\n"},
      {"escaped leading digit", "\\2nd notice = PRIMITIVE.", 0, 1, 0, "",
       "2nd notice: PRIMITIVE\n"},
      {"option holding an addition that starts with an option", "a = ( ( b ) + c ).", 0, 1, 0, "",
       "a: ?(+(?(b), c))\nb: -\nc: -\n"},
      {"choice of additions and iterations", "a = [ b + c | 2{ d }| e ].", 0, 1, 0, "",
       "a: |(+(b, c), {2,0}(d), e)\nb: -\nc: -\nd: -\ne: -\n"},
      {"comments with escapes", "* note \\* still note *a = * x \\\n y * b.", 0, 1, 0, "",
       "a: -\nb: -\ngroup: a, b\n"},
      {"blanks belong to the name", "a = ( b c ).", 0, 1, 0, "", "a: ?(b c)\nb c: -\n"},
      {"CR LF files", "a = b +\r\n c.\r\n", 0, 1, 0, "", "a: +(b, c)\nb: -\nc: -\n"},
  };
  for (const auto& c : cases) check(c);
}

// A syntax error still counts its entry and one error, and the names read before the error stay in
// the store. An entry abandoned at end of input is not counted and gives result 1: "a = b" counts
// 0 entries, yet a is already in the dump.
TEST(DictionaryReader, ReportsSyntaxErrorsAndRecovers) {
  const reader_case cases[] = {
      {"missing definition", "a = .", 0, 1, 1,
       "syntax error about line 0: Expected Definition; Got .\n", "a: -\n"},
      {"missing full stop found at the next entry", "a = b\nc = d.\n", 0, 1, 1,
       "syntax error about line 1: Expected .; Got =\n", "a: -\nb: -\n"},
      {"choice of one", "a = [ b ].", 0, 1, 1, "syntax error about line 0: Expected |; Got ]\n",
       "a: -\nb: -\n"},
      {"two alternatives in an option", "a = ( b | c ).", 0, 1, 1,
       "syntax error about line 0: Expected ); Got |\n", "a: -\nb: -\n"},
      {"option directly in an option", "a = ( ( b ) ).", 0, 1, 1,
       "syntax error about line 0: Expected .; Got )\n", "a: -\nb: -\n"},
      {"iteration directly in an iteration", "a = { { b } }.", 0, 1, 1,
       "syntax error about line 0: Expected .; Got }\n", "a: -\nb: -\n"},
      {"number not before a brace", "a = b + 5.", 0, 1, 1,
       "syntax error about line 0: Expected Name; Got .\n", "a: -\nb: -\n"},
      {"got text is reset after the first entry", "a = b.\nc\ntbd.", 0, 2, 1,
       "syntax error about line 2: Expected Operator (e.g., =, +); Got Unknown\n",
       "a: -\nb: -\ngroup: a, b\n"},
      {"keyword inside a definition", "a = [ tbd | b ].\nc = PRIMITIVE.", 0, 2, 1,
       "syntax error about line 0: Expected Definition; Got [\n", "a: -\nc: PRIMITIVE\n"},
      {"empty file", "", 1, 0, 0,
       "syntax error about line 0: Expected Definable name; Got Unknown\n", ""},
      {"only comments", "* nothing here *\n* nor here\n", 1, 0, 0,
       "syntax error about line 2: Expected Definable name; Got Unknown\n", ""},
      {"name cut by the end of input", "a = b", 1, 0, 0,
       "syntax error about line 0: Expected Definition; Got =\n", "a: -\n"},
      {"number at the very end", "a = { b }5", 1, 0, 0,
       "syntax error about line 0: Expected .; Got Number\n", "a: -\nb: -\n"},
      {"end of input while recovering", "a = b.\nc = = d", 1, 1, 0,
       "syntax error about line 1: Expected Definition; Got =\n",
       "a: -\nb: -\nc: -\ngroup: a, b\n"},
  };
  for (const auto& c : cases) check(c);
}

// A redefinition counts as an entry and as an error, and the message names the line of the later
// entry. The first definition stands, and this holds even when it was reached only through the
// alias group, as in the last case.
TEST(DictionaryReader, ReportsRedefinitionsAndKeepsTheFirst) {
  const reader_case cases[] = {
      {"TBD then a definition", "x = TBD.\n\nx = y + z.\n", 0, 2, 1,
       "semantic error: Redefinition of x about line 2 ignored\n", "x: TBD\ny: -\nz: -\n"},
      {"alias of two defined names", "a = PRIMITIVE.\nb = TBD.\na = b.", 0, 3, 1,
       "semantic error: Redefinition of a about line 2 ignored\n", "a: PRIMITIVE\nb: TBD\n"},
      {"clash found at a later lhs name", "b = TBD.\na = PRIMITIVE.\na = b = c.", 0, 3, 1,
       "semantic error: Redefinition of a about line 2 ignored\n",
       "b: TBD\na: PRIMITIVE\nc: -\ngroup: a, c\n"},
      {"definition through the alias group", "a = b.\nb = TBD.\na = PRIMITIVE.", 0, 3, 1,
       "semantic error: Redefinition of a about line 2 ignored\n", "a: -\nb: TBD\ngroup: a, b\n"},
  };
  for (const auto& c : cases) check(c);
}

TEST(DictionaryReader, CaseIgnoringComparisonMergesNames) {
  check({"exact", "Name = PRIMITIVE.\nNAME = TBD.", 0, 2, 0, "", "Name: PRIMITIVE\nNAME: TBD\n"});
  check({"ignoring case", "Name = PRIMITIVE.\nNAME = TBD.", 0, 2, 1,
         "semantic error: Redefinition of Name about line 1 ignored\n", "Name: PRIMITIVE\n"},
        true);
}

// A name of 1 << 20 characters is read without failing, and only its first 257 characters are
// kept.
TEST(DictionaryReader, LongNamesKeepTheirFirst257Characters) {
  std::string name(1 << 20, 'n');
  dictionary_read r = read_dictionary_text(name + " = PRIMITIVE.");
  EXPECT_EQ(r.dump, std::string(257, 'n') + ": PRIMITIVE\n");
}

// Runs of blanks, tabs, vertical tabs and lone CRs fold to one blank, and an escaped leading blank
// is dropped. In the long cases each "  y" counts 2 scanned characters, so 1 + 128 * 2 = 257 keeps
// 128 of them. Each "\t\ty" counts 3, so 1 + 85 * 3 = 256 keeps 85, and the 86th y would lie
// beyond 257.
TEST(DictionaryReader, BlanksInNamesFoldAndCountAsScanned) {
  auto repeat = [](const std::string& part, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += part;
    return out;
  };
  struct Case {
    const char* what;
    std::string name;
    std::string read;
  } cases[] = {
      {"two blanks", "a  b", "a b"},
      {"two tabs", "a\t\tb", "a b"},
      {"blank tab blank", "a \t b", "a b"},
      {"escaped blank first", "\\  a", "a"},
      {"vertical tab and lone CR", "a\vb\rc", "a b c"},
      {"blanks across a 16-character block", "abcdefghijklmno  p", "abcdefghijklmno p"},
      // Repeated blanks count once towards the 257 characters kept...
      {"long, with repeated blanks", "x" + repeat("  y", 200), "x" + repeat(" y", 128)},
      // ...but a blank after a tab counts again.
      {"long, with tabs", "x" + repeat("\t\ty", 200), "x" + repeat(" y", 85)},
  };
  for (const auto& c : cases) {
    dictionary_read r = read_dictionary_text(c.name + " = PRIMITIVE.");
    EXPECT_EQ(r.dump, c.read + ": PRIMITIVE\n") << c.what;
  }
}

// A megabyte text in memory and the same text from a stream of unknown size
// reach the reader in different pieces, so batches of tokens end at other
// places: both must read alike, messages and their lines included.
TEST(DictionaryReader, ATextReadsAlikeFromMemoryAndFromAStream) {
  // 40000 entries, each naming another entry and a choice. A bad entry follows each i with i %
  // 5000 == 17, and a redefinition of the entry just written follows each i with i % 3000 == 5.
  std::string text;
  for (int i = 0; i < 40000; ++i) {
    std::string n = "e" + std::to_string(i);
    text += n + " = e" + std::to_string(i * 7 % 40000) + " + [ x" + std::to_string(i % 97) +
            " | y ].\n";
    if (i % 5000 == 17) text += "bad = = .\n";
    if (i % 3000 == 5) text += n + " = TBD.\n";
  }
  // More than a mebibyte, so both inputs must be split into several pieces.
  ASSERT_GT(text.size(), std::size_t{1} << 20);
  dictionary_read from_memory = read_dictionary_text(text);

  // The stream reading has no helper, so it does its own resets first: store, counts and exact
  // name comparison. `streams` captures the diagnostic output that is compared below.
  dict_store_reset();
  dict_reader_reset();
  set_name_compare(false);
  captured_streams streams;
  // fmemopen gives a FILE over the same bytes, so the text_reader sees a stream whose size it does
  // not know.
  FILE* stream = fmemopen(text.data(), text.size(), "r");
  ASSERT_NE(stream, nullptr);
  text_reader in(stream);
  EXPECT_EQ(read_dictionary(in), from_memory.result);
  std::fclose(stream);
  EXPECT_EQ(dict_entry_count, from_memory.entries);
  EXPECT_EQ(dict_error_count, from_memory.errors);
  EXPECT_TRUE(same_text(from_memory.messages, streams.err()));
  // Makes sure the comparison of messages is not trivially true, since errors must have been
  // reported.
  EXPECT_NE(from_memory.messages, "");
  EXPECT_TRUE(same_text(from_memory.dump, dump_dictionary()));
}

// For example, depth 2 gives "[ x + [ x + z | y ] | y ]": each level adds one choice holding an
// addition.
std::string nested_choices(int depth) {
  return depth == 0 ? "z" : "[ x + " + nested_choices(depth - 1) + " | y ]";
}

TEST(DictionaryReader, ReadsDeepNestingAndRefusesDeeperWithoutCrashing) {
  dictionary_read ok = read_dictionary_text("a = " + nested_choices(24) + ".");
  EXPECT_EQ(ok.result, 0);
  EXPECT_EQ(ok.messages, "");

  // 100000 opening brackets go past kMaxDictNesting. The reading must end with result 1 and the
  // overflow message rather than crash, and unclosed braces must end the same way.
  dictionary_read deep = read_dictionary_text("a = " + std::string(100000, '[') + "b.");
  EXPECT_EQ(deep.result, 1);
  EXPECT_EQ(deep.messages, "yacc stack overflow about line 0: Expected Definition; Got [\n");

  dictionary_read braces = read_dictionary_text("a = " + std::string(100000, '{'));
  EXPECT_EQ(braces.result, 1);
}

TEST(DictionaryReader, CountsBeyondSixteenBits) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "e" + std::to_string(i) + " = PRIMITIVE.\n";
  text += "bad = .\n";
  dictionary_read r = read_dictionary_text(text);
  EXPECT_EQ(r.entries, 100001);
  EXPECT_EQ(r.errors, 1);
  EXPECT_EQ(r.messages, "syntax error about line 100000: Expected Definition; Got .\n");
}

// Fails the nth allocation for each n from 1 to 40, once with keep_failing false and once with it
// true. Each run must still count all five entries, and when "Out of memory!" appears it must be
// the only message, printed once.
TEST(DictionaryReader, OutOfMemoryIsReportedOnceAndLeavesConstructsOut) {
  const std::string text = "a = b + c.\nd = [ e | f ].\ng = h = i.\nj = 1{ k }2.\nl = TBD.\n";
  for (long n = 1; n <= 40; ++n) {
    for (bool keep_failing : {false, true}) {
      sa_fail_allocation(n, keep_failing);
      dictionary_read r = read_dictionary_text(text);
      sa_fail_allocation(0);
      EXPECT_EQ(r.entries, 5) << n;
      bool hit = r.messages.find("Out of memory!\n") != std::string::npos;
      if (hit) {
        EXPECT_EQ(r.messages, "Out of memory!\n") << n << " " << keep_failing;
      }
    }
  }
  // The third allocation of this text (after the entries a and b) is the
  // Addition node: without it the entry keeps no definition, and everything
  // else is still read.
  sa_fail_allocation(3);
  dictionary_read r = read_dictionary_text("a = b + c.\nd = TBD.");
  sa_fail_allocation(0);
  EXPECT_EQ(r.messages, "Out of memory!\n");
  EXPECT_EQ(r.dump, "a: -\nb: -\nc: -\nd: TBD\n");
}

}  // namespace
