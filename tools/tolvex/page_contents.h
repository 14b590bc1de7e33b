// The page contents of one diagram: the two caption lines, then one call of
// a prologue procedure per process, external, store, flow, control flow and
// description of the object lists.
#pragma once

#include <cstdio>
#include <string>

void draw_page_contents(FILE* out, const char* caption_number, const char* title);

// The diagram reader's scale and the outline clipping set as every drawing
// of the kit has them: the file's units are the frame's, outlines whole.
void use_drawing_scale();

// A text as the inside of a PostScript string: a backslash before "(", ")"
// and "\", so that no text can end the string or run as PostScript.
std::string ps_string_text(const char* text);
