// `sakit site [-o DIR] [-i] [DFD_number[*] ...]`: the project as a
// self-contained web site (index.html, a page per diagram, dictionary.html).
#pragma once

int run_site_command(int argc, const char* const* argv);
