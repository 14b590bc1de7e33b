/*
 * Parses diagram file text into the global object lists and the title. parse_dfd builds a
 * dfd_parser over a dfd_lexer. run reads the line-type token at each line start and hands the line
 * to a reader for its letter. Each reader pulls tokens with want, checks the fields in order, and
 * on any mismatch calls syntax_error, which skips to the line end. Objects are made with
 * new_object, given scaled coordinates and entered with enlist. Problems are printed to the
 * diagnostic stream, may also be kept in a vector, and are summed up as flag bits returned to the
 * caller.
 */
#include "sa/diagram/dfd_reader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sa/diagram/dfd_lexer.h"
#include "sa/diagram/dfd_scale.h"
#include "sa/diagram/dfdutils.h"
#include "sa/diagram/list_index.h"
#include "sa/geometry/page.h"
#include "sa/platform/debug_level.h"
#include "sa/platform/memory.h"
#include "sa/platform/streams.h"

// The scale bounds start at the whole frame, and dfd_state_reset puts them back to these values.
std::int16_t x_scale_min = 0;
std::int16_t x_scale_max = kFrameWidth;
std::int16_t y_scale_min = 0;
std::int16_t y_scale_max = kFrameHeight;

namespace {

// Numbers the "Found a new ..." trace lines across parses, until dfd_state_reset sets it back to
// zero.
int trace_count = 0;

// Route point links collected for the flow line being read.
struct route_builder {
  // The builder owns links until a flow takes them; discard frees them and returns the builder to
  // empty.
  dfd_object** links = nullptr;
  int count = 0;
  int capacity = 0;

  void discard() {
    sa_free(links);
    *this = route_builder();
  }
  // Makes room for one more link. The capacity grows 4, 8, 16 and so on; the old links are copied
  // over and freed. On allocation failure it returns false and leaves links untouched.
  bool grow() {
    if (count < capacity) return true;
    int wanted = capacity ? capacity * 2 : 4;
    auto* grown = static_cast<dfd_object**>(sa_alloc(sizeof(dfd_object*) * wanted));
    if (grown == nullptr) return false;
    if (count) std::memcpy(grown, links, sizeof(dfd_object*) * count);
    sa_free(links);
    links = grown;
    capacity = wanted;
    return true;
  }
};

class dfd_parser {
 public:
  dfd_parser(text_reader& in, std::vector<dfd_problem>* problems) : lex_(in), kept_(problems) {
    lex_.keep_problems(problems);
  }
  std::uint16_t run();

 private:
  // The comparison is strict: trace(5) is on only at debug level 6 or higher.
  bool trace(int level) const { return debug_level > level; }
  FILE* err() const { return diag_err(); }

  // Reads the next token with `expected` as what the format requires there.
  dfd_token want(const char* expected) {
    // expected_ is the text a syntax error message gives as what was expected.
    expected_ = expected;
    return token_ = lex_.next();
  }
  bool want_number(const char* expected_text, std::int16_t& value) {
    if (want(expected_text) != dfd_token::number) return false;
    value = lex_.number();
    return true;
  }
  bool syntax_error();
  void skip_line();
  // Prints a problem message and keeps it, with the line of the object
  // being read and the object's letter and number when they are known.
  [[gnu::format(printf, 4, 5)]] void problem(char letter, int number, const char* format, ...);

  bool read_number_and_name(std::int16_t& number, char* name);
  bool read_comma_number(std::int16_t& value);
  void read_object_line(char letter);
  void read_description_line();
  void read_title_line();
  void read_flow_line(char letter);
  bool read_route_list(route_builder& routes);
  bool end_object_line();

  dfd_lexer lex_;
  // The last token read. skip_line and the readers test it after want, so a reader can check a
  // token that an earlier step has already read.
  dfd_token token_ = dfd_token::end_of_line;
  const char* expected_ = "Type token";
  // Names the kind of line being read, for syntax error messages; run resets it at each line
  // start.
  const char* definition_ = "Unknown";
  // The DFD_* flag bits gathered over the whole parse, which run returns at the end of input.
  std::uint16_t problems_ = 0;
  // line_ records the object's line for problem records and for each new object's line field.
  int line_ = 0;  // the line of the object being read
  std::vector<dfd_problem>* kept_;
};

// The message is printed first. When problems are kept, it is formatted again from a copy of the
// arguments into at most 511 characters, with trailing line feeds dropped. The copy is needed
// because the first pass uses up args.
void dfd_parser::problem(char letter, int number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  std::vfprintf(err(), format, args);
  va_end(args);
  if (kept_) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, copy);
    dfd_problem p;
    p.line = line_;
    p.letter = letter;
    p.number = number;
    p.text = text;
    while (!p.text.empty() && p.text.back() == '\n') p.text.pop_back();
    kept_->push_back(std::move(p));
  }
  va_end(copy);
}

