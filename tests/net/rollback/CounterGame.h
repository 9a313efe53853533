#pragma once
// A small deterministic game for the rollback core's tests: a frame number, a hash of every
// input it was given and a few counters, saved and loaded as plain bytes. Its one switch makes a
// step read a counter that lives outside the state, the kind of fault a sync test must catch.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net/rollback/SessionListener.h"

struct CounterState {
    int32_t frame = 0;
    uint32_t hash = 2166136261u;
    int32_t counters[4] = {};
};

class CounterGame : public rollback::SessionListener {
public:
    CounterState state;
    // Read by a step when readsOutside is on; never saved or loaded.
    int32_t outside = 0;
    bool readsOutside = false;
    // Run by AdvanceFrame: the back end's own part of a frame (input, step, advance).
    std::function<void()> frameHook;

    int saves = 0, loads = 0, frees = 0, advances = 0;
    std::vector<int32_t> loadedFrames;
    std::vector<std::string> logged; // file names handed to LogGameState
    int compares = 0;
    std::vector<rollback::RollbackEvent> events;

    // One step of the game on the inputs of all players.
    void Step(const uint8_t* inputs, int32_t size)
    {
        for (int32_t i = 0; i < size; ++i) {
            state.hash = (state.hash ^ inputs[i]) * 16777619u;
            state.counters[i % 4] += inputs[i];
        }
        if (readsOutside) state.counters[3] += ++outside;
        ++state.frame;
    }

    bool SaveGameState(uint8_t** buffer, int32_t* length, void** idList, int32_t* idListLength) override
    {
        ++saves;
        *buffer = static_cast<uint8_t*>(std::malloc(sizeof state));
        std::memcpy(*buffer, &state, sizeof state);
        *length = int32_t(sizeof state);
        *idList = std::malloc(4);
        std::memset(*idList, 0, 4);
        *idListLength = 1;
        return true;
    }
    bool LoadGameState(const uint8_t* buffer, int32_t length, const void*, int32_t) override
    {
        ++loads;
        if (length == int32_t(sizeof state)) std::memcpy(&state, buffer, sizeof state);
        loadedFrames.push_back(state.frame);
        return true;
    }
    bool LogGameState(const char* fileName, const uint8_t*, int32_t) override
    {
        logged.push_back(fileName);
        return true;
    }
    bool CompareStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override
    {
        ++compares;
        return true;
    }
    void FreeBuffer(void* block) override
    {
        ++frees;
        std::free(block);
    }
    bool AdvanceFrame() override
    {
        ++advances;
        if (frameHook) frameHook();
        return true;
    }
    bool OnEvent(const rollback::RollbackEvent& event) override
    {
        events.push_back(event);
        return true;
    }
    bool OnAllPlayersReady() override { return true; }
};
