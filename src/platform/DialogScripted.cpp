/*
 * Replays queued answers and records requests without showing anything. Run and a successful Poll
 * draw from the same queue, so answers are used in the order dialogs finish, not the order they
 * open.
 */
#include "platform/DialogScripted.h"

DialogAnswer DialogScripted::Next()
{
    if (m_answers.empty()) return {};
    DialogAnswer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

DialogAnswer DialogScripted::Run(const DialogRequest& request, void (*pump)())
{
    m_requests.push_back(request);
    if (pump != nullptr) pump();
    return Next();
}

bool DialogScripted::Open(const DialogRequest& request)
{
    // A refused open is not recorded and uses up no answer.
    if (m_open) return false;
    m_requests.push_back(request);
    m_open = true;
    return true;
}

bool DialogScripted::Poll(DialogAnswer* answer)
{
    if (!m_open) return false;
    m_open = false;
    *answer = Next();
    return true;
}
