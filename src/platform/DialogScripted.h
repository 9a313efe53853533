#pragma once
// DialogScripted: the back end tests drive. Answers are queued in order; each dialog takes the
// next one (none queued: Cancel), and every request is kept for the test to read. An
// asynchronous dialog closes at the first poll after it opened.

#include <deque>
#include <vector>

#include "platform/Dialog.h"

class DialogScripted : public IDialogBackEnd {
public:
    const char* Name() const override { return "scripted"; }
    DialogAnswer Run(const DialogRequest& request, void (*pump)()) override;
    bool Open(const DialogRequest& request) override;
    bool Poll(DialogAnswer* answer) override;

    void Queue(DialogAnswer answer) { m_answers.push_back(std::move(answer)); }
    const std::vector<DialogRequest>& Requests() const { return m_requests; }
    bool IsOpen() const { return m_open; }

private:
    DialogAnswer Next();

    std::deque<DialogAnswer> m_answers;
    std::vector<DialogRequest> m_requests;
    bool m_open = false;
};
