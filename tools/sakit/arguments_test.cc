/*
 * Tests read_arguments through one small command: read() hands it three options and a positional
 * callback that keeps two arguments, then records the status, the captured standard error and
 * output, and what each callback stored. The table checks that reading goes on, stops with 2 and
 * "sakit try: WHY" then the usage, or stops with 0 after --help.
 */
#include "tools/sakit/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/captured_streams.h"

namespace {

struct read_result {
  int status;  // -1 to go on
  std::string error, answer;
  std::string output, format;
  bool force = false;
  std::vector<std::string> rest;
};

// A command with -o (a value), --format (a checked value), --force and at
// most two other arguments.
read_result read(std::vector<std::string> args) {
  // argv[0] is the program name; the expected rest {"-1", "0.3*"} shows "try" is not read as an
  // argument, and the pointers stay valid because args outlives the call.
  args.insert(args.begin(), "try");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  read_result o{};
  // Catches what read_arguments writes, so error and answer can be compared as text.
  captured_streams streams;
  const command_texts texts{"try", "Usage: sakit try\n", "", "Try 'sakit try --help'.\n"};
  outcome read = read_arguments(static_cast<int>(argv.size()), argv.data(), texts,
                                {{"-o", "a directory", sets(o.output)},
                                 {"--format", "text or json",
                                  [&](const std::string& v) {
                                    if (v != "text" && v != "json")
                                      return "unknown format '" + v + "'";
                                    o.format = v;
                                    return std::string();
                                  }},
                                 {"--force", nullptr, sets(o.force)}},
                                [&](const std::string& argument) {
                                  // The third positional is refused: {"a", "b", "c"} stops with 2
                                  // and "two at most".
                                  if (o.rest.size() == 2) return std::string("two at most");
                                  o.rest.push_back(argument);
                                  return std::string();
                                });
  o.status = stops(read) ? read.status : -1;
  o.error = streams.err();
  o.answer = streams.out();
  return o;
}

TEST(CommandArguments, OneWayForEveryCommand) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* error_line;  // the first line of the message, or ""
  } cases[] = {
      {{"-o", "out", "--format=json", "--force", "-1", "0.3*"}, -1, ""},
      {{"--format", "text", "model.sa"}, -1, ""},
      {{"-o"}, 2, "sakit try: -o needs a directory"},
      {{"-o", ""}, 2, "sakit try: -o needs a directory"},
      {{"--format=xml"}, 2, "sakit try: unknown format 'xml'"},
      {{"--forced"}, 2, "sakit try: unknown option '--forced'"},
      {{"a", "b", "c"}, 2, "sakit try: two at most"},
      {{"--bogus", "--help"}, 0, ""},
  };
  for (const auto& c : cases) {
    read_result o = read(c.args);
    EXPECT_EQ(o.status, c.status) << c.args.front();
    // Only the first line is compared; with no newline, find gives npos and substr keeps the whole
    // text, so an empty error matches "".
    EXPECT_EQ(o.error.substr(0, o.error.find('\n')), c.error_line) << c.args.front();
    if (c.status == 2) {
      // After the WHY line a usage error prints the usage, then after_error.
      EXPECT_NE(o.error.find("Usage: sakit try\nTry 'sakit try --help'.\n"), std::string::npos);
    }
  }
  // --help still answers after the unknown --bogus before it; the help text is empty, so the
  // answer is the usage alone.
  EXPECT_EQ(read({"--bogus", "--help"}).answer, "Usage: sakit try\n");
  read_result all = read({"-o", "out", "--format=json", "--force", "-1", "0.3*"});
  EXPECT_EQ(all.output, "out");
  EXPECT_EQ(all.format, "json");
  EXPECT_TRUE(all.force);
  // "-1" is not an option here, so it reaches the positional callback in order with "0.3*".
  EXPECT_EQ(all.rest, (std::vector<std::string>{"-1", "0.3*"}));  // the context diagram, no option
}

}  // namespace
