// The SDL back end, for a display without zenity: messages and questions as SDL message boxes;
// text input, login and file dialogs cannot be shown and are cancelled with a note. Also the
// probe of the environment the back ends are chosen by.

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Dialog.h"
#include "platform/QuitSignals.h"

namespace {

// Button ids, which SDL reports back for the button that was pressed. The "OK" of a plain message
// shares kYes, so both kinds of box are judged by one test.
constexpr int kYes = 1;
constexpr int kNo = 0;

bool IsWindowlessDriver(const char* driver)
{
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Tries each folder of PATH in order, as a shell would; with PATH unset nothing is found.
bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string folders = path;
    size_t start = 0;
    // The comparison includes the end, so that an empty last entry is seen: for "/bin:" the second
    // round starts at 5, equal to the size, and yields an empty folder.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        // An empty PATH entry means the current directory.
        if (folder.empty()) folder = ".";
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

class SdlDialogs : public IDialogBackEnd {
public:
    const char* Name() const override { return "sdl"; }

    DialogAnswer Run(const DialogRequest& request, void (*)()) override
    {
        DialogAnswer answer;
        if (request.kind != DialogKind::Message && request.kind != DialogKind::Question) {
            answer.note = "No dialog program for this dialog (install zenity), cancelled\n";
            return answer;
        }
        const bool question = request.kind == DialogKind::Question;
        SDL_MessageBoxButtonData buttons[2] = {};
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, question ? "Yes" : "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "No"};
        SDL_MessageBoxData data = {};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        data.title = request.caption.c_str();
        data.message = request.prompt.c_str();
        // A message shows just the first button, "OK"; the prepared "No" is then left out.
        data.numbuttons = question ? 2 : 1;
        data.buttons = buttons;
        int chosen = kNo;
        // Checked before the box opens, since the call below blocks until the user answers.
        if (QuitSignals_Pending()) {
            answer.note = "A quit was asked for, dialog cancelled\n";
            return answer;
        }
        // Needs a name to last until the function returns; an unnamed temporary would end before
        // the box is shown.
        const QuitSignals_DialogScope waiting;
        if (SDL_ShowMessageBox(&data, &chosen) != 0) {
            answer.note = std::string("Message box failed: ") + SDL_GetError() + "\n";
            return answer;
        }
        // Anything but kYes counts as a refusal, including the -1 SDL gives when a box is closed
        // without a button.
        answer.ok = chosen == kYes;
        return answer;
    }

    // A box blocks, so an asynchronous one is shown when the game polls for it.
    bool Open(const DialogRequest& request) override
    {
        // One request at a time: a second is refused until Poll has taken the first.
        if (m_open) return false;
        m_request = request;
        m_open = true;
        return true;
    }

    bool Poll(DialogAnswer* answer) override
    {
        if (!m_open) return false;
        // Cleared before the box is shown, so a request is answered once.
        m_open = false;
        *answer = Run(m_request, nullptr);
        return true;
    }

private:
    DialogRequest m_request;
    bool m_open = false;
};

} // namespace

std::unique_ptr<IDialogBackEnd> Dialog_MakeSdl()
{
    return std::make_unique<SdlDialogs>();
}

DialogEnvironment Dialog_ProbeEnvironment(bool headless)
{
    DialogEnvironment e;
    e.headless = headless;
    e.display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    // A running video subsystem knows its driver; before that, the hint and then the environment
    // variable tell which was asked for.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver == nullptr) driver = std::getenv("SDL_VIDEODRIVER");
    e.windowless = IsWindowlessDriver(driver);
    e.zenityOnPath = OnPath("zenity");
    return e;
}
