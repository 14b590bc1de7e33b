// `sakit text [DFD_number[*] ...] [-o MODEL.sa]`: the diagram files as model
// text, every geometry written out.
#pragma once

#include "sa/model/model.h"
#include "sa/project/project.h"

// `argv[0]` is the command's name.
int run_text_command(int argc, const char* const* argv);
