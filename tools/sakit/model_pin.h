// Pinning a shape of a model where the analyst dragged it: the `at X Y` of
// one statement (or a flow's `label DX DY`) added, changed or removed, every
// other byte of the text kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sa/model/model.h"

// The text with `at X Y` on line `line` (from 1) set to `at` (added after the
// statement's other clauses, before a comment), or removed when `at` is none.
// None when the line holds no statement that can take a position.
std::optional<std::string> pinned_text(std::string_view text, int line,
                                       const std::optional<model_point>& at);

// The same for a flow's or control flow's name: `label DX DY`, its offset.
std::optional<std::string> pinned_label(std::string_view text, int line,
                                        const std::optional<model_point>& offset);
