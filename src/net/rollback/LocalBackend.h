#pragma once
// LocalBackend: what the two back ends without peers share, the start of the game (at once, or
// on StartGame, after the preferences when the game uses them), chat and preferences, all of it
// posted straight to the listener.

#include "net/rollback/Backend.h"
#include "net/rollback/SessionListener.h"

namespace rollback {

class LocalBackend : public Backend {
public:
    int32_t DoPoll() override;
    int32_t StartGame() override;
    int32_t SendChat(const char* text, uint32_t destination) override;
    int32_t SetLocalPlayerPrefs(const uint8_t* bytes, uint32_t size) override;

    bool Running() const { return m_running; }

protected:
    LocalBackend(SessionListener* listener, bool manualStart, bool playerPrefs)
        : m_listener(listener), m_manualStart(manualStart), m_playerPrefs(playerPrefs)
    {}
    // Posts the preferences of player as SetLocalPlayerPrefs does for player 0.
    int32_t PostPlayerPrefs(const uint8_t* bytes, uint32_t size, int32_t player);

    SessionListener* m_listener; // borrowed
    bool m_running = false;

private:
    bool m_manualStart;
    bool m_playerPrefs;
    bool m_prefsSet = false;
    bool m_startRequested = false;
};

} // namespace rollback
