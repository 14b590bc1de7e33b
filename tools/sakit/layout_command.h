// `sakit layout MODEL.sa [-o DIR] [--force]`: the model laid out into
// diagram files.
#pragma once

// `argv[0]` is the command's name.
int run_layout_command(int argc, const char* const* argv);
