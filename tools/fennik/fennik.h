// FENNIK: sends PostScript files to a printer on a serial port as one job and
// shows the printer's replies. Returns the exit status.
#pragma once

int run_fennik(int argc, const char* const* argv);
