// quit_sender: starts a program, sends it a signal a given time after the start, and waits for it.
//
//   quit_sender <milliseconds> <signal number> <seconds to wait> <program> [arguments...]
//
// The program is started with TERM and INT blocked, as a launcher may hand a process over: a
// signal sent before the program has its handlers (0 ms: usually before its first line runs) then
// waits for it instead of killing it. The exit code is the program's; 128 + n when signal n
// ended it; 124 when it was still running after the wait (it is killed then).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: quit_sender <milliseconds> <signal> <seconds> <program> [arguments...]\n");
        return 2;
    }
    const long milliseconds = std::strtol(argv[1], nullptr, 10);
    const int signal = int(std::strtol(argv[2], nullptr, 10));
    const long seconds = std::strtol(argv[3], nullptr, 10);
    sigset_t quit, previous;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    sigprocmask(SIG_BLOCK, &quit, &previous);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        execv(argv[4], argv + 4);
        std::perror("exec");
        _exit(127);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(milliseconds));
    kill(child, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 124;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
