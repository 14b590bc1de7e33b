// Minispec text as the checker reads it: names are found in it as the
// dictionary reader folds them (letter case, runs of blanks, a line break
// inside a name counting as a blank), as whole words.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The text folded for matching: letters in lower case (ASCII and Latin-1),
// every run of white space one blank, none at the ends.
std::string folded_minispec_text(std::string_view text);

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
// itself: not as part of a longer run of words (up to six in all) that
// `is_other_name` says is another data name ("invoice" in "invoice number"
// is a mention of "invoice number" only). Names are taken longest first.
bool mentions_as_itself(std::string_view folded, std::string_view name,
                        const std::function<bool(std::string_view)>& is_other_name);

// Where `name` (folded) is first mentioned as whole words in the original
// text: the line (0 for the first) and the column (1 for the first
// character). False when it is not.
struct text_place {
  int line = 0;
  int column = 1;
};
bool first_mention(std::string_view text, std::string_view folded_name, text_place& place);
