// `sakit check [--format text|json|sarif] [-i] [--disable RULE,...]
// [DFD_number[*] ...]`: the findings on standard output; exit status 0 when no
// finding is an error, 1 when one is, 2 for a usage error or a file that
// cannot be read.
#pragma once

// `argv[0]` is "check".
int run_check_command(int argc, const char* const* argv);