// Reports the lexer's current line, the expected token and what the lexer got, then skips the
// line. It always returns false so callers can return its result directly.
bool dfd_parser::syntax_error() {
  problem(0, -1, "%s: Near line %d in %s definition: Expected %s, got %s\n", "syntax error",
          lex_.line_count(), definition_, expected_, lex_.got());
  skip_line();
  return false;
}

// Drops tokens up to and including the next end of line (the token that
// caused the error may be that end of line) and returns to the line start.
void dfd_parser::skip_line() {
  // When the offending token is itself the end of line, the loop does nothing, so the next line is
  // not swallowed.
  while (token_ != dfd_token::end_of_line && token_ != dfd_token::end_of_input) {
    token_ = lex_.next();
  }
  if (trace(5)) std::fputs("Found a new error!\n", err());
  // Every syntax error sets this flag.
  problems_ |= DFD_SKIPPED_LINE;
}

// The number after the line-type letter, then the optional name; leaves the
// comma after them to be read.
bool dfd_parser::read_number_and_name(std::int16_t& number, char* name) {
  // The lexer turns the first comma of a line into a name token. So after the number a name is
  // expected: it is copied, the "un" trace prefix is cleared, and the next token must be the comma
  // before the following field.
  if (!want_number("Number", number)) return syntax_error();
  if (want("Comma") == dfd_token::name) {
    std::memcpy(name, lex_.name(), kDfdNameSize);
    lex_.name_accepted();
    want("Comma");
  }
  if (token_ != dfd_token::comma) return syntax_error();
  return true;
}

// Reads a comma and then a number; if either is missing, it is a syntax error.
bool dfd_parser::read_comma_number(std::int16_t& value) {
  if (want("Comma") != dfd_token::comma) return syntax_error();
  if (!want_number("Number", value)) return syntax_error();
  return true;
}

// After the last field of an object line: the line must end here.
bool dfd_parser::end_object_line() {
  // read_object_line calls this after the object is already entered, so an extra field here leaves
  // the object in its list.
  if (want("End of line") != dfd_token::end_of_line) return syntax_error();
  if (trace(5)) std::fprintf(err(), "Found a new object (%d)!\n", ++trace_count);
  return true;
}

