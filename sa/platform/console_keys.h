// Keys from the user's terminal, read one at a time without echo.
//
// Keys come from the controlling terminal (/dev/tty), not from standard
// input, which may be a pipe. With no terminal, no key is ever waiting and a
// wait for a key returns at once, so nothing hangs in a pipe or in CI. While
// the terminal is in raw mode its settings are restored on every way out:
// normal end, exit, and the signals INT, TERM and HUP.
#pragma once

// Opens the terminal in raw mode; false when there is none.
bool console_open();
// Restores the terminal's settings and closes it.
void console_close();
// True when a key is waiting (never without a terminal).
bool console_key_waiting();
// Waits for one key and returns it; -1 at once when there is no terminal.
int console_read_key();
// The terminal's descriptor for output (the user's screen), or -1.
int console_output();
