#pragma once
// CSequence (a collected object of kind 8): a sequence's settings, its message and moment event
// stores, its top-level track list and the map of its overridden events.
//
// Invariants:
// - Both event stores exist from construction, of the message and moment key kinds.
// - The track list runs from m_firstTrack along m_next; a track added goes to the front.
// - Children (stores, tracks) are held by raw pointer, each stored through the write barrier;
//   Mark queues them.

#include <cstdint>
#include <map>
#include <string>

#include "lib/SequenceBase.h"

class CKeyframeStore;
class CSequenceBaseTrack;

// Loop modes.
enum SequenceLoopMode : int32_t {
    SEQUENCE_PLAY_ONCE = 0,
    SEQUENCE_LOOP = 1,
    SEQUENCE_PING_PONG = 2,
};

class CSequence final : public CSequenceBaseClass {
public:
    CSequence();

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    // Puts the track at the front of the top-level list.
    void AddTrack(CSequenceBaseTrack* track);

    int32_t m_index = 0;
    std::string m_name;
    bool m_hasName = false;
    int32_t m_loopMode = SEQUENCE_PLAY_ONCE;
    float m_playbackSpeed = 30.0f;
    // 0 frames per second, 1 frames per game frame.
    int32_t m_playbackSpeedType = 0;
    float m_length = 0.0f;
    float m_xorigin = 0.0f;
    float m_yorigin = 0.0f;
    float m_volume = 1.0f;
    bool m_fromGameData = false;
    CKeyframeStore* m_messageEvents = nullptr;
    CKeyframeStore* m_momentEvents = nullptr;
    CSequenceBaseTrack* m_firstTrack = nullptr;
    CSequenceBaseTrack* m_lastTrack = nullptr;
    // Entries the data named (mapped or not), and event id -> function index.
    int32_t m_eventFunctionCount = 0;
    std::map<int32_t, int32_t> m_eventFunctions;
};

// The members that hold a sequence's overridden events, by event id (0 to 6), then the
// broadcast-message one.
extern const char* const kSequenceEventMembers[8];
