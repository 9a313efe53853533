/*
 * Runs dialogs on a replaceable back end, either blocking or queued. A queued dialog is a request
 * record that sits both on the HTTP request list and in a local queue: OpenFront shows the front
 * one, Dialogs_Poll stores its answer and marks it complete, and DeliverResult turns the answer
 * into an async map, removes the record and opens the next. The queue does not own its records; a
 * record's destructor takes it out.
 */
#include "input/Dialogs.h"

#include <charconv>
#include <deque>
#include <memory>

#include "core/Console.h"
#include "gfx/GraphicsDevice.h"
#include "input/InputServices.h"
#include "input/InputState.h"
#include "lib/DsMap.h"
#include "net/HttpRequestList.h"
#include "platform/Mutex.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GeneralInfo.h"

namespace {

struct DialogRequestRecord;

std::unique_ptr<IDialogBackEnd> s_chosen;
// Borrowed, unlike s_chosen: whoever sets it keeps it alive while it is in use.
IDialogBackEnd* s_override = nullptr;
// Oldest first; the front one is on screen once opened.
std::deque<DialogRequestRecord*> s_queue;
// Stays true after the answer has arrived, until delivery, so the next dialog cannot open in
// between.
bool s_frontOpen = false;

// The window keeps answering the system while a modal dialog waits.
void PumpWindow()
{
    if (Input_Services().pumpMessages) Input_Services().pumpMessages();
}

void LogNote(const DialogAnswer& answer)
{
    // Passed as an argument, not as the format, so a percent sign in a note is harmless.
    if (!answer.note.empty()) g_DebugConsole->Output("%s", answer.note.c_str());
}

void CutToSize(DialogAnswer& answer)
{
    answer.text = Dialogs_CutAnswer(std::move(answer.text));
    answer.password = Dialogs_CutAnswer(std::move(answer.password));
}

int32_t DeliverResult(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad);

struct DialogRequestRecord : HTTP_REQ_CONTEXT {
    explicit DialogRequestRecord(const DialogRequest& r) : dialog(r) { m_resultFunction = DeliverResult; }
    ~DialogRequestRecord() override
    {
        for (auto it = s_queue.begin(); it != s_queue.end(); ++it) {
            if (*it != this) continue;
            // Removing the front record frees the slot; otherwise OpenFront would refuse every
            // later dialog.
            if (it == s_queue.begin()) s_frontOpen = false;
            s_queue.erase(it);
            break;
        }
    }
    DialogRequest dialog;
    DialogAnswer answer;
};

void OpenFront()
{
    if (s_queue.empty() || s_frontOpen) return;
    if (Dialogs_BackEnd().Open(s_queue.front()->dialog)) {
        s_frontOpen = true;
        return;
    }
    // Nothing can be shown: the request finishes as cancelled.
    DialogRequestRecord* record = s_queue.front();
    record->answer = DialogAnswer{};
    record->answer.note = "Dialog could not be opened, cancelled\n";
    LogNote(record->answer);
    // The status fields are shared with the request list, so they change under its mutex, after
    // the answer is in place.
    MutexGuard lock(HttpMutex_Get());
    record->m_status = HTTP_STATUS_COMPLETE;
    record->m_finished = 1;
}

int32_t DeliverResult(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    auto* record = static_cast<DialogRequestRecord*>(request);
    const DialogAnswer& a = record->answer;
    const double id = record->m_id;
    int32_t map = -1;
    switch (record->dialog.kind) {
    case DialogKind::TextInput:
        // Each entry is a key, a number and a string, with null for a numeric entry. An accepted
        // "12abc" gives result "12abc", value 12 and status 1; a cancelled one gives an empty
        // result and zeros.
        map = CreateDsMap(4, "id", id, nullptr, "result", 0.0, a.ok ? a.text.c_str() : "", "value",
                          a.ok ? Dialogs_ReadNumber(a.text) : 0.0, nullptr, "status", a.ok ? 1.0 : 0.0, nullptr);
        break;
    case DialogKind::Question:
        map = CreateDsMap(4, "id", id, nullptr, "result", 0.0, a.ok ? "1" : "", "value", a.ok ? 1.0 : 0.0, nullptr,
                          "status", a.ok ? 1.0 : 0.0, nullptr);
        break;
    case DialogKind::Login:
        // An accepted login reports the user name's length in bytes plus one: "bob" gives 4, and
        // an empty name still gives 1, so 0 always means cancelled.
        map = CreateDsMap(4, "id", id, nullptr, "username", 0.0, a.ok ? a.text.c_str() : "", "password", 0.0,
                          a.ok ? a.password.c_str() : "", "status", a.ok ? double(a.text.size() + 1) : 0.0, nullptr);
        break;
    default:
        map = CreateDsMap(2, "id", id, nullptr, "status", 1.0, nullptr);
        break;
    }
    *asyncLoad = map;
    // The next dialog opens once this one's event is on its way.
    if (!s_queue.empty() && s_queue.front() == record) {
        s_queue.pop_front();
        s_frontOpen = false;
    }
    OpenFront();
    return kDialogAsyncEvent;
}

} // namespace