void dfd_parser::read_object_line(char letter) {
  // Holds, for each letter, the kind code, the name used in messages, the trace texts, the
  // duplicate message and the target list.
  struct kind_info {
    std::uint8_t code;
    const char* definition;
    const char* found_trace;
    const char* entered_trace;
    const char* duplicate;
    dfd_object** list;
  };
  kind_info k;
  switch (letter) {
    case 'P':
      k = {OBJ_PROCESS,
           "Process",
           "\t\tFound %snamed process!\n",
           "\tFound a new process! (%d)\n",
           "Duplicate process %c%d detected!\n",
           &process_list};
      break;
    case 'E':
      k = {OBJ_EXTERNAL,
           "External",
           "\t\tFound %snamed external!\n",
           "\tFound a new external (%d)!\n",
           "Duplicate external %c%d detected!\n",
           &external_list};
      break;
    case 'S':
      k = {OBJ_STORE,
           "File",
           "\t\tFound %snamed store!\n",
           "\tFound a new store (%d)!\n",
           "Duplicate store %c%d detected!\n",
           &store_list};
      break;
    case 'R':
      k = {OBJ_ROUTE,
           "Flow splitter",
           "\t\tFound route point!\n",
           "\tFound a new route point (%d)!\n",
           "Duplicate route point %c%d detected!\n",
           &route_list};
      break;
    // run sends every line-type letter other than T, D, F and C here, so this default case handles
    // B lines.
    default:
      k = {OBJ_BOUNDARY,
           "Boundary point",
           "\t\tFound boundary point!\n",
           "\tFound a new boundary point (%d)!\n",
           "Duplicate boundary point %c%d detected!\n",
           &boundary_list};
      break;
  }
  definition_ = k.definition;
  std::int16_t number = 0, x = 0, y = 0, a = 0, b = 0, double_line = 0;
  char name[kDfdNameSize] = {};
  // P, E and S lines carry a name. For example, "S3,Orders,100,200,50,20,1" gives number 3, name
  // Orders, x 100, y 200, a 50, b 20 and a double line. R and B lines are just a number, x and y.
  bool named = letter == 'P' || letter == 'E' || letter == 'S';
  if (named) {
    if (!read_number_and_name(number, name)) return;
    if (!want_number("Number", x)) return (void)syntax_error();
  } else {
    if (!want_number("Number", number)) return (void)syntax_error();
    if (!read_comma_number(x)) return;
  }
  if (!read_comma_number(y)) return;
  if (letter != 'R' && letter != 'B' && !read_comma_number(a)) return;
  if ((letter == 'E' || letter == 'S') && !read_comma_number(b)) return;
  if (letter == 'S' && !read_comma_number(double_line)) return;

  expected_ = "End of line";
  if (trace(7)) {
    if (named)
      std::fprintf(err(), k.found_trace, lex_.name_prefix());
    else
      std::fputs(k.found_trace, err());
    switch (letter) {
      case 'P':
        std::fprintf(err(), "\t\tTest: %c%d:|%s| (%d,%d) %d\n", letter, number, name, x, y, a);
        break;
      case 'E':
        std::fprintf(err(), "\t\tTest: %c%d:|%s| (%d,%d) %dx%d\n", letter, number, name, x, y, a,
                     b);
        break;
      case 'S':
        std::fprintf(err(), "\t\tTest: %c%d:|%s| (%d,%d) %dx%d %s line\n", letter, number, name, x,
                     y, a, b, double_line ? "Double" : "Single");
        break;
      case 'R':
        std::fprintf(err(), "\t\tTest: %c%d:%d %d\n", letter, number, x, y);
        break;
      default:
        std::fprintf(err(), "\t\tTest: %c%d:(%d,%d)\n", letter, number, x, y);
        break;
    }
  }
  dfd_object* o = nullptr;
  // A letter and number already in the lists is a duplicate: it is reported and flagged, no object
  // is made, and the rest of the line is still checked.
  if (lookup_object(letter, number)) {
    problem(letter, number, k.duplicate, letter, number);
    problems_ |= DFD_DUPLICATE;
  } else if ((o = new_object(k.code)) != nullptr) {
    o->line = line_;
    // The number is kept in 8 bits, so 300 becomes 44.
    o->number = static_cast<std::uint8_t>(number);
    if (named) std::memcpy(o->name, name, kDfdNameSize);
    o->x = scale_x(x);
    o->y = scale_y(y);
    // The radius and width are scaled along x, and the height along y.
    if (letter == 'P') o->radius = scale_x(a);
    if (letter == 'E' || letter == 'S') {
      o->width = scale_x(a);
      o->height = scale_y(b);
    }
    if (letter == 'S') o->double_line = double_line;
    if (trace(6)) std::fprintf(err(), k.entered_trace, o->number);
    enlist(k.list, o);
  }
  end_object_line();
}

void dfd_parser::read_description_line() {
  definition_ = "Description";
  std::int16_t number = 0, x = 0, y = 0;
  char text[kDfdNameSize] = {};
  // Descriptions reuse the name field for their text.
  if (!read_number_and_name(number, text)) return;
  if (!want_number("Number", x)) return (void)syntax_error();
  if (!read_comma_number(y)) return;
  expected_ = "End of line";
  if (trace(7)) {
    std::fputs("\tFound a description object!\n", err());
    std::fprintf(err(), "\tTest: %c%d |%s| at (%d, %d)\n", 'D', number, text, x, y);
  }
  dfd_object* o = nullptr;
  if (lookup_object('D', number)) {
    problem('D', number, "Duplicate Description %c%d detected!\n", 'D', number);
    problems_ |= DFD_DUPLICATE;
  } else if ((o = new_object(OBJ_DESCRIPTION)) != nullptr) {
    o->line = line_;
    o->number = static_cast<std::uint8_t>(number);
    std::memcpy(o->name, text, kDfdNameSize);
    o->x = scale_x(x);
    o->y = scale_y(y);
  }
  // A description is entered only after its line end is seen. If the line has extra tokens, the
  // new object is freed instead.
  if (want("End of line") != dfd_token::end_of_line) {
    sa_free(o);  // made, but the line is wrong: never entered
    syntax_error();
    return;
  }
  // This trace goes to the output stream rather than the error stream.
  if (trace(5)) std::fputs("Found a new description!\n", diag_out());
  if (o) enlist(&description_list, o);
}

