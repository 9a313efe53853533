#pragma once
// Rollback::TWSessionListener: the runner's side of the session listener, one static object. It
// saves and restores the room's managed instances as the state blocks, logs and compares states,
// runs one simulated frame for the back end, and turns each session event into the "other"
// event 78 (77 for the start of the game) with rollback_event_id and rollback_event_param.
//
// Every call runs on the main thread inside a call the game side made into the back end; scripts
// run inside OnEvent and AdvanceFrame and may re-enter the built-ins.

#include <cstdint>
#include <vector>

#include "net/rollback/SessionListener.h"

namespace Rollback {

class TWSessionListener final : public rollback::SessionListener {
public:
    bool SaveGameState(uint8_t** buffer, int32_t* length, void** idList, int32_t* idListLength) override;
    bool LoadGameState(const uint8_t* buffer, int32_t length, const void* idList, int32_t idListLength) override;
    bool LogGameState(const char* fileName, const uint8_t* buffer, int32_t length) override;
    bool CompareStates(const uint8_t* first, int32_t firstLength, const uint8_t* second,
                       int32_t secondLength) override;
    void FreeBuffer(void* block) override;
    bool AdvanceFrame() override;
    bool OnEvent(const rollback::RollbackEvent& event) override;
    bool OnAllPlayersReady() override;
};

} // namespace Rollback

Rollback::TWSessionListener* Rollback_Listener();

// The readable summary of a state buffer on the debug console: frame, size, the instances with
// their object and place, the input block and the random state.
void Rollback_LogStateSummary(const uint8_t* buffer, int32_t length);

// Shown each state the listener saves, with the frame it is the state of: test programs write a
// frame's state out to compare machines. The last one shown for a frame is the state the frame
// has once its inputs are confirmed. None by default.
using RollbackSavedStateHook = void (*)(int64_t frame, const std::vector<uint8_t>& state,
                                        const std::vector<uint8_t>& ids);
void Rollback_SetSavedStateHook(RollbackSavedStateHook hook);
