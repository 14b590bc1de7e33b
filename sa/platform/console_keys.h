// Keys from the user's terminal, read one at a time without echo.
//
// Keys come from the controlling terminal (/dev/tty), not from standard
// input, which may be a pipe. With no terminal, or when the program runs in
// the background of its terminal, no key is ever waiting and a wait for a
// key returns at once, so nothing hangs in a pipe, in CI or behind a job
// control stop. While the terminal is in raw mode its settings are restored
// on every way out: normal end, exit, and the signals INT, TERM, HUP and QUIT.
#pragma once

// Keys that a terminal sends as an escape sequence (ESC [ ... or ESC O ...:
// arrows, function keys) come back as one key: this plus the sequence's
// final byte.
constexpr int kExtendedKey = 0x100;
constexpr int kEscapeKey = 0x1B;

// Opens the terminal in raw mode; false when there is none or the program
// is not in its foreground.
bool console_open();
// Restores the terminal's settings and closes it.
void console_close();
// True when the terminal is open.
bool console_is_open();
// True when a key is waiting (never without a terminal).
bool console_key_waiting();
// Waits for one key and returns it: a byte 0 to 255 (a NUL is the key
// Ctrl-Space), kExtendedKey plus the final byte of an escape sequence, or
// kEscapeKey for ESC alone (nothing followed it within 50 ms). -1 at once
// when there is no terminal, and when the wait was interrupted by a signal.
int console_read_key();
// The terminal's descriptor for output (the user's screen), or -1.
int console_output();
