// `sakit rename OLD NEW`: a data name renamed throughout the project.
#pragma once

// `argv[0]` is the command's name.
int run_rename_command(int argc, const char* const* argv);
