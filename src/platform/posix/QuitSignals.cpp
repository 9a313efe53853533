#include "platform/QuitSignals.h"

#include <csignal>

#include <atomic>

namespace {

// Written by the handler: a lock-free atomic is async-signal-safe.
std::atomic<int> s_first{0};
std::atomic<bool> s_installed{false};
static_assert(std::atomic<int>::is_always_lock_free);

void OnQuitSignal(int signal)
{
    int none = 0;
    s_first.compare_exchange_strong(none, signal);
}

} // namespace

void QuitSignals_Install()
{
    if (s_installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls resume: the flag is read at the next message pump, not by the call.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &quit, nullptr);
}

bool QuitSignals_Pending()
{
    return s_first.load() != 0;
}

int QuitSignals_First()
{
    return s_first.load();
}