void dfd_parser::read_title_line() {
  definition_ = "Title";
  char text[kDfdNameSize] = {};
  // The text is optional: a bare "T" line sets an empty title.
  if (want("End of line") == dfd_token::name) {
    std::memcpy(text, lex_.name(), kDfdNameSize);
    lex_.name_accepted();
    want("End of line");
  }
  if (trace(7)) {
    std::fputs("\tFound title!\n", err());
    std::fprintf(err(), "%c: %s\n", 'T', text);
  }
  if (token_ != dfd_token::end_of_line) return (void)syntax_error();
  if (trace(5)) std::fprintf(err(), "Found a new title |%s| (%d)!\n", text, ++trace_count);
  // A second title is reported but sets no flag, and it still replaces the first.
  if (dfd_title[0] != '\0') problem('T', -1, "Duplicate title detected!\n");
  std::memcpy(dfd_title, text, kDfdNameSize);
}

void dfd_parser::read_flow_line(char letter) {
  definition_ = "Flow";
  std::int16_t number = 0, source_number = 0, destination_number = 0;
  std::int16_t bidirectional = 0, offset_x = 0, offset_y = 0;
  char name[kDfdNameSize] = {};
  if (!read_number_and_name(number, name)) return;
  // Each end is a type letter followed by a number. For example, "F2,order,E1,P1,0,10,-5" runs
  // from E1 to P1, with flag 0 and name offset (10,-5).
  if (want("Type token") != dfd_token::type_letter) return (void)syntax_error();
  char source_letter = lex_.letter();
  if (!want_number("Number", source_number)) return (void)syntax_error();
  if (want("Comma") != dfd_token::comma) return (void)syntax_error();
  if (want("Type token") != dfd_token::type_letter) return (void)syntax_error();
  char destination_letter = lex_.letter();
  if (!want_number("Number", destination_number)) return (void)syntax_error();
  if (!read_comma_number(bidirectional)) return;
  if (!read_comma_number(offset_x)) return;
  if (!read_comma_number(offset_y)) return;

  if (trace(7)) {
    std::fprintf(err(), "\t\tFound %snamed flow!\n", lex_.name_prefix());
    std::fprintf(err(), "\t\tTest: %c%d: |%s| %c%d to %c%d;Name offset: (%d,%d) %s\n", letter,
                 number, name, source_letter, source_number, destination_letter, destination_number,
                 offset_x, offset_y, bidirectional ? "Bidirectional" : "");
  }
  dfd_object* flow = nullptr;
  if (lookup_object(letter, number)) {
    problem(letter, number, "Duplicate flow number detected: %c%d\n", letter, number);
    problems_ |= DFD_DUPLICATE;
  } else if ((flow = new_object(letter == 'C' ? OBJ_CONTROL_FLOW : OBJ_FLOW)) != nullptr) {
    flow->line = line_;
    flow->number = static_cast<std::uint8_t>(number);
    std::memcpy(flow->name, name, kDfdNameSize);
    struct end {
      dfd_object** field;
      char end_letter;
      std::int16_t end_number;
      const char* message;
    } const ends[] = {
        {&flow->source, source_letter, source_number,
         "Flow %c%d from unknown object %c%d detected!\n"},
        {&flow->destination, destination_letter, destination_number,
         "Flow %c%d to unknown object %c%d detected!\n"},
    };
    // Both ends must already be defined. If an end is not found, the new flow is freed, both flags
    // are set and a syntax error is reported with "Unknown" as the token got. The flow is never
    // entered.
    for (const end& e : ends) {
      *e.field = lookup_object(e.end_letter, e.end_number);
      if (*e.field == nullptr) {
        problem(letter, number, e.message, letter, number, e.end_letter, e.end_number);
        sa_free(flow);
        lex_.set_got("Unknown");
        problems_ |= DFD_UNKNOWN_END | DFD_UNDEFINED;
        syntax_error();
        return;
      }
    }
    // Only the low 8 bits are kept, so 257 becomes 1.
    flow->bidirectional = static_cast<std::int16_t>(bidirectional & 0xFF);
    flow->name_offset_x = scale_offset_x(offset_x);
    flow->name_offset_y = scale_offset_y(offset_y);
  }

  route_builder routes;
  bool had_routes = false;
  // After offset y, a comma starts the route list and an end of line means there is none. Anything
  // else is a syntax error.
  want("Comma");
  if (token_ == dfd_token::comma) {
    had_routes = true;
    // read_route_list has already skipped the line, so here only the flow and the collected links
    // are freed.
    if (!read_route_list(routes)) {
      sa_free(flow);
      routes.discard();
      return;
    }
  } else if (token_ != dfd_token::end_of_line) {
    sa_free(flow);
    syntax_error();
    return;
  }
  // The format is complete: the flow takes its route list and is entered.
  if (had_routes && trace(7)) std::fprintf(err(), "\t\t\tFlow has %d route points\n", routes.count);
  expected_ = "End of line";
  if (flow) {
    flow->route_count = static_cast<std::int16_t>(routes.count);
    // A flow with no points gets a null pointer and any empty buffer is freed. Otherwise the flow
    // takes ownership of links.
    flow->route_points = routes.count ? routes.links : nullptr;
    if (routes.count == 0) sa_free(routes.links);
    if (trace(6)) std::fprintf(err(), "\tFound a new flow (%d)!\n", flow->number);
    enlist(flow->kind == OBJ_CONTROL_FLOW ? &control_flow_list : &flow_list, flow);
  } else {
    // When no flow was made, for example because of a duplicate, the collected links are freed
    // here.
    routes.discard();
  }
  // The route list stops at its first non-comma token, so a stray token after it is reported here,
  // after the flow is already entered.
  if (token_ != dfd_token::end_of_line) return (void)syntax_error();
  if (trace(5)) std::fprintf(err(), "Found a new object (%d)!\n", ++trace_count);
}

