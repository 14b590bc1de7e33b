/*
 * Reads a dictionary text through the real reader with the error stream captured, then turns the
 * store's dump into a form that ignores entry and group member order, so two reads can be
 * compared.
 */
#include "testing/dictionary_support.h"

#include <set>
#include <sstream>

#include "sa/dictionary/dict_dump.h"
#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "testing/captured_streams.h"

dictionary_read read_dictionary_text(std::string_view text, bool ignore_case) {
  dict_store_reset();
  dict_reader_reset();
  set_name_compare(ignore_case);
  // Diagnostics are captured only while this object lives, so err() must be taken before the
  // function returns.
  captured_streams streams;
  text_reader in(text);
  dictionary_read r;
  r.result = read_dictionary(in);
  r.entries = dict_entry_count;
  r.errors = dict_error_count;
  r.messages = streams.err();
  r.dump = dump_dictionary();
  return r;
}

std::string canonical_dictionary() {
  std::istringstream dump(dump_dictionary());
  std::multiset<std::string> entries, groups;
  for (std::string line; std::getline(dump, line);) {
    // Any line not starting with "group: " is an entry kept whole; the multiset sorts entries and
    // keeps duplicates.
    if (line.rfind("group: ", 0) != 0) {
      entries.insert(line);
      continue;
    }
    std::set<std::string> members;
    std::istringstream names(line.substr(7));
    // substr(m[0] == ' ') drops the one space after each comma: "group: b, a" gives the members b
    // and a.
    for (std::string m; std::getline(names, m, ',');) members.insert(m.substr(m[0] == ' '));
    std::string g;
    for (const auto& m : members) g += m + "|";
    // Members sorted and joined by '|' ignore member order, so "b, a" becomes "a|b|"; a group of
    // one member is left out.
    if (members.size() > 1) groups.insert(g);
  }
  std::string out;
  for (const auto& e : entries) out += e + "\n";
  for (const auto& g : groups) out += "group " + g + "\n";
  return out;
}
