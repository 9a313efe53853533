#pragma once
// Emitters (CEmitter), the one listener (CListener), the falloff models and what each kind of
// play sends to its source.
//
// An emitter's number is its slot; freed emitters stay in the table, inactive, for reuse. Its
// voice list borrows the voices (entries may be null). Every value stored here is finite:
// setters given NaN or an infinity leave the value as it was, since the mixer turns positions
// and falloff values into fixed-point steps. Game thread only.

#include <cstdint>

#include "core/cArray.h"

struct CNoise;
struct SoundPlayRequest;

class CEmitter {
public:
    // Position and velocity 0, falloff 100, 100000 and 1, gain and pitch 1, the default listener
    // mask, no voices; the active flag is left to the caller.
    void Reset();
    // The voice takes the first entry that is empty or holds an inactive voice, else one more.
    void AddVoice(CNoise* voice);
    void RemoveVoice(const CNoise* voice);

    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    bool active = false;
    float falloffReference = 100.0f;
    float falloffMax = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    cArray<CNoise*> voices;
};

struct CListener {
    float position[3] = {};
    float velocity[3] = {};
    float lookAt[3] = {0.0f, 0.0f, 1.0f};
    float up[3] = {0.0f, 1.0f, 0.0f};
    float gain = 1.0f;
};

cOwningArrayDelete<CEmitter>& Audio_Emitters();
// The emitter of a number in range whose slot holds a record (active or not); null otherwise.
CEmitter* Audio_GetEmitter(int32_t emitter);

int32_t Audio_CreateEmitter();
void Audio_FreeEmitter(int32_t emitter);
bool Audio_EmitterExists(int32_t emitter);
void Audio_EmitterPosition(int32_t emitter, double x, double y, double z);
void Audio_EmitterVelocity(int32_t emitter, double vx, double vy, double vz);
void Audio_EmitterFalloff(int32_t emitter, double reference, double max, double factor);
void Audio_EmitterSetListenerMask(int32_t emitter, uint32_t mask);
uint32_t Audio_EmitterGetListenerMask(int32_t emitter);
// Slots that hold a record; lastSlot is the last such slot (-1 for none), slotCount the table's
// length.
int32_t Audio_CountEmitters(int32_t* lastSlot, int32_t* slotCount);

// The listener while audio runs (made by Audio_Init), else null.
CListener* Audio_Listener();
void Audio_CreateListener();
void Audio_ListenerPosition(int32_t listener, double x, double y, double z);
void Audio_ListenerVelocity(int32_t listener, double x, double y, double z);
void Audio_ListenerOrientation(int32_t listener, double lookX, double lookY, double lookZ, double upX, double upY,
                               double upZ);
// A map of the listener's 12 values, or -1 for any listener but 0 or without a listener.
int32_t Audio_ListenerGetData(int32_t listener);
int32_t Audio_GetListenerInfo(int32_t listener);

void Audio_SetFalloffModel(int32_t model);
int32_t Audio_GetFalloffModel();
// The device distance model of the stored number, or -1 (with a console line) when it has none.
int32_t Audio_GetFalloffModelAL();

uint32_t Audio_DefaultListenerMask();
void Audio_SetDefaultListenerMask(uint32_t mask);

// The spatial settings of a new voice's source, by the request's kind.
void Voice_ApplySource(const CNoise* voice, const SoundPlayRequest& request);

// Tick step 4: the listener's position, velocity and orientation to the device layer.
void Audio_TickListener();
// Tick step 9: voices on emitters follow them; voices that ended leave the lists.
void Audio_TickEmitters();
// Every emitter list drops the voices (their records are about to go).
void Audio_EmittersForgetVoices();
// Emitters, listener, falloff model and default mask back to the start.
void Audio_FreeEmitters();
