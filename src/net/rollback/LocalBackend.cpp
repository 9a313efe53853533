/*
 * Posts each event to the listener from within the caller's own call, with no queue between.
 * StartGame only records the request; the next DoPoll posts the Running event, once. Where
 * preferences are used, they must be posted before StartGame is accepted, and are refused once the
 * game runs.
 */
#include "net/rollback/LocalBackend.h"

#include <cstring>

namespace rollback {

int32_t LocalBackend::DoPoll()
{
    if (m_running) return kErrorOk;
    if ((m_manualStart || m_playerPrefs) && !m_startRequested) return kErrorOk;
    RollbackEvent event{};
    event.code = RollbackEvent_Running;
    m_listener->OnEvent(event);
    m_running = true;
    return kErrorOk;
}

int32_t LocalBackend::StartGame()
{
    if (m_playerPrefs && !m_prefsSet) return kErrorInvalidRequest;
    m_startRequested = true;
    return kErrorOk;
}

int32_t LocalBackend::SendChat(const char* text, uint32_t destination)
{
    RollbackEvent event{};
    event.code = RollbackEvent_ChatMessage;
    event.u.chat.source = 0;
    event.u.chat.destination = destination;
    if (text != nullptr) std::strncpy(event.u.chat.text, text, kChatTextBytes - 1);
    m_listener->OnEvent(event);
    return kErrorOk;
}

int32_t LocalBackend::SetLocalPlayerPrefs(const uint8_t* bytes, uint32_t size)
{
    return PostPlayerPrefs(bytes, size, 0);
}

int32_t LocalBackend::PostPlayerPrefs(const uint8_t* bytes, uint32_t size, int32_t player)
{
    if (!m_playerPrefs || m_running) return kErrorInvalidRequest;
    if (size > kMaxPlayerPrefsBytes) return kErrorPrefsTooLong;
    RollbackEvent event{};
    event.code = RollbackEvent_PlayerPrefs;
    event.u.prefs.player = player;
    event.u.prefs.length = size;
    if (bytes != nullptr && size > 0) std::memcpy(event.u.prefs.data, bytes, size);
    m_listener->OnEvent(event);
    // Set for an empty record too, so a call with size 0 is enough to let StartGame through.
    m_prefsSet = true;
    return kErrorOk;
}

} // namespace rollback