// The current token is the comma after name offset y. Reads the references
// and stops at the first token after them that is not a comma.
bool dfd_parser::read_route_list(route_builder& routes) {
  while (token_ == dfd_token::comma) {
    // Each reference is written as ",R" and a number, and only R is accepted as the letter.
    if (want("Route type token") != dfd_token::type_letter || lex_.letter() != 'R') {
      return syntax_error();
    }
    std::int16_t number = 0;
    if (!want_number("Number", number)) return syntax_error();
    // When there is no room for another link, the reference is dropped and the flag is set;
    // reading goes on.
    if (!routes.grow()) {
      problems_ |= DFD_NO_ROUTE_MEMORY;
    } else if (dfd_object* point = lookup_object('R', number)) {
      routes.links[routes.count++] = point;
    } else {
      problem('R', number, "Undefined route point %c%d used!\n", 'R', number);
      // An undefined point is skipped, and a buffer with nothing in it yet is released.
      if (routes.count == 0) routes.discard();
      problems_ |= DFD_UNDEFINED;
    }
    // A comma after the number continues the loop; any other token ends it and stays in token_ for
    // the caller.
    want("End of line");
  }
  return true;
}

std::uint16_t dfd_parser::run() {
  for (;;) {
    // Both are reset at each line start so error messages name the right context.
    expected_ = "Type token";
    definition_ = "Unknown";
    token_ = lex_.next();
    switch (token_) {
      case dfd_token::end_of_input:
        return problems_;
      case dfd_token::end_of_line:
        // A lexical error also comes back as an end of line, so it is skipped here like an empty
        // line.
        continue;  // an empty line
      case dfd_token::line_type:
        line_ = lex_.line_count();
        break;
      // A line that starts with anything other than a line-type letter, such as a digit, is a
      // syntax error.
      default:
        line_ = lex_.line_count();
        syntax_error();
        continue;
    }
    switch (char letter = lex_.letter()) {
      case 'T':
        read_title_line();
        break;
      case 'D':
        read_description_line();
        break;
      case 'F':
      case 'C':
        read_flow_line(letter);
        break;
      default:
        read_object_line(letter);
        break;
    }
  }
}

}  // namespace

// With no vector, problems are only printed.
std::uint16_t parse_dfd(text_reader& in) { return parse_dfd(in, nullptr); }

std::uint16_t parse_dfd(text_reader& in, std::vector<dfd_problem>* problems) {
  dfd_parser parser(in, problems);
  return parser.run();
}

std::uint16_t read_dfd_file(FILE* in, int& read_error, std::vector<dfd_problem>* problems) {
  text_reader reader(in);  // on the stack: reading takes no heap
  std::uint16_t flags = parse_dfd(reader, problems);
  // The reader's error is returned apart from the flag bits, and it is read only after parsing
  // ends.
  read_error = reader.read_error();
  return flags;
}

// Restores every piece of file-level state a parse changes: the lists, the title, the list
// indexes, the trace count and the scale bounds.
void dfd_state_reset() {
  free_object_lists();
  std::memset(dfd_title, 0, sizeof dfd_title);
  clear_list_indexes();
  trace_count = 0;
  x_scale_min = 0;
  x_scale_max = kFrameWidth;
  y_scale_min = 0;
  y_scale_max = kFrameHeight;
}
