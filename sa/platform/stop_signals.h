// The signals that end a process by default and that a program can catch:
// a program that leaves temporary files removes them on each. SIGXFSZ is
// among them although the tools ignore it (a write past the limit fails
// instead): a handler is never set for a signal the program ignores.
#pragma once

#include <signal.h>

inline constexpr int kStopSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                       SIGALRM,   SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                                       SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};
