#pragma once
// The process's quit signals: SIGTERM and SIGINT ask the game to end, as the window's close does.
// A signal only sets a flag; the message pump reads it, so a quit that arrives while the runner is
// still starting (or busy in a long load) is kept and ends the run at its first frame, with the
// game-end events, instead of killing the process or being forgotten.

// Installs the handlers (once per process; later calls do nothing) before anything else of the
// runner runs, and unblocks the two signals: a launcher may hand the process over with them
// blocked, and a quit it holds back is delivered then.
void QuitSignals_Install();
// True once SIGTERM or SIGINT has arrived; it stays true for the life of the process.
bool QuitSignals_Pending();
// The signal that arrived first, 0 for none.
int QuitSignals_First();
