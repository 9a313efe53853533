/*
 * Catches fatal signals, writes a report to standard output and to a text file, then ends the
 * process. Installation does the work that does not belong in a signal handler: it picks the file
 * name, loads the unwinder and sets up a separate stack. The full path is built whenever the
 * directory is set, so the handler finds it ready in static memory. From there the handler formats
 * its text with small helpers built on write, avoiding stdio and the heap.
 */
#include "platform/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// SIGABRT brings in abort, and with it failed asserts and uncaught C++ exceptions.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kPathBytes = 4096;

char s_name[40];
char s_directory[kPathBytes];
char s_path[kPathBytes];
CrashReportWriter s_writer = nullptr;
bool s_installed = false;

// write may take only part of the text, so the loop goes on with the rest. An error or a result of
// 0 ends it, so a bad descriptor cannot hold up the handler.
void WriteText(int fd, const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written <= 0) return;
        text += written;
        length -= size_t(written);
    }
}

void WriteNumber(int fd, long value)
{
    char digits[24];
    int at = int(sizeof digits) - 1;
    digits[at] = '\0';
    const bool negative = value < 0;
    // Negating as unsigned keeps the smallest long from overflowing. Digits fill the array from
    // its end: -42 puts '2' at 22, '4' at 21 and '-' at 20.
    unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && at > 1);
    if (negative) digits[--at] = '-';
    WriteText(fd, digits + at);
}

// A version-4 UUID as text; the file name only has to be new.
void MakeName()
{
    std::random_device device;
    std::mt19937_64 generator((uint64_t(device()) << 32) ^ device());
    // Sets the version digit, so the third group starts with 4; the next line makes the fourth
    // start with 8, 9, a or b. The text is 36 characters, which fits s_name with its terminator.
    const uint64_t high = (generator() & ~uint64_t(0xF000)) | 0x4000;
    const uint64_t low = (generator() & ~(uint64_t(3) << 62)) | (uint64_t(2) << 62);
    std::snprintf(s_name, sizeof s_name, "%08x-%04x-%04x-%04x-%012llx", unsigned(high >> 32),
                  unsigned((high >> 16) & 0xFFFF), unsigned(high & 0xFFFF), unsigned(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
}

void BuildPath()
{
    const size_t length = std::strlen(s_directory);
    const bool separated = length == 0 || s_directory[length - 1] == '/' || s_directory[length - 1] == '\\';
    // An empty directory gives "./name.txt" and "/tmp/dumps" gives "/tmp/dumps/name.txt". Slash,
    // name and extension take 41 characters, so a directory without a trailing slash may have up
    // to 4054.
    const int written = std::snprintf(s_path, sizeof s_path, "%s%s%s.txt", length == 0 ? "./" : s_directory,
                                      separated ? "" : "/", s_name);
    // A directory too long for the path would cut the file name off: the crash file then goes to
    // the working directory rather than to a truncated name.
    if (written < 0 || size_t(written) >= sizeof s_path) std::snprintf(s_path, sizeof s_path, "./%s.txt", s_name);
}

void OnFatalSignal(int signal)
{
    constexpr int out = STDOUT_FILENO;
    WriteText(out, "\nException detected during headless!\nTWL stack frame is!\n");
    // The writer runs inside the signal handler, here for standard output and again for the file,
    // so it must keep to calls allowed there.
    if (s_writer) s_writer(out);

    mkdir(s_directory, 0755);
    const int fd = open(s_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        WriteText(out, "CreateFile ");
        WriteText(out, s_path);
        WriteText(out, " failed. Error: ");
        WriteNumber(out, errno);
        WriteText(out, " \n");
    } else {
        WriteText(fd, "signal ");
        WriteNumber(fd, signal);
        WriteText(fd, "\n");
        void* frames[128];
        const int count = backtrace(frames, 128);
        // Writes straight to the descriptor, whereas backtrace_symbols would allocate memory,
        // which may fail or hang after a crash.
        backtrace_symbols_fd(frames, count, fd);
        if (s_writer) s_writer(fd);
        close(fd);
        WriteText(out, "Minidump created.\n");
    }
    WriteText(out, "Minidump filepath is ");
    WriteText(out, s_path);
    WriteText(out, ".\n");
    // Returning could run the faulting instruction again, and exit would run destructors on broken
    // state.
    _exit(1);
}

} // namespace

void CrashHandler_Install(const char* directory, CrashReportWriter writer)
{
    s_writer = writer;
    if (!s_installed) {
        MakeName();
        // backtrace() loads the unwinder on its first call; do that now, not inside the handler.
        void* warm[4];
        backtrace(warm, 4);

        // A stack overflow leaves no room for a handler on the normal stack. The memory is static
        // because it must outlast this call, and sigaltstack applies to the calling thread.
        static char alternateStack[64 * 1024];
        stack_t stack{};
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof alternateStack;
        sigaltstack(&stack, nullptr);

        struct sigaction action {};
        action.sa_handler = OnFatalSignal;
        // SA_RESETHAND restores the default action on entry, so the same signal raised again
        // inside the handler ends the process instead of looping.
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int signal : kSignals) sigaction(signal, &action, nullptr);
        s_installed = true;
    }
    // Runs on every call, so a repeated install changes the writer and directory but keeps the
    // file name.
    CrashHandler_SetDirectory(directory);
}

void CrashHandler_SetDirectory(const char* directory)
{
    std::snprintf(s_directory, sizeof s_directory, "%s", directory ? directory : "");
    BuildPath();
}

// Points to static memory whose text changes with the next CrashHandler_SetDirectory; empty before
// installation.
const char* CrashHandler_FilePath()
{
    return s_installed ? s_path : "";
}
