// `sakit doc [MODEL.sa] [-o FILE.pdf] [--title TEXT]`: the whole analysis as
// one PDF.
#pragma once

// `argv[0]` is the command's name.
int run_doc_command(int argc, const char* const* argv);
