#pragma once
// Helpers of the network tests that talk to independent peers: a Python script run by Debian's
// python3 in a process of its own, whose first line of output the test reads, and a CA with
// certificates it signs, made with Debian's openssl command.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Debian's python3 run with the arguments (a script file, or "-c" and a script's text, then the
// script's own), stopped with SIGTERM when this goes. FirstLine() is what the script printed
// first (without its line feed), empty when it printed nothing within 30 s. Its error output is
// discarded: a server's reports of clients that went away are no part of the tests.
class PythonPeer {
public:
    explicit PythonPeer(const std::vector<std::string>& arguments)
    {
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            std::vector<const char*> argv{"/usr/bin/python3"};
            for (const std::string& argument : arguments) argv.push_back(argument.c_str());
            argv.push_back(nullptr);
            execv(argv[0], const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(out[1]);
        pollfd entry{out[0], POLLIN, 0};
        char byte;
        while (poll(&entry, 1, 30000) > 0 && read(out[0], &byte, 1) == 1 && byte != '\n') m_firstLine += byte;
        close(out[0]);
    }
    ~PythonPeer()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    const std::string& FirstLine() const { return m_firstLine; }

private:
    pid_t m_pid = -1;
    std::string m_firstLine;
};

// A CA and certificates it signs, made with the openssl command in a folder of their own
// (removed afterwards); each chain is named by its path without ".pem" and ".key".
class TestCertificates {
public:
    TestCertificates()
    {
        char folder[] = "/tmp/twl-certs-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        m_folder = folder;
        m_made = Ca("ca") && Ca("stranger") && Leaf("ip", "ca", "IP:127.0.0.1") &&
                 Leaf("other", "ca", "DNS:other.example") && Leaf("unknown", "stranger", "IP:127.0.0.1");
    }
    ~TestCertificates()
    {
        if (!m_folder.empty()) std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    bool Made() const { return m_made; }
    std::string Path(const char* name) const { return m_folder + "/" + name; }

private:
    bool Run(const std::string& command) const
    {
        return std::system(("cd '" + m_folder + "' && { " + command + "; } >/dev/null 2>&1").c_str()) == 0;
    }
    bool Ca(const char* name) const
    {
        return Run(std::string("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 ") +
                   "-subj '/CN=" + name + " test CA' -keyout " + name + ".key -out " + name + ".pem");
    }
    bool Leaf(const char* name, const char* ca, const char* altName) const
    {
        const std::string n = name;
        return Run("printf 'subjectAltName=" + std::string(altName) + "\\n' > " + n + ".ext") &&
               Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + n + " -keyout " +
                   n + ".key -out " + n + ".csr") &&
               Run("openssl x509 -req -in " + n + ".csr -CA " + ca + ".pem -CAkey " + ca +
                   ".key -CAcreateserial -days 2 -extfile " + n + ".ext -out " + n + ".pem");
    }

    std::string m_folder;
    bool m_made = false;
};
