#pragma once
// Dialog: the back ends that ask the player something (a message, a question, a line of text, a
// login, a file to open or save), picked from one table: zenity when it can show a window,
// SDL's message boxes when only they can, headless where nothing can be shown (every dialog
// answers at once as its default button would), and scripted for tests.
//
// Invariant: no back end waits on a dialog nobody can see; a back end that cannot show a kind
// answers Cancel and says why in the answer's note.

#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class DialogKind { Message, Question, TextInput, Login, OpenFile, SaveFile };

struct DialogRequest {
    DialogKind kind = DialogKind::Message;
    std::string caption;
    std::string prompt; // message, question or prompt text; a file dialog's title
    // Text input: the default answer. Login: the default user name. Files: the initial name.
    std::string defaultText;
    std::string defaultPassword; // login
    // Files: (name, patterns) pairs, the initial directory and, for saving, the extension a
    // chosen name without one receives.
    std::vector<std::pair<std::string, std::string>> filters;
    std::string directory;
    std::string defaultExtension;
};

struct DialogAnswer {
    bool ok = false;      // OK or Yes
    std::string text;     // the typed text, the user name or the chosen path
    std::string password; // login
    std::string note;     // a line for the debug console, empty for none
};

class IDialogBackEnd {
public:
    virtual ~IDialogBackEnd() = default;
    virtual const char* Name() const = 0;
    // Blocks until the dialog is answered, calling pump while it waits.
    virtual DialogAnswer Run(const DialogRequest& request, void (*pump)()) = 0;
    // Opens a dialog that stays up while the game plays; false when it cannot be opened (the
    // caller answers Cancel). One at a time.
    virtual bool Open(const DialogRequest& request) = 0;
    // Never blocks: true, with the answer, once the open dialog has closed.
    virtual bool Poll(DialogAnswer* answer) = 0;
};

// What the choice of a back end depends on.
struct DialogEnvironment {
    bool headless = false;
    bool display = false;    // an X or Wayland display is named
    bool windowless = false; // the video driver is offscreen or dummy
    bool zenityOnPath = false;
};

// The table's first back end whose condition the environment meets: "zenity", "sdl" or
// "headless".
const char* Dialog_ChooseBackEnd(const DialogEnvironment& environment);
// The back end of that name (a new instance), or null for an unknown name.
std::unique_ptr<IDialogBackEnd> Dialog_MakeBackEnd(const char* name);
// The process's environment as it is now (the video driver, DISPLAY and PATH).
DialogEnvironment Dialog_ProbeEnvironment(bool headless);

// Each back end's own maker.
std::unique_ptr<IDialogBackEnd> Dialog_MakeHeadless();
std::unique_ptr<IDialogBackEnd> Dialog_MakeZenity();
std::unique_ptr<IDialogBackEnd> Dialog_MakeSdl();

// The headless answer to a request.
DialogAnswer Dialog_DefaultAnswer(const DialogRequest& request);
