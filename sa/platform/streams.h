// The streams the libraries write their messages and traces to: standard
// output and standard error unless a test points them at its own streams.
#pragma once

#include <cstdio>

FILE* diag_out();
FILE* diag_err();

// nullptr restores the standard stream.
void set_diag_streams(FILE* out, FILE* err);
