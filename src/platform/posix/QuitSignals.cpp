#include "platform/QuitSignals.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <new>

namespace {

// Written by the handler: a lock-free atomic is async-signal-safe.
std::atomic<int> s_first{0};
std::atomic<bool> s_installed{false};
static_assert(std::atomic<int>::is_always_lock_free);

// What the runner shares with the children it forks, in a page both keep after the fork: the
// dialog's child, which writes its own id, and whether a quit has arrived, which the child reads
// once it has written it. Each side writes before it reads, so whichever comes second sees the
// other: a quit between the fork and the child's write still ends the child.
struct DialogShare {
    std::atomic<pid_t> child{0};
    std::atomic<int> quit{0};
};
static_assert(std::atomic<pid_t>::is_always_lock_free);
DialogShare* s_share = nullptr;
std::atomic<bool> s_dialogOpen{false};

// How long a quit waits for the dialog to end before it ends the process.
constexpr unsigned kDialogGraceSeconds = 1;

void DefaultAction(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void OnQuitSignal(int signal)
{
    int none = 0;
    s_first.compare_exchange_strong(none, signal);
    if (s_share == nullptr) return;
    s_share->quit.store(1);
    if (!s_dialogOpen.load()) return;
    const pid_t child = s_share->child.load();
    if (child > 0) kill(child, SIGKILL);
    alarm(kDialogGraceSeconds);
}

// The dialog outlived the quit (the window system shows it in the runner's own process): the
// first quit signal takes its default action. The dialog's caller wrote its report before the
// dialog opened, and the scope flushed it.
void OnDialogOverdue(int)
{
    const int signal = s_first.load();
    if (!s_dialogOpen.load() || signal == 0) return;
    DefaultAction(signal);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
}

// In every child the process forks, before the fork returns there: one forked while a dialog is
// open shows the dialog, and is no runner.
void OnForkChild()
{
    if (s_share == nullptr || !s_dialogOpen.load()) return;
    s_dialogOpen.store(false);
    DefaultAction(SIGTERM);
    DefaultAction(SIGINT);
    s_share->child.store(getpid());
    if (s_share->quit.load() != 0) _exit(1);
}

} // namespace

void QuitSignals_Install()
{
    if (s_installed.exchange(true)) return;
    void* page = mmap(nullptr, sizeof(DialogShare), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) s_share = new (page) DialogShare;
    pthread_atfork(nullptr, nullptr, OnForkChild);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls resume: the flag is read at the next message pump, not by the call.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = OnDialogOverdue;
    sigaction(SIGALRM, &action, nullptr);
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

QuitSignals_DialogScope::QuitSignals_DialogScope()
{
    std::fflush(nullptr);
    if (s_share != nullptr) s_share->child.store(0);
    s_dialogOpen.store(true);
    // A quit that came as the dialog opened has not armed the wait.
    if (QuitSignals_Pending()) alarm(kDialogGraceSeconds);
}

QuitSignals_DialogScope::~QuitSignals_DialogScope()
{
    s_dialogOpen.store(false);
    alarm(0);
    if (s_share != nullptr) s_share->child.store(0);
}
