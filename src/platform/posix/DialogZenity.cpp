// The zenity back end: each dialog is a zenity child started with posix_spawnp and an argument
// vector (never a shell, so no text of the game is ever parsed as a command), its answer read
// from a pipe. Exit status 0 is OK, 1 Cancel, anything else a failure answered as Cancel.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/QuitSignals.h"

extern char** environ;

namespace {

constexpr char kLoginSeparator = '\x1F';
constexpr int kPollMilliseconds = 20;

std::vector<std::string> Arguments(const DialogRequest& r)
{
    std::vector<std::string> args = {"zenity"};
    auto titled = [&](const std::string& title) {
        if (!title.empty()) args.push_back("--title=" + title);
    };
    switch (r.kind) {
    case DialogKind::Message:
    case DialogKind::Question:
        args.push_back(r.kind == DialogKind::Message ? "--info" : "--question");
        args.push_back("--no-markup");
        titled(r.caption);
        args.push_back("--text=" + r.prompt);
        break;
    case DialogKind::TextInput:
        args.push_back("--entry");
        titled(r.caption);
        args.push_back("--text=" + r.prompt);
        args.push_back("--entry-text=" + r.defaultText);
        break;
    case DialogKind::Login:
        // zenity's forms take no preset values, so the defaults show in the prompt.
        args.push_back("--forms");
        titled(r.caption.empty() ? std::string("Login") : r.caption);
        args.push_back("--text=" + (r.prompt.empty() ? std::string("Login") : r.prompt));
        args.push_back("--add-entry=Username");
        args.push_back("--add-password=Password");
        args.push_back(std::string("--separator=") + kLoginSeparator);
        break;
    case DialogKind::OpenFile:
    case DialogKind::SaveFile: {
        args.push_back("--file-selection");
        if (r.kind == DialogKind::SaveFile) {
            args.push_back("--save");
            args.push_back("--confirm-overwrite");
        }
        titled(r.prompt);
        std::string start = r.directory;
        if (!start.empty() && start.back() != '/') start += '/';
        start += r.defaultText;
        if (!start.empty()) args.push_back("--filename=" + start);
        for (const auto& [name, patterns] : r.filters) {
            std::string spaced = patterns;
            for (char& c : spaced)
                if (c == ';') c = ' ';
            args.push_back("--file-filter=" + name + " | " + spaced);
        }
        break;
    }
    }
    return args;
}

// What the child printed, and how it ended, made into the dialog's answer.
DialogAnswer Interpret(const DialogRequest& r, std::string out, int status)
{
    DialogAnswer answer;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0) {
        if (code != 1) answer.note = "zenity failed (status " + std::to_string(code) + "), dialog cancelled\n";
        return answer;
    }
    answer.ok = true;
    if (r.kind == DialogKind::Login) {
        const size_t split = out.find(kLoginSeparator);
        answer.text = out.substr(0, split);
        if (split != std::string::npos) answer.password = out.substr(split + 1);
        return answer;
    }
    answer.text = std::move(out);
    if (r.kind == DialogKind::SaveFile && !r.defaultExtension.empty() && !answer.text.empty()) {
        const size_t slash = answer.text.rfind('/');
        const size_t dot = answer.text.rfind('.');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            answer.text += "." + r.defaultExtension;
    }
    return answer;
}

class ZenityDialogs : public IDialogBackEnd {
public:
    ~ZenityDialogs() override { Close(); }

    const char* Name() const override { return "zenity"; }

    DialogAnswer Run(const DialogRequest& request, void (*pump)()) override
    {
        if (m_pid > 0) return Refused("a dialog is already open");
        if (!Start(request)) return Refused("zenity could not be started");
        DialogAnswer answer;
        while (!Step(&answer)) {
            // A quit ends the wait: the game cannot end while its dialog holds it.
            if (QuitSignals_Pending()) {
                Close();
                return Refused("a quit was asked for");
            }
            pollfd p = {m_pipe, POLLIN, 0};
            poll(&p, 1, kPollMilliseconds);
            if (pump != nullptr) pump();
        }
        return answer;
    }

    bool Open(const DialogRequest& request) override { return m_pid <= 0 && Start(request); }

    bool Poll(DialogAnswer* answer) override { return m_pid > 0 && Step(answer); }

private:
    // Ends the child, if one is open, and forgets it.
    void Close()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (m_pipe >= 0) close(m_pipe);
        m_pipe = -1;
    }

    static DialogAnswer Refused(const char* why)
    {
        DialogAnswer answer;
        answer.note = std::string(why) + ", dialog cancelled\n";
        return answer;
    }

    bool Start(const DialogRequest& request)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::vector<std::string> args = Arguments(request);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int failed = posix_spawnp(&pid, "zenity", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (failed != 0) {
            close(fds[0]);
            return false;
        }
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        m_pid = pid;
        m_pipe = fds[0];
        m_out.clear();
        m_request = request;
        return true;
    }

    // Reads what is there without blocking; true with the answer once the child has ended.
    bool Step(DialogAnswer* answer)
    {
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(m_pipe, chunk, sizeof chunk);
            if (n > 0) {
                m_out.append(chunk, size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == 0) return false;
        for (ssize_t n; (n = read(m_pipe, chunk, sizeof chunk)) > 0;) m_out.append(chunk, size_t(n));
        close(m_pipe);
        m_pipe = -1;
        m_pid = -1;
        *answer = Interpret(m_request, std::move(m_out), done < 0 ? -1 : status);
        return true;
    }

    pid_t m_pid = -1;
    int m_pipe = -1;
    std::string m_out;
    DialogRequest m_request;
};

} // namespace

std::unique_ptr<IDialogBackEnd> Dialog_MakeZenity()
{
    return std::make_unique<ZenityDialogs>();
}
