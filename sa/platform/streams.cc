/*
 * Holds the streams set by set_diag_streams; each getter falls back to stdout or stderr while its
 * pointer is null.
 */
#include "sa/platform/streams.h"

namespace {
FILE* out_stream = nullptr;
FILE* err_stream = nullptr;
}  // namespace

FILE* diag_out() { return out_stream ? out_stream : stdout; }
FILE* diag_err() { return err_stream ? err_stream : stderr; }

void set_diag_streams(FILE* out, FILE* err) {
  out_stream = out;
  err_stream = err;
}
