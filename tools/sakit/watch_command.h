// `sakit watch`: the project's site served live from the model.
#pragma once

// `argv[0]` is the command's name.
int run_watch_command(int argc, const char* const* argv);
