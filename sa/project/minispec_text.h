// Minispec text as the checker reads it: names are found in it as whole
// words and compared as the dictionary compares them (runs of blanks folded,
// a line break inside a name counting as a blank; letter case counting unless
// the dictionary ignores it, except that a name may start a sentence or a
// line with a capital).
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The text folded for finding names: letters in lower case (A-Z, as the
// dictionary folds them), every run of white space one blank, none at the
// ends.
std::string folded_minispec_text(std::string_view text);

// The same text with its letters as written and a line break where a run of
// white space held one: the same length and places as the folded text, for
// comparing what was found there.
std::string spaced_minispec_text(std::string_view text);

// The key a data name is compared by: runs of white space one blank, letters
// folded only when names are compared without letter case (the dictionary's
// choice, `names_ignore_case`). Two names are the same data to the minispec
// rules exactly when their keys are equal.
std::string data_name_key(std::string_view name, bool ignore_case);

// True when the words text[start, end) name the data whose key is `key`:
// their key is `key`, or they start a sentence or a line with a capital
// where the name has a small letter. `text` is as written or spaced.
bool words_name(std::string_view text, std::size_t start, std::size_t end, std::string_view key,
                bool ignore_case);
// The same for any of a set of keys.
bool words_name_one_of(std::string_view text, std::size_t start, std::size_t end,
                       const std::set<std::string>& keys, bool ignore_case);

// True when `name` appears in `folded` (a folded_minispec_text) as whole
// words: neither a letter nor a digit right before or after it.
bool mentions(std::string_view folded, std::string_view name);

// True when the character at `i` belongs to a word (a letter or digit of
// Latin-1).
bool in_word(std::string_view text, std::size_t i);

// A name's place in the original text: where it starts and how long it is.
struct name_span {
  std::size_t start = 0;
  std::size_t length = 0;
};
// The words of the original text and their places, for finding runs of
// words that form a name (the site links them to the dictionary).
std::vector<name_span> minispec_words(std::string_view text);

// True when `name` appears in `folded` as whole words at least once as
// itself: written as the name (`words_name` over `spaced`, the same text's
// spaced_minispec_text), and not as part of a longer run of words (up to six
// in all) that `is_other_name` says is another data name ("invoice" in
// "invoice number" is a mention of "invoice number" only). Names are taken
// longest first.
bool mentions_as_itself(std::string_view folded, std::string_view spaced, std::string_view name,
                        bool ignore_case,
                        const std::function<bool(std::string_view)>& is_other_name);

// The places where the data whose key is `key` is mentioned as whole words
// in `text` (as written), in order and apart, at most `most` of them.
std::vector<name_span> mentions_of(std::string_view text, std::string_view key, bool ignore_case,
                                   std::size_t most = static_cast<std::size_t>(-1));

// Where the data whose key is `key` is first mentioned as whole words in
// the original text: the line (0 for the first) and the column (1 for the
// first character). False when it is not.
struct text_place {
  int line = 0;
  int column = 1;
};
bool first_mention(std::string_view text, std::string_view key, bool ignore_case,
                   text_place& place);
