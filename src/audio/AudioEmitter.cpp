/*
 * Keeps the emitters and the single listener that place sounds in space, and passes their settings
 * on to the device's sources. Positions and velocities are just stored by their setters;
 * Audio_TickListener and Audio_TickEmitters send them on later. Falloff and listener masks go to
 * the sounding voices at once, because the tick doesn't resend them. A new play gets its starting
 * values through Voice_ApplySource. An emitter points to its voices without owning them, and the
 * tick drops those that have finished.
 */
#include "audio/AudioEmitter.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "audio/AudioMain.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/PTOpenAL.h"
#include "core/Console.h"
#include "lib/DsMap.h"

namespace {

// Emitter slots are added in blocks of this many once every slot is active.
constexpr uint64_t kEmitterGrowth = 8;
constexpr float kPlainMaxDistance = 100000.0f;

// The device distance model of each script falloff model number.
constexpr ALenum kFalloffModels[] = {
    AL_NONE,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
    AL_INVERSE_DISTANCE_FADED,
    AL_EXPONENT_DISTANCE_FADED,
};
// Valid model numbers run from 0 to one below this, as they index the table directly; model 4, for
// example, is AL_LINEAR_DISTANCE_CLAMPED.
constexpr int32_t kFalloffModelCount = int32_t(sizeof kFalloffModels / sizeof kFalloffModels[0]);

// The index of a slot is the emitter number that scripts hold, so records must not move between
// slots. A freed emitter keeps its record, marked inactive, until the slot is used again.
cOwningArrayDelete<CEmitter> s_emitters;
std::unique_ptr<CListener> s_listener;
// Holds the number as the script gave it, which may lie outside the table; code that indexes with
// it checks the range first.
int32_t s_falloffModel = 0;
uint32_t s_defaultListenerMask = 1;

// Tests each value after narrowing to float, the form in which it is stored. 1e300 is finite as a
// double but becomes infinite as a float, so it is refused.
bool AllFinite(std::initializer_list<double> values)
{
    for (double value : values)
        if (!std::isfinite(float(value))) return false;
    return true;
}

void Store(float (&target)[3], double x, double y, double z)
{
    target[0] = float(x);
    target[1] = float(y);
    target[2] = float(z);
}

// An active voice whose sound resolves and which is an Ogg voice or whose source is playing or
// paused: a voice still heard, which follows its emitter.
bool StillSounding(const CNoise* voice)
{
    if (!voice->active || Audio_GetSound(voice->sound) == nullptr) return false;
    if (voice->oggVoice) return true;
    ALint state = AL_INITIAL;
    alGetSourcei(Voice_Source(voice), AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// alGetError also clears the error it returns, so a failure is reported once and doesn't turn up
// again at the next check.
void ReportEmitterError()
{
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        g_DebugConsole->Output("Error updating audio emitter %d\n", error);
}

// A play's own values may be anything a script passed: one that is not finite is not sent, and
// the source keeps what it had.
void SendFinite(ALuint source, ALenum param, float value)
{
    if (std::isfinite(value)) alSourcef(source, param, value);
}

// One bad component holds back the whole vector, so the source never gets a mix of old and new
// coordinates.
void SendFinite3(ALuint source, ALenum param, const float (&value)[3])
{
    if (std::isfinite(value[0]) && std::isfinite(value[1]) && std::isfinite(value[2]))
        alSource3f(source, param, value[0], value[1], value[2]);
}

// The settings shared by plays at a position and on an emitter.
void ApplyPositional(ALuint source, float maxDistance, const float (&position)[3], const float (&velocity)[3],
                     float reference, float factor)
{
    SendFinite(source, AL_MAX_DISTANCE, maxDistance);
    // A plain play sets this to 1, so it has to be cleared before the position can count as a
    // place in the world.
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    SendFinite3(source, AL_POSITION, position);
    SendFinite3(source, AL_VELOCITY, velocity);
    SendFinite(source, AL_REFERENCE_DISTANCE, reference);
    SendFinite(source, AL_ROLLOFF_FACTOR, factor);
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetFalloffModelAL());
}

} // namespace

// Puts a record back to its defaults before a slot is handed out again. The default listener mask
// is copied here, so changing it later doesn't affect emitters that exist already. Emptying the
// voice list keeps the new emitter from steering voices of the slot's former one. The active flag
// is left to the caller.
void CEmitter::Reset()
{
    x = y = z = 0.0f;
    vx = vy = vz = 0.0f;
    falloffReference = 100.0f;
    falloffMax = 100000.0f;
    falloffFactor = 1.0f;
    gain = 1.0f;
    pitch = 1.0f;
    listenerMask = s_defaultListenerMask;
    cArray_Resize(voices, 0);
}

// Takes over the first entry that is null or whose voice is no longer active, and grows the list
// by one only when there is none. The list therefore stays about as long as the largest number of
// voices the emitter has had at once.
void CEmitter::AddVoice(CNoise* voice)
{
    for (uint64_t i = 0; i < voices.m_length; ++i) {
        CNoise*& entry = voices.m_pArray[i];
        if (entry == nullptr || !entry->active) {
            entry = voice;
            return;
        }
    }
    cArray_Resize(voices, voices.m_length + 1);
    voices.m_pArray[voices.m_length - 1] = voice;
}

// Clears matching entries without shortening the list, so the other entries keep their indexes.
// Code that walks the list has to expect null entries.
void CEmitter::RemoveVoice(const CNoise* voice)
{
    for (uint64_t i = 0; i < voices.m_length; ++i)
        if (voices.m_pArray[i] == voice) voices.m_pArray[i] = nullptr;
}

cOwningArrayDelete<CEmitter>& Audio_Emitters()
{
    return s_emitters;
}

// Gives null for a negative number, one past the end or a slot never filled. The record of a freed
// emitter is still returned; Audio_EmitterExists is the one that also looks at the active flag.
CEmitter* Audio_GetEmitter(int32_t emitter)
{
    return emitter >= 0 && uint64_t(emitter) < s_emitters.m_length ? s_emitters.m_pArray[emitter] : nullptr;
}

// Hands out the lowest slot that isn't active, so numbers are reused: with 0, 1 and 2 active,
// freeing 1 makes the next call return 1. Returns -1 when audio is not enabled.
int32_t Audio_CreateEmitter()
{
    if (!Audio_IsEnabled()) return -1;
    uint64_t slot = 0;
    for (; slot < s_emitters.m_length; ++slot) {
        if (s_emitters.m_pArray[slot] == nullptr) s_emitters.m_pArray[slot] = new CEmitter();
        if (!s_emitters.m_pArray[slot]->active) break;
    }
    // Reached when every slot is active: with 8 of 8 in use the table grows to 16 and the new
    // emitter is number 8. Only that slot gets its record here; the loop above fills the others
    // when it comes to them.
    if (slot == s_emitters.m_length) {
        cArray_Resize(s_emitters, s_emitters.m_length + kEmitterGrowth);
        s_emitters.m_pArray[slot] = new CEmitter();
    }
    CEmitter* emitter = s_emitters.m_pArray[slot];
    emitter->Reset();
    emitter->active = true;
    return int32_t(slot);
}

void Audio_FreeEmitter(int32_t emitter)
{
    if (!Audio_IsEnabled()) return;
    CEmitter* record = Audio_GetEmitter(emitter);
    if (record == nullptr) return;
    for (uint64_t i = 0; i < record->voices.m_length; ++i) {
        const CNoise* voice = record->voices.m_pArray[i];
        // A voice that is already fading to a stop is left to finish, and one without a source has
        // nothing to stop.
        if (voice != nullptr && voice->active && !voice->SoftStopping() && voice->sourceIndex >= 0)
            Audio_StopSound(voice->voiceId);
    }
    // The record stays allocated. Being inactive, it is skipped by Audio_TickEmitters and can be
    // picked by Audio_CreateEmitter.
    record->active = false;
}

bool Audio_EmitterExists(int32_t emitter)
{
    if (Audio_NoAudio()) return false;
    const CEmitter* record = Audio_GetEmitter(emitter);
    return record != nullptr && record->active;
}

void Audio_EmitterPosition(int32_t emitter, double x, double y, double z)
{
    CEmitter* record = Audio_IsEnabled() ? Audio_GetEmitter(emitter) : nullptr;
    // One value that isn't finite rejects the whole call, so the emitter keeps its old position.
    // An accepted one is heard from the next emitter tick on.
    if (record == nullptr || !AllFinite({x, y, z})) return;
    record->x = float(x);
    record->y = float(y);
    record->z = float(z);
}

void Audio_EmitterVelocity(int32_t emitter, double vx, double vy, double vz)
{
    CEmitter* record = Audio_IsEnabled() ? Audio_GetEmitter(emitter) : nullptr;
    if (record == nullptr || !AllFinite({vx, vy, vz})) return;
    record->vx = float(vx);
    record->vy = float(vy);
    record->vz = float(vz);
}

void Audio_EmitterFalloff(int32_t emitter, double reference, double max, double factor)
{
    CEmitter* record = Audio_IsEnabled() ? Audio_GetEmitter(emitter) : nullptr;
    if (record == nullptr || !AllFinite({reference, max, factor})) return;
    record->falloffReference = float(reference);
    record->falloffMax = float(max);
    record->falloffFactor = float(factor);
    // Voices already sounding get the new falloff here, since the tick sends just position and
    // velocity.
    for (uint64_t i = 0; i < record->voices.m_length; ++i) {
        const CNoise* voice = record->voices.m_pArray[i];
        if (voice == nullptr || !StillSounding(voice)) continue;
        const ALuint source = Voice_Source(voice);
        alSourcef(source, AL_MAX_DISTANCE, record->falloffMax);
        alSourcef(source, AL_REFERENCE_DISTANCE, record->falloffReference);
        alSourcef(source, AL_ROLLOFF_FACTOR, record->falloffFactor);
        ReportEmitterError();
    }
}

void Audio_EmitterSetListenerMask(int32_t emitter, uint32_t mask)
{
    CEmitter* record = Audio_IsEnabled() ? Audio_GetEmitter(emitter) : nullptr;
    if (record == nullptr) return;
    // The record's mask serves later reads, while the loop brings the voices already playing into
    // line. Both the voice's copy and the source are set so that the two agree.
    record->listenerMask = mask;
    for (uint64_t i = 0; i < record->voices.m_length; ++i) {
        CNoise* voice = record->voices.m_pArray[i];
        if (voice == nullptr || !voice->active || voice->SoftStopping() || voice->sourceIndex < 0) continue;
        voice->listenerMask = mask;
        alSourceListenerMask(Voice_Source(voice), mask);
    }
}

uint32_t Audio_EmitterGetListenerMask(int32_t emitter)
{
    const CEmitter* record = Audio_IsEnabled() ? Audio_GetEmitter(emitter) : nullptr;
    // Without audio or a record the answer is 1, which is also the starting default mask.
    return record != nullptr ? record->listenerMask : 1u;
}

// Counts the records that exist, freed ones included. After three emitters are created and one is
// freed, the count is 3, the last slot 2 and the slot count 8. With no records the last slot is
// -1.
int32_t Audio_CountEmitters(int32_t* lastSlot, int32_t* slotCount)
{
    int32_t count = 0;
    *lastSlot = -1;
    for (uint64_t i = 0; i < s_emitters.m_length; ++i) {
        if (s_emitters.m_pArray[i] == nullptr) continue;
        ++count;
        *lastSlot = int32_t(i);
    }
    *slotCount = int32_t(s_emitters.m_length);
    return count;
}

CListener* Audio_Listener()
{
    return s_listener.get();
}

void Audio_CreateListener()
{
    // A second call keeps the existing listener and its settings.
    if (!s_listener) s_listener = std::make_unique<CListener>();
}

// There is one listener, number 0; any other number is ignored, as is a call before the listener
// exists. The new position reaches the device in Audio_TickListener.
void Audio_ListenerPosition(int32_t listener, double x, double y, double z)
{
    if (listener == 0 && s_listener && AllFinite({x, y, z})) Store(s_listener->position, x, y, z);
}

void Audio_ListenerVelocity(int32_t listener, double x, double y, double z)
{
    if (listener == 0 && s_listener && AllFinite({x, y, z})) Store(s_listener->velocity, x, y, z);
}

void Audio_ListenerOrientation(int32_t listener, double lookX, double lookY, double lookZ, double upX, double upY,
                               double upZ)
{
    // Both vectors are checked before either is stored, so the look and up directions change
    // together or not at all.
    if (listener != 0 || !s_listener || !AllFinite({lookX, lookY, lookZ, upX, upY, upZ})) return;
    Store(s_listener->lookAt, lookX, lookY, lookZ);
    Store(s_listener->up, upX, upY, upZ);
}

int32_t Audio_ListenerGetData(int32_t listener)
{
    if (listener != 0 || !s_listener) return -1;
    const CListener& l = *s_listener;
    // The arguments after the count are triples of key, number and string, with null where the
    // number is the value. The count must match the triples: four vectors of three components make
    // 12.
    return CreateDsMap(12, "x", double(l.position[0]), nullptr, "y", double(l.position[1]), nullptr, "z",
                       double(l.position[2]), nullptr, "vx", double(l.velocity[0]), nullptr, "vy",
                       double(l.velocity[1]), nullptr, "vz", double(l.velocity[2]), nullptr, "lookat_x",
                       double(l.lookAt[0]), nullptr, "lookat_y", double(l.lookAt[1]), nullptr, "lookat_z",
                       double(l.lookAt[2]), nullptr, "up_x", double(l.up[0]), nullptr, "up_y", double(l.up[1]), nullptr,
                       "up_z", double(l.up[2]), nullptr);
}

int32_t Audio_GetListenerInfo(int32_t listener)
{
    if (listener != 0) return -1;
    // The same triples as above; the name carries a string, so its number is just a filler.
    return CreateDsMap(3, "name", 0.0, "default", "mask", 1.0, nullptr, "index", 0.0, nullptr);
}

void Audio_SetFalloffModel(int32_t model)
{
    if (Audio_NoAudio()) return;
    // Stored before the range check, so Audio_GetFalloffModel returns what the script set even
    // when the device keeps its former model.
    s_falloffModel = model;
    if (model >= 0 && model < kFalloffModelCount)
        alDistanceModel(kFalloffModels[model]);
    else
        g_DebugConsole->Output("Attempting to set audio falloff to unknown model\n");
}

int32_t Audio_GetFalloffModel()
{
    return s_falloffModel;
}

// Translates the stored number at each call, so a play that starts later uses the model in force
// at that moment. An unknown number is logged and gives -1.
int32_t Audio_GetFalloffModelAL()
{
    if (s_falloffModel >= 0 && s_falloffModel < kFalloffModelCount) return kFalloffModels[s_falloffModel];
    g_DebugConsole->Output("Audio falloff is an unknown model\n");
    return -1;
}

uint32_t Audio_DefaultListenerMask()
{
    return s_defaultListenerMask;
}

void Audio_SetDefaultListenerMask(uint32_t mask)
{
    s_defaultListenerMask = mask;
}

// Sets up the voice's source for one of three kinds of play. The source may still carry values
// from an earlier sound, so each kind writes its position, velocity and relative flag anew.
void Voice_ApplySource(const CNoise* voice, const SoundPlayRequest& request)
{
    static constexpr float kZero[3] = {0.0f, 0.0f, 0.0f};
    const ALuint source = Voice_Source(voice);
    switch (request.kind) {
    case PlayKind::Plain:
        alSourcef(source, AL_MAX_DISTANCE, kPlainMaxDistance);
        // Relative to the listener and at distance zero, the sound stays with the listener
        // wherever it moves, so it is neither panned nor weakened by distance.
        alSourcei(source, AL_SOURCE_RELATIVE, 1);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        return;
    case PlayKind::AtPosition: {
        const float position[3] = {request.x, request.y, request.z};
        // A play at a fixed point has no motion of its own; the zero velocity replaces whatever
        // the source had.
        return ApplyPositional(source, request.falloffMax, position, kZero, request.falloffReference,
                               request.falloffFactor);
    }
    case PlayKind::OnEmitter: {
        // The record is used without a null check, so a request of this kind must carry one.
        const CEmitter& emitter = *request.emitterRecord;
        const float position[3] = {emitter.x, emitter.y, emitter.z};
        const float velocity[3] = {emitter.vx, emitter.vy, emitter.vz};
        return ApplyPositional(source, emitter.falloffMax, position, velocity, emitter.falloffReference,
                               emitter.falloffFactor);
    }
    }
}

void Audio_TickListener()
{
    // Without a current context there is no listener to set, so the stored values simply wait for
    // a later tick.
    if (!s_listener || alcGetCurrentContext() == nullptr) return;
    const CListener& l = *s_listener;
    alListener3f(AL_POSITION, l.position[0], l.position[1], l.position[2]);
    // Checked after each call, so that the message names the setting that failed.
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        g_DebugConsole->Output("Error setting listener position %d\n", error);
    alListener3f(AL_VELOCITY, l.velocity[0], l.velocity[1], l.velocity[2]);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        g_DebugConsole->Output("Error setting listener velocity %d\n", error);
    // The device expects one array of six floats, the look direction first and the up direction
    // after it.
    const float orientation[6] = {l.lookAt[0], l.lookAt[1], l.lookAt[2], l.up[0], l.up[1], l.up[2]};
    alListenerfv(AL_ORIENTATION, orientation);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        g_DebugConsole->Output("Error setting listener orientation %d\n", error);
}

// Moves the sounding voices of active emitters to their emitter and retires the rest. Apart from
// Ogg voices, a voice counts as sounding only if its source is playing or paused, so one that
// hasn't been started by the time of this tick is retired too.
void Audio_TickEmitters()
{
    for (uint64_t e = 0; e < s_emitters.m_length; ++e) {
        CEmitter* emitter = s_emitters.m_pArray[e];
        if (emitter == nullptr || !emitter->active) continue;
        for (uint64_t i = 0; i < emitter->voices.m_length; ++i) {
            CNoise*& entry = emitter->voices.m_pArray[i];
            if (entry == nullptr) continue;
            if (StillSounding(entry)) {
                const ALuint source = Voice_Source(entry);
                alSource3f(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
                alSource3f(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
                ReportEmitterError();
                continue;
            }
            // Its source keeps the buffer until the voice is reused.
            entry->active = false;
            // Clears the stop state along with the active flag, so no pending stop is left on a
            // voice that has ended.
            entry->stopState = 0;
            entry->stopRequested = false;
            entry->emitter = nullptr;
            // The entry is a reference into the list, so this frees the place for AddVoice. It has
            // to come last, because the lines above still reach the voice through it.
            entry = nullptr;
        }
    }
}

// Empties the voice lists of all emitters, freed ones included, without touching the voices.
// Emitters hold plain pointers, so this must run before the voices themselves are destroyed.
void Audio_EmittersForgetVoices()
{
    for (uint64_t e = 0; e < s_emitters.m_length; ++e)
        if (CEmitter* emitter = s_emitters.m_pArray[e]) cArray_Resize(emitter->voices, 0);
}

// Returns all the state kept here to its starting values. Record pointers obtained earlier must
// not be used afterwards, and the listener calls do nothing until Audio_CreateListener runs again.
void Audio_FreeEmitters()
{
    cArray_Resize(s_emitters, 0);
    s_listener.reset();
    s_falloffModel = 0;
    s_defaultListenerMask = 1;
}
