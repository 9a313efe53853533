#pragma once
// The process's quit signals: SIGTERM and SIGINT ask the game to end, as the window's close does.
// A signal only sets a flag; the message pump reads it, so a quit that arrives while the runner is
// still starting (or busy in a long load) is kept and ends the run at its first frame, with the
// game-end events, instead of killing the process or being forgotten.
//
// A modal dialog holds the main thread where no pump runs, so a quit must end the dialog itself:
// inside a QuitSignals_DialogScope the signal kills the process the window system forked to show
// the box (the wait then returns as the box's failure and the run goes on to its end), and where
// nothing has ended the dialog a second later the signal ends the process.

// Installs the handlers (once per process; later calls do nothing) before anything else of the
// runner runs, and unblocks the two signals: a launcher may hand the process over with them
// blocked, and a quit it holds back is delivered then.
void QuitSignals_Install();
// True once SIGTERM or SIGINT has arrived; it stays true for the life of the process.
bool QuitSignals_Pending();
// The signal that arrived first, 0 for none.
int QuitSignals_First();

// Around a wait on a modal dialog of the main thread (one at a time). Opening flushes every output
// stream, since the process may end inside the scope. A child the process forks inside it, as SDL
// forks to show a box, is the dialog's: it takes the default action for the two signals (so a quit
// sent to the whole process group closes it too) and is killed by a quit sent to the runner alone.
class QuitSignals_DialogScope {
public:
    QuitSignals_DialogScope();
    ~QuitSignals_DialogScope();
    QuitSignals_DialogScope(const QuitSignals_DialogScope&) = delete;
    QuitSignals_DialogScope& operator=(const QuitSignals_DialogScope&) = delete;
};
