#pragma once
// LogCapture: the rollback log switched on and read back from the standard output for the life
// of a scope (Text ends the capture), with the environment otherwise empty.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/rollback/RollbackLog.h"

class LogCapture {
public:
    LogCapture()
    {
        rollback::Log_Restart(
            [](const char* name) -> char* { return std::string(name) == "rollback_log" ? strdup("1") : nullptr; });
        testing::internal::CaptureStdout();
    }
    ~LogCapture()
    {
        if (!m_done) testing::internal::GetCapturedStdout();
        rollback::Log_Restart();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text()
    {
        if (!m_done) m_text = testing::internal::GetCapturedStdout();
        m_done = true;
        return m_text;
    }

private:
    bool m_done = false;
    std::string m_text;
};
