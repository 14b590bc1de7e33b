// `sakit svg [-o DIR] [DFD_number[*] ... | MODEL.sa]`: the drawings as
// standalone SVG files.
#pragma once

// `argv[0]` is the command's name.
int run_svg_command(int argc, const char* const* argv);