void Dialogs_SetBackEnd(IDialogBackEnd* backEnd)
{
    s_override = backEnd;
    // The front request counts as unopened again, so the next OpenFront shows it on the new back
    // end.
    s_frontOpen = false;
}

IDialogBackEnd& Dialogs_BackEnd()
{
    if (s_override != nullptr) return *s_override;
    if (s_chosen == nullptr) {
        s_chosen = Dialog_MakeBackEnd(Dialog_ChooseBackEnd(Dialog_ProbeEnvironment(g_Switches.headless)));
        // Falls back to the headless back end when the chosen one cannot be made, so there is an
        // object to return.
        if (s_chosen == nullptr) s_chosen = Dialog_MakeHeadless();
    }
    return *s_chosen;
}

std::string Dialogs_Caption()
{
    // Constructing a std::string from a null pointer is undefined, hence the test.
    return g_GeneralInfo.displayName != nullptr ? g_GeneralInfo.displayName : "";
}

DialogAnswer Dialogs_RunModal(const DialogRequest& request)
{
    Graphics_PrepareForDialog();
    DialogAnswer answer = Dialogs_BackEnd().Run(request, PumpWindow);
    CutToSize(answer);
    LogNote(answer);
    // The keys and clicks that answered the dialog are not the game's.
    IO_ClearInput();
    return answer;
}

int32_t Dialogs_QueueAsync(const DialogRequest& request)
{
    Graphics_PrepareForDialog();
    auto* record = new DialogRequestRecord(request);
    // Linked first because that assigns the id. The id is returned even when the dialog cannot
    // open; the cancellation then arrives through the same event.
    const int32_t id = HttpRequestList_Link(record);
    s_queue.push_back(record);
    OpenFront();
    return id;
}

void Dialogs_Poll()
{
    if (s_queue.empty() || !s_frontOpen) return;
    DialogAnswer answer;
    if (!Dialogs_BackEnd().Poll(&answer)) return;
    CutToSize(answer);
    LogNote(answer);
    DialogRequestRecord* record = s_queue.front();
    MutexGuard lock(HttpMutex_Get());
    record->answer = std::move(answer);
    record->m_status = HTTP_STATUS_COMPLETE;
    record->m_finished = 1;
}

void Dialogs_Reset()
{
    // Drops pointers without deleting the records; their destructors later find nothing to remove.
    s_queue.clear();
    s_frontOpen = false;
    s_chosen.reset();
    s_override = nullptr;
}

std::string Dialogs_CutAnswer(std::string text, size_t max)
{
    if (text.size() <= max) return text;
    // With max 4, "abc" followed by a three-byte character has a continuation byte at index 4;
    // stepping back stops at the lead byte, index 3, and "abc" remains.
    size_t end = max;
    // Step back over continuation bytes to the lead byte of the character that does not fit.
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

double Dialogs_ReadNumber(const std::string& text)
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    // std::from_chars accepts a minus sign but no plus sign, so a plus is skipped by hand.
    if (begin < end && *begin == '+') ++begin;
    // Only decimal digits start a number: "inf", "nan" and hexadecimal text read as 0.
    const char* first = begin < end && *begin == '-' ? begin + 1 : begin;
    if (first >= end || !((*first >= '0' && *first <= '9') || *first == '.')) return 0.0;
    double value = 0.0;
    const auto parsed = std::from_chars(begin, end, value, std::chars_format::general);
    // A lone "." passes the check above but fails to parse, and "1e400" is out of range; both give
    // 0.
    return parsed.ec == std::errc() ? value : 0.0;
}
