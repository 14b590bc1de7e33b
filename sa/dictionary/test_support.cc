/*
 * Runs read_dictionary on a text with the store and reader reset first, and collects its result,
 * entry and error counts, captured error output and dump.
 */
#include "sa/dictionary/test_support.h"

#include "sa/dictionary/dict_dump.h"
#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/platform/captured_streams.h"

dictionary_read read_dictionary_text(std::string_view text, bool ignore_case) {
  dict_store_reset();
  dict_reader_reset();
  set_name_compare(ignore_case);
  // Made before the read, so streams.err() can hold what the read writes.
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
