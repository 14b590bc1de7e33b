// Text inside a PostScript string: "(", ")" and "\" get a backslash, so a
// name or title can neither end its string nor break the document.
#pragma once

constexpr bool needs_ps_backslash(char c) { return c == '(' || c == ')' || c == '\\'; }
