/*
 * Chooses a dialog back end from a preference table and implements the one that needs no window.
 * Choosing yields only a name; a second lookup in the same table turns a name into a new instance.
 * The headless back end's blocking and asynchronous paths both take their answer from one
 * function, which also composes the console note.
 */
#include "platform/Dialog.h"

#include <cstring>

namespace {

// The back ends in order of preference; the first whose condition holds is chosen.
struct DialogBackEndRow {
    const char* name;
    bool (*usable)(const DialogEnvironment& environment);
    std::unique_ptr<IDialogBackEnd> (*make)();
};

bool CanShowWindows(const DialogEnvironment& e)
{
    return !e.headless && e.display && !e.windowless;
}

// Order decides: whenever zenity's condition holds, sdl's does too, so zenity must come first.
// With a display but no zenity on the path the choice is "sdl"; with headless set, both window
// rows fail. The last row accepts everything and so must stay last.
const DialogBackEndRow kBackEnds[] = {
    {"zenity", [](const DialogEnvironment& e) { return CanShowWindows(e) && e.zenityOnPath; }, Dialog_MakeZenity},
    {"sdl", CanShowWindows, Dialog_MakeSdl},
    {"headless", [](const DialogEnvironment&) { return true; }, Dialog_MakeHeadless},
};

class HeadlessDialogs : public IDialogBackEnd {
public:
    const char* Name() const override { return "headless"; }
    DialogAnswer Run(const DialogRequest& request, void (*)()) override { return Dialog_DefaultAnswer(request); }
    bool Open(const DialogRequest& request) override
    {
        m_answer = Dialog_DefaultAnswer(request);
        m_open = true;
        return true;
    }
    // Hands over the answer that Open prepared, once: the first poll after an Open succeeds, and
    // later ones return false until the next Open.
    bool Poll(DialogAnswer* answer) override
    {
        if (!m_open) return false;
        m_open = false;
        *answer = std::move(m_answer);
        return true;
    }

private:
    DialogAnswer m_answer;
    bool m_open = false;
};

const char* KindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Message:
        return "message";
    case DialogKind::Question:
        return "question";
    case DialogKind::TextInput:
        return "text input";
    case DialogKind::Login:
        return "login";
    case DialogKind::OpenFile:
        return "open file";
    case DialogKind::SaveFile:
        return "save file";
    }
    return "dialog";
}

} // namespace

const char* Dialog_ChooseBackEnd(const DialogEnvironment& environment)
{
    for (const DialogBackEndRow& row : kBackEnds)
        if (row.usable(environment)) return row.name;
    return "headless";
}

std::unique_ptr<IDialogBackEnd> Dialog_MakeBackEnd(const char* name)
{
    // A null name matches no row, and neither does "scripted", which is not in the table; both
    // give null.
    for (const DialogBackEndRow& row : kBackEnds)
        if (name != nullptr && std::strcmp(row.name, name) == 0) return row.make();
    return nullptr;
}

std::unique_ptr<IDialogBackEnd> Dialog_MakeHeadless()
{
    return std::make_unique<HeadlessDialogs>();
}

DialogAnswer Dialog_DefaultAnswer(const DialogRequest& request)
{
    DialogAnswer answer;
    const bool file = request.kind == DialogKind::OpenFile || request.kind == DialogKind::SaveFile;
    // File dialogs answer Cancel because no path was chosen; their text stays empty even when the
    // request carries an initial name.
    answer.ok = !file;
    if (request.kind == DialogKind::TextInput || request.kind == DialogKind::Login) answer.text = request.defaultText;
    if (request.kind == DialogKind::Login) answer.password = request.defaultPassword;
    answer.note = std::string("Headless ") + KindName(request.kind) + " dialog answered " +
                  (file                                   ? "Cancel"
                   : request.kind == DialogKind::Question ? "Yes"
                                                          : "OK");
    // A text input with default "Bob" notes: Headless text input dialog answered OK with "Bob". A
    // login quotes the user name only, keeping the password out of the note.
    if (request.kind == DialogKind::TextInput || request.kind == DialogKind::Login)
        answer.note += " with \"" + answer.text + "\"";
    answer.note += "\n";
    return answer;
}
