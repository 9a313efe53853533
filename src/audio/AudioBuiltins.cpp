/*
 * Connects script function names to the audio system. A call arrives through its row in
 * kAudioFunctions, usually by way of Guarded; the wrapper converts the arguments, calls one
 * operation and stores the answer, mostly as a real. The three plays instead gather their
 * arguments into a SoundPlayRequest and hand that to Audio_PlaySound. Voices and emitters are
 * looked up afresh by index on each call, and the state written directly here is the debug overlay
 * flags and a voice's listener mask.
 */
#include "audio/AudioBuiltins.h"

// Each built-in is a thin wrapper over the operation of the audio system that it names. With
// the no-audio switch set every built-in returns at once, leaving its result as it arrived,
// except the four whose rows are not wrapped in Guarded: MCI_command,
// audio_system_is_available, audio_sound_is_playable and audio_stop_recording.

#include <cstdint>

#include "audio/AudioBufferSound.h"
#include "audio/AudioEmitter.h"
#include "audio/AudioGain.h"
#include "audio/AudioGroup.h"
#include "audio/AudioMain.h"
#include "audio/AudioRecording.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "runner/data/CommandLine.h"

namespace {

// The debug-overlay bit that draws the Ogg player's sync-group status.
constexpr uint32_t kDebugOverlaySyncGroup = 32;

// The wrapped function is a template argument, so each row gets a plain function pointer of its
// own and the table needs no extra column for the guard.
template <BuiltinFunction F>
TWL_BUILTIN(Guarded)
{
    if (Audio_NoAudio()) return;
    F(result, self, other, argc, args);
}

// Ids, counts and masks pass through double, which holds every 32-bit integer exactly.
void SetReal(RValue* result, double value)
{
    RValue_MakeReal(result, value);
}

// Scripts receive the real 1 or 0 here, not a bool value.
void SetFlag(RValue* result, bool value)
{
    RValue_MakeReal(result, value ? 1.0 : 0.0);
}

// --- Plays ---

// The optional play arguments (gain, offset, pitch, mask) are read only when the call passes
// one to four of them; a call with more keeps every default.
// Each read tests argc itself rather than a count taken from it, so that the reference's scan of
// the built-ins (tools/builtinref) sees that none passes what the call gave.
void ReadOptionalPlayArguments(SoundPlayRequest* request, int argc, RValue* args, int required, bool skipUndefined)
{
    // With required 3, calls of 4 to 7 arguments are read. An eighth argument makes the function
    // return before gain, so none of the optional values is taken.
    if (argc <= required || argc > required + 4) return;
    request->gain = float(PTGetReal(args, required));
    // With skipUndefined a script can pass over a value to reach a later one: gain 1, offset
    // undefined, pitch 2 leaves the offset at its default.
    if (argc > required + 1 && !(skipUndefined && args[required + 1].Kind() == VALUE_UNDEFINED))
        request->offset = float(PTGetReal(args, required + 1));
    if (argc > required + 2 && !(skipUndefined && args[required + 2].Kind() == VALUE_UNDEFINED))
        request->pitch = float(PTGetReal(args, required + 2));
    // Has no undefined test of its own. With required 3 the mask is args[6], the seventh argument.
    if (argc > required + 3) request->listenerMask = PTGetUint32(args, required + 3);
}

// The play rows give -1 as their argument count, so the count is tested here, before any argument
// is read. On false the caller returns without touching result.
bool HasArguments(const char* name, int argc, int required)
{
    if (argc >= required) return true;
    PTError("%s requires at least %d arguments", name, required);
    return false;
}

// Sets the index and the record together so that the two agree. The lookup may find nothing; the
// request is passed on to Audio_PlaySound all the same.
void SetSound(SoundPlayRequest* request, int32_t sound)
{
    request->sound = sound;
    request->soundRecord = Audio_GetSound(sound);
}

// The arguments are sound, priority, loop. Audio_PlaySoundOn takes loop before priority, so the
// two argument lists can't be swapped for each other.
TWL_BUILTIN(F_AudioPlaySound)
{
    if (!HasArguments("audio_play_sound", argc, 3)) return;
    SoundPlayRequest request;
    SetSound(&request, PTGetInt32(args, 0));
    request.priority = float(PTGetReal(args, 1));
    request.loop = PTGetBool(args, 2);
    ReadOptionalPlayArguments(&request, argc, args, 3, true);
    SetReal(result, Audio_PlaySound(request));
}

// The emitter comes first, then sound, loop and priority; the optional arguments start at args[4].
TWL_BUILTIN(F_AudioPlaySoundOn)
{
    if (!HasArguments("audio_play_sound_on", argc, 4)) return;
    SoundPlayRequest request;
    request.kind = PlayKind::OnEmitter;
    request.emitter = PTGetInt32(args, 0);
    request.emitterRecord = Audio_GetEmitter(request.emitter);
    // Has to come before the optional arguments are read, so that a mask passed by the script
    // replaces the emitter's.
    if (request.emitterRecord != nullptr) request.listenerMask = request.emitterRecord->listenerMask;
    SetSound(&request, PTGetInt32(args, 1));
    request.loop = PTGetBool(args, 2);
    request.priority = float(PTGetReal(args, 3));
    ReadOptionalPlayArguments(&request, argc, args, 4, false);
    SetReal(result, Audio_PlaySound(request));
}

// Nine arguments are required: sound, three coordinates, three falloff values, loop and priority.
// The optional ones are therefore args[9] to args[12], and a call with 14 arguments uses none of
// them.
TWL_BUILTIN(F_AudioPlaySoundAt)
{
    if (!HasArguments("audio_play_sound_at", argc, 9)) return;
    SoundPlayRequest request;
    request.kind = PlayKind::AtPosition;
    SetSound(&request, PTGetInt32(args, 0));
    request.x = float(PTGetReal(args, 1));
    request.y = float(PTGetReal(args, 2));
    request.z = float(PTGetReal(args, 3));
    request.falloffReference = float(PTGetReal(args, 4));
    request.falloffMax = float(PTGetReal(args, 5));
    request.falloffFactor = float(PTGetReal(args, 6));
    request.loop = PTGetBool(args, 7);
    request.priority = float(PTGetReal(args, 8));
    ReadOptionalPlayArguments(&request, argc, args, 9, false);
    SetReal(result, Audio_PlaySound(request));
}

// --- The system, playback control and queries ---

TWL_BUILTIN(F_MCICommand)
{
    // There is no Windows multimedia interface to send the command to: the reply is empty.
    RValue_MakeString(result, "");
}

// Reports whether the audio system is enabled at this moment, unlike audio_system_is_available,
// whose answer is constant.
TWL_BUILTIN(F_AudioSystem)
{
    SetFlag(result, Audio_IsEnabled());
}

// Answers a bool value, where the other yes-or-no built-ins here answer a real.
TWL_BUILTIN(F_AudioSystemIsAvailable)
{
    RValue_MakeBool(result, true);
}

// Like the other wrappers that only give a command, this leaves result as it arrived.
TWL_BUILTIN(F_AudioFalloffSetModel)
{
    Audio_SetFalloffModel(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_AudioStopSound)
{
    Audio_StopSound(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_AudioPauseSound)
{
    Audio_PauseSound(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_AudioResumeSound)
{
    Audio_ResumeSound(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_AudioPauseAll)
{
    Audio_PauseAll();
}

TWL_BUILTIN(F_AudioResumeAll)
{
    Audio_ResumeAll();
}

TWL_BUILTIN(F_AudioStopAll)
{
    Audio_StopAll(false);
}

TWL_BUILTIN(F_AudioIsPlaying)
{
    SetFlag(result, Audio_IsPlaying(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioIsPaused)
{
    SetFlag(result, Audio_IsPaused(PTGetInt32(args, 0)));
}

// Serves two rows, audio_exists with the guard and audio_sound_is_playable without it, so a change
// here alters both, and it must also work with the no-audio switch set.
TWL_BUILTIN(F_AudioExists)
{
    SetFlag(result, Audio_SoundExists(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioGetType)
{
    SetReal(result, Audio_GetSoundType(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioChannelNum)
{
    Audio_SetChannelCount(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_AudioSoundLength)
{
    SetReal(result, Audio_SoundLength(PTGetInt32(args, 0)));
}

// Accepts a sound index or a voice id. Numbers below AUDIO_VOICE_BASE name a sound directly;
// others are looked up as a voice, and the name is that of the sound it plays.
TWL_BUILTIN(F_AudioGetName)
{
    const int32_t index = PTGetInt32(args, 0);
    const char* name = nullptr;
    if (Audio_IsEnabled()) {
        if (index < AUDIO_VOICE_BASE) {
            name = Audio_GetSoundName(index);
        } else if (const CNoise* voice = Audio_FindVoice(index)) {
            name = Audio_GetSoundName(voice->sound);
        }
    }
    // A disabled system, an unknown index and a voice that can't be found all leave name null and
    // give the same text.
    RValue_MakeString(result, name != nullptr ? name : "<undefined>");
}

TWL_BUILTIN(F_AudioSoundSetTrackPosition)
{
    Audio_SetTrackPosition(PTGetInt32(args, 0), PTGetFloat(args, 1));
}

TWL_BUILTIN(F_AudioSoundGetTrackPosition)
{
    SetReal(result, Audio_GetTrackPos(PTGetInt32(args, 0)));
}

// The threshold is 1, so 0.5 turns the overlay off just as 0 does.
TWL_BUILTIN(F_AudioDebug)
{
    // Replaces the other overlay bits, as the overlay shows one audio panel at a time.
    g_Switches.debugOverlayFlags = PTGetReal(args, 0) >= 1.0 ? DEBUG_OVERLAY_AUDIO : 0u;
}

// --- The deprecated music built-ins ---

template <const char* Message>
TWL_BUILTIN(F_DeprecatedMusic)
{
    // Printed through "%s" so that a percent sign in a message would not be read as a format.
    g_DebugConsole->Output("%s", Message);
}

// The messages are named arrays because a string literal can't be a template argument. Each one
// gives F_DeprecatedMusic a separate instance for its row.
constexpr char kPlayMusic[] = "audio_play_music :: deprecated function\n";
constexpr char kStopMusic[] = "audio_stop_music :: deprecated function\n";
constexpr char kPauseMusic[] = "audio_pause_music :: deprecated function\n";
constexpr char kResumeMusic[] = "audio_resume_music :: deprecated function\n";
constexpr char kMusicGain[] = "audio_music_gain :: deprecated function\n";

// Stands apart from the other deprecated functions because a script reads its answer, so it sets 0
// for not playing.
TWL_BUILTIN(F_AudioMusicIsPlaying)
{
    g_DebugConsole->Output("audio_music_is_playing :: deprecated function\n");
    SetReal(result, 0.0);
}

// --- Gains and pitch ---

TWL_BUILTIN(F_AudioMasterGain)
{
    // The same operation as audio_set_master_gain with 0 as its first argument.
    Audio_SetMasterGain(0, PTGetReal(args, 0));
}

TWL_BUILTIN(F_AudioSetMasterGain)
{
    Audio_SetMasterGain(PTGetInt32(args, 0), PTGetReal(args, 1));
}

TWL_BUILTIN(F_AudioGetMasterGain)
{
    SetReal(result, Audio_GetMasterGain(PTGetInt32(args, 0)));
}

// The gain is read as a float and the last argument as an integer.
TWL_BUILTIN(F_AudioSoundGain)
{
    Audio_SoundGain(PTGetInt32(args, 0), PTGetFloat(args, 1), PTGetInt32(args, 2));
}

TWL_BUILTIN(F_AudioSoundPitch)
{
    Audio_SoundPitch(PTGetInt32(args, 0), PTGetFloat(args, 1));
}

TWL_BUILTIN(F_AudioSoundGetGain)
{
    SetReal(result, Audio_SoundGetGain(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioSoundGetPitch)
{
    SetReal(result, Audio_SoundGetPitch(PTGetInt32(args, 0)));
}

// --- Emitters ---

TWL_BUILTIN(F_AudioEmitterCreate)
{
    // The number answered is the index that the other emitter built-ins take as their first
    // argument.
    SetReal(result, Audio_CreateEmitter());
}

TWL_BUILTIN(F_AudioEmitterFree)
{
    Audio_FreeEmitter(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_AudioEmitterExists)
{
    SetFlag(result, Audio_EmitterExists(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioEmitterPosition)
{
    // Coordinates are read as doubles, while the getters below read the emitter's fields, which
    // are floats; a value such as 0.1 may come back slightly changed.
    Audio_EmitterPosition(PTGetInt32(args, 0), PTGetReal(args, 1), PTGetReal(args, 2), PTGetReal(args, 3));
}

TWL_BUILTIN(F_AudioEmitterVelocity)
{
    Audio_EmitterVelocity(PTGetInt32(args, 0), PTGetReal(args, 1), PTGetReal(args, 2), PTGetReal(args, 3));
}

TWL_BUILTIN(F_AudioEmitterGain)
{
    Audio_EmitterGain(PTGetInt32(args, 0), PTGetReal(args, 1));
}

TWL_BUILTIN(F_AudioEmitterPitch)
{
    Audio_EmitterPitch(PTGetInt32(args, 0), PTGetReal(args, 1));
}

TWL_BUILTIN(F_AudioEmitterFalloff)
{
    Audio_EmitterFalloff(PTGetInt32(args, 0), PTGetReal(args, 1), PTGetReal(args, 2), PTGetReal(args, 3));
}

TWL_BUILTIN(F_AudioEmitterGetGain)
{
    SetReal(result, Audio_EmitterGetGain(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioEmitterGetPitch)
{
    SetReal(result, Audio_EmitterGetPitch(PTGetInt32(args, 0)));
}

// One getter for each stored coordinate; 0 without the emitter.
template <float CEmitter::*Field>
TWL_BUILTIN(F_AudioEmitterGet)
{
    // The enabled test comes first, so no lookup is made while audio is disabled.
    const CEmitter* emitter = Audio_IsEnabled() ? Audio_GetEmitter(PTGetInt32(args, 0)) : nullptr;
    // Field is fixed by the table row, so one body serves x, y, z and the three velocity parts. A
    // 0 may be a real coordinate or a missing emitter; audio_emitter_exists tells them apart.
    SetReal(result, emitter != nullptr ? double(emitter->*Field) : 0.0);
}

TWL_BUILTIN(F_AudioEmitterGetListenerMask)
{
    SetReal(result, Audio_EmitterGetListenerMask(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioEmitterSetListenerMask)
{
    // Read as a signed number and then converted, so -1 sets all 32 bits of the mask.
    Audio_EmitterSetListenerMask(PTGetInt32(args, 0), uint32_t(PTGetInt32(args, 1)));
}

// --- The listener and listener masks ---

TWL_BUILTIN(F_AudioListenerPosition)
{
    // Works on listener 0. The set_ forms further down take the listener as their first argument,
    // which moves the coordinates along by one.
    Audio_ListenerPosition(0, PTGetReal(args, 0), PTGetReal(args, 1), PTGetReal(args, 2));
}

TWL_BUILTIN(F_AudioListenerVelocity)
{
    Audio_ListenerVelocity(0, PTGetReal(args, 0), PTGetReal(args, 1), PTGetReal(args, 2));
}

TWL_BUILTIN(F_AudioListenerOrientation)
{
    // Six numbers after the fixed listener 0, in the order the script gave them.
    Audio_ListenerOrientation(0, PTGetReal(args, 0), PTGetReal(args, 1), PTGetReal(args, 2), PTGetReal(args, 3),
                              PTGetReal(args, 4), PTGetReal(args, 5));
}

TWL_BUILTIN(F_AudioListenerSetPosition)
{
    Audio_ListenerPosition(PTGetInt32(args, 0), PTGetReal(args, 1), PTGetReal(args, 2), PTGetReal(args, 3));
}

TWL_BUILTIN(F_AudioListenerSetVelocity)
{
    Audio_ListenerVelocity(PTGetInt32(args, 0), PTGetReal(args, 1), PTGetReal(args, 2), PTGetReal(args, 3));
}

TWL_BUILTIN(F_AudioListenerSetOrientation)
{
    Audio_ListenerOrientation(PTGetInt32(args, 0), PTGetReal(args, 1), PTGetReal(args, 2), PTGetReal(args, 3),
                              PTGetReal(args, 4), PTGetReal(args, 5), PTGetReal(args, 6));
}

TWL_BUILTIN(F_AudioListenerGetData)
{
    SetReal(result, Audio_ListenerGetData(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioGetListenerInfo)
{
    SetReal(result, Audio_GetListenerInfo(PTGetInt32(args, 0)));
}

// The count is fixed at one; it does not ask the audio system.
TWL_BUILTIN(F_AudioGetListenerCount)
{
    SetReal(result, 1.0);
}

TWL_BUILTIN(F_AudioSoundGetListenerMask)
{
    const CNoise* voice = Audio_FindVoice(PTGetInt32(args, 0));
    // Without a matching voice the answer is 1, a mask with only the lowest bit set.
    SetReal(result, voice != nullptr ? voice->listenerMask : 1u);
}

TWL_BUILTIN(F_AudioSoundSetListenerMask)
{
    CNoise* voice = Audio_FindVoice(PTGetInt32(args, 0));
    // Nothing is stored for an unknown voice, so a later get for that id still answers 1.
    if (voice == nullptr) return;
    // The voice's copy is what audio_sound_get_listener_mask reads, and the source's copy is what
    // the device layer is given. Both have to be set, or the script would read back a mask that
    // the source does not have.
    voice->listenerMask = uint32_t(PTGetInt32(args, 1));
    alSourceListenerMask(Voice_Source(voice), voice->listenerMask);
}

TWL_BUILTIN(F_AudioGetListenerMask)
{
    SetReal(result, Audio_DefaultListenerMask());
}

TWL_BUILTIN(F_AudioSetListenerMask)
{
    // This changes the default alone; no voice is visited here. A play queue's voice, for one,
    // takes the default at the time it is set up.
    Audio_SetDefaultListenerMask(uint32_t(PTGetInt32(args, 0)));
}

// --- Audio groups ---

TWL_BUILTIN(F_AudioGroupLoad)
{
    // The answer is that of the request. Whether the group can be used yet is asked with
    // audio_group_is_loaded.
    SetFlag(result, AudioGroup_RequestLoad(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioGroupUnload)
{
    SetFlag(result, AudioGroup_Unload(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioGroupIsLoaded)
{
    SetFlag(result, AudioGroup_IsLoaded(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioGroupLoadProgress)
{
    SetReal(result, AudioGroup_LoadProgress(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioGroupName)
{
    RValue_MakeString(result, AudioGroup_GetName(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioGroupStopAll)
{
    Audio_GroupStopAll(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_AudioGroupSetGain)
{
    // Takes its arguments in the same order and types as audio_sound_gain, with a group in place
    // of the sound.
    Audio_GroupSetGain(PTGetInt32(args, 0), PTGetFloat(args, 1), PTGetInt32(args, 2));
}

// --- Buffer sounds, queues, streams and recording ---

TWL_BUILTIN(F_AudioCreateBufferSound)
{
    // The order is buffer, format, rate, offset, length, channels. The answer is the new sound's
    // index, or -1 when the arguments are refused.
    SetReal(result, Audio_CreateBufferSound(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2),
                                            PTGetInt32(args, 3), PTGetInt32(args, 4), PTGetInt32(args, 5)));
}

TWL_BUILTIN(F_AudioFreeBufferSound)
{
    // Answers 1 when a sound was freed and 0 when the index names none.
    SetReal(result, Audio_FreeBufferSound(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioCreatePlayQueue)
{
    SetReal(result, Audio_CreatePlayQueue(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2)));
}

TWL_BUILTIN(F_AudioFreePlayQueue)
{
    SetReal(result, Audio_FreePlayQueue(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioQueueSound)
{
    // Answers the id of the voice that plays the queue, not the index of the buffer sound made for
    // this piece, which the script never sees here.
    SetReal(result,
            Audio_QueueBufferSound(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2), PTGetInt32(args, 3)));
}

TWL_BUILTIN(F_AudioCreateStream)
{
    SetReal(result, Audio_CreateStream(PTGetString(args, 0)));
}

TWL_BUILTIN(F_AudioDestroyStream)
{
    // Answers 1 or -1, unlike the two free functions above, which answer 1 or 0.
    SetReal(result, Audio_DestroyStream(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioStartRecording)
{
    SetReal(result, Audio_StartRecording(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioStopRecording)
{
    // Its row has no guard, so this call is made even with the no-audio switch set.
    SetReal(result, Audio_StopRecording(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioGetRecorderCount)
{
    SetReal(result, Audio_EnumerateRecorders());
}

TWL_BUILTIN(F_AudioGetRecorderInfo)
{
    SetReal(result, Audio_GetRecorderInfo(PTGetInt32(args, 0)));
}

// --- Sync groups ---

TWL_BUILTIN(F_AudioCreateSyncGroup)
{
    // Numbers from 1 up count as true, so 0.5 is false.
    SetReal(result, Audio_OggPlayer().CreateSyncGroup(PTGetReal(args, 0) >= 1.0));
    // Runs after the answer is stored, so an error found here does not change what the script
    // gets.
    Audio_CheckError("Audio_CreateSyncGroup");
}

TWL_BUILTIN(F_AudioPlayInSyncGroup)
{
    // The group comes first and the sound second. A refusal in Audio_PlayInSyncGroup reaches the
    // script as -1.
    SetReal(result, Audio_PlayInSyncGroup(PTGetInt32(args, 0), PTGetInt32(args, 1)));
}

// One body for destroy, start, pause, resume and stop: the table row names the member function. An
// operation fits only if it takes one int32_t and returns nothing, and result is left alone.
template <void (COggAudio::*Operation)(int32_t)>
TWL_BUILTIN(F_SyncGroupOperation)
{
    (Audio_OggPlayer().*Operation)(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_AudioSyncGroupGetTrackPos)
{
    SetReal(result, Audio_OggPlayer().GetSyncGroupPosition(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_AudioSyncGroupDebug)
{
    const int32_t group = PTGetInt32(args, 0);
    // Group -1 clears the overlay; other numbers show the sync-group panel. The flags are
    // assigned, not combined, so this turns off a panel set by audio_debug, and audio_debug turns
    // off this one.
    g_Switches.debugOverlayFlags = group == -1 ? 0u : kDebugOverlaySyncGroup;
    // The player is told in both cases, so -1 reaches it as well.
    Audio_OggPlayer().SetDebugGroup(group);
}

TWL_BUILTIN(F_AudioSyncGroupIsPlaying)
{
    const int32_t group = PTGetInt32(args, 0);
    // The enabled test stands on the left so that the player is not asked while audio is disabled;
    // the answer is then 0.
    SetFlag(result, Audio_IsEnabled() && Audio_OggPlayer().IsSyncGroupPlaying(group));
}

// In the order that fixes their function ids.
const BuiltinFunctionRow kAudioFunctions[] = {
    {"MCI_command", F_MCICommand, 1, 0},
    {"audio_listener_position", Guarded<F_AudioListenerPosition>, 3, 0},
    {"audio_listener_velocity", Guarded<F_AudioListenerVelocity>, 3, 0},
    {"audio_listener_orientation", Guarded<F_AudioListenerOrientation>, 6, 0},
    {"audio_emitter_position", Guarded<F_AudioEmitterPosition>, 4, 0},
    {"audio_emitter_velocity", Guarded<F_AudioEmitterVelocity>, 4, 0},
    {"audio_system", Guarded<F_AudioSystem>, 0, 0},
    {"audio_emitter_create", Guarded<F_AudioEmitterCreate>, 0, 0},
    {"audio_emitter_free", Guarded<F_AudioEmitterFree>, 1, 0},
    {"audio_play_sound", Guarded<F_AudioPlaySound>, -1, 0},
    {"audio_play_sound_on", Guarded<F_AudioPlaySoundOn>, -1, 0},
    {"audio_play_sound_at", Guarded<F_AudioPlaySoundAt>, -1, 0},
    {"audio_falloff_set_model", Guarded<F_AudioFalloffSetModel>, 1, 0},
    {"audio_stop_sound", Guarded<F_AudioStopSound>, 1, 0},
    {"audio_pause_sound", Guarded<F_AudioPauseSound>, 1, 0},
    {"audio_resume_sound", Guarded<F_AudioResumeSound>, 1, 0},
    {"audio_pause_all", Guarded<F_AudioPauseAll>, 0, 0},
    {"audio_resume_all", Guarded<F_AudioResumeAll>, 0, 0},
    {"audio_is_playing", Guarded<F_AudioIsPlaying>, 1, 0},
    {"audio_is_paused", Guarded<F_AudioIsPaused>, 1, 0},
    {"audio_exists", Guarded<F_AudioExists>, 1, 0},
    {"audio_system_is_available", F_AudioSystemIsAvailable, 0, 0},
    {"audio_sound_is_playable", F_AudioExists, 1, 0},
    {"audio_master_gain", Guarded<F_AudioMasterGain>, 1, 0},
    {"audio_emitter_exists", Guarded<F_AudioEmitterExists>, 1, 0},
    {"audio_get_type", Guarded<F_AudioGetType>, 1, 0},
    {"audio_emitter_gain", Guarded<F_AudioEmitterGain>, 2, 0},
    {"audio_emitter_pitch", Guarded<F_AudioEmitterPitch>, 2, 0},
    {"audio_emitter_falloff", Guarded<F_AudioEmitterFalloff>, 4, 0},
    {"audio_channel_num", Guarded<F_AudioChannelNum>, 1, 0},
    {"audio_play_music", Guarded<F_DeprecatedMusic<kPlayMusic>>, 2, 0},
    {"audio_stop_music", Guarded<F_DeprecatedMusic<kStopMusic>>, 0, 0},
    {"audio_pause_music", Guarded<F_DeprecatedMusic<kPauseMusic>>, 0, 0},
    {"audio_resume_music", Guarded<F_DeprecatedMusic<kResumeMusic>>, 0, 0},
    {"audio_music_is_playing", Guarded<F_AudioMusicIsPlaying>, 0, 0},
    {"audio_music_gain", Guarded<F_DeprecatedMusic<kMusicGain>>, 2, 0},
    {"audio_sound_gain", Guarded<F_AudioSoundGain>, 3, 0},
    {"audio_sound_pitch", Guarded<F_AudioSoundPitch>, 2, 0},
    {"audio_stop_all", Guarded<F_AudioStopAll>, 0, 0},
    {"audio_sound_length", Guarded<F_AudioSoundLength>, 1, 0},
    {"audio_emitter_get_gain", Guarded<F_AudioEmitterGetGain>, 1, 0},
    {"audio_emitter_get_pitch", Guarded<F_AudioEmitterGetPitch>, 1, 0},
    {"audio_emitter_get_x", Guarded<F_AudioEmitterGet<&CEmitter::x>>, 1, 0},
    {"audio_emitter_get_y", Guarded<F_AudioEmitterGet<&CEmitter::y>>, 1, 0},
    {"audio_emitter_get_z", Guarded<F_AudioEmitterGet<&CEmitter::z>>, 1, 0},
    {"audio_emitter_get_vx", Guarded<F_AudioEmitterGet<&CEmitter::vx>>, 1, 0},
    {"audio_emitter_get_vy", Guarded<F_AudioEmitterGet<&CEmitter::vy>>, 1, 0},
    {"audio_emitter_get_vz", Guarded<F_AudioEmitterGet<&CEmitter::vz>>, 1, 0},
    {"audio_listener_set_position", Guarded<F_AudioListenerSetPosition>, 4, 0},
    {"audio_listener_set_velocity", Guarded<F_AudioListenerSetVelocity>, 4, 0},
    {"audio_listener_set_orientation", Guarded<F_AudioListenerSetOrientation>, 7, 0},
    {"audio_listener_get_data", Guarded<F_AudioListenerGetData>, 1, 0},
    {"audio_set_master_gain", Guarded<F_AudioSetMasterGain>, 2, 0},
    {"audio_get_master_gain", Guarded<F_AudioGetMasterGain>, 1, 0},
    {"audio_sound_get_gain", Guarded<F_AudioSoundGetGain>, 1, 0},
    {"audio_sound_get_pitch", Guarded<F_AudioSoundGetPitch>, 1, 0},
    {"audio_get_name", Guarded<F_AudioGetName>, 1, 0},
    {"audio_sound_set_track_position", Guarded<F_AudioSoundSetTrackPosition>, 2, 0},
    {"audio_sound_get_track_position", Guarded<F_AudioSoundGetTrackPosition>, 1, 0},
    {"audio_group_load", Guarded<F_AudioGroupLoad>, 1, 0},
    {"audio_group_unload", Guarded<F_AudioGroupUnload>, 1, 0},
    {"audio_group_is_loaded", Guarded<F_AudioGroupIsLoaded>, 1, 0},
    {"audio_group_load_progress", Guarded<F_AudioGroupLoadProgress>, 1, 0},
    {"audio_group_name", Guarded<F_AudioGroupName>, 1, 0},
    {"audio_group_stop_all", Guarded<F_AudioGroupStopAll>, 1, 0},
    {"audio_group_set_gain", Guarded<F_AudioGroupSetGain>, 3, 0},
    {"audio_create_buffer_sound", Guarded<F_AudioCreateBufferSound>, 6, 0},
    {"audio_free_buffer_sound", Guarded<F_AudioFreeBufferSound>, 1, 0},
    {"audio_create_play_queue", Guarded<F_AudioCreatePlayQueue>, 3, 0},
    {"audio_free_play_queue", Guarded<F_AudioFreePlayQueue>, 1, 0},
    {"audio_queue_sound", Guarded<F_AudioQueueSound>, 4, 0},
    {"audio_start_recording", Guarded<F_AudioStartRecording>, 1, 0},
    {"audio_stop_recording", F_AudioStopRecording, 1, 0},
    {"audio_get_recorder_count", Guarded<F_AudioGetRecorderCount>, 0, 0},
    {"audio_get_recorder_info", Guarded<F_AudioGetRecorderInfo>, 1, 0},
    {"audio_sound_get_listener_mask", Guarded<F_AudioSoundGetListenerMask>, 1, 0},
    {"audio_sound_set_listener_mask", Guarded<F_AudioSoundSetListenerMask>, 2, 0},
    {"audio_emitter_get_listener_mask", Guarded<F_AudioEmitterGetListenerMask>, 1, 0},
    {"audio_emitter_set_listener_mask", Guarded<F_AudioEmitterSetListenerMask>, 2, 0},
    {"audio_get_listener_mask", Guarded<F_AudioGetListenerMask>, 0, 0},
    {"audio_set_listener_mask", Guarded<F_AudioSetListenerMask>, 1, 0},
    {"audio_get_listener_info", Guarded<F_AudioGetListenerInfo>, 1, 0},
    {"audio_get_listener_count", Guarded<F_AudioGetListenerCount>, 0, 0},
    {"audio_create_sync_group", Guarded<F_AudioCreateSyncGroup>, 1, 0},
    {"audio_destroy_sync_group", Guarded<F_SyncGroupOperation<&COggAudio::DestroySyncGroup>>, 1, 0},
    {"audio_play_in_sync_group", Guarded<F_AudioPlayInSyncGroup>, 4, 0},
    {"audio_start_sync_group", Guarded<F_SyncGroupOperation<&COggAudio::PlaySyncGroup>>, 1, 0},
    {"audio_pause_sync_group", Guarded<F_SyncGroupOperation<&COggAudio::PauseSyncGroup>>, 1, 0},
    {"audio_resume_sync_group", Guarded<F_SyncGroupOperation<&COggAudio::ResumeSyncGroup>>, 1, 0},
    {"audio_stop_sync_group", Guarded<F_SyncGroupOperation<&COggAudio::StopSyncGroup>>, 1, 0},
    {"audio_sync_group_get_track_pos", Guarded<F_AudioSyncGroupGetTrackPos>, 1, 0},
    {"audio_sync_group_debug", Guarded<F_AudioSyncGroupDebug>, 1, 0},
    {"audio_sync_group_is_playing", Guarded<F_AudioSyncGroupIsPlaying>, 1, 0},
    {"audio_create_stream", Guarded<F_AudioCreateStream>, 1, 0},
    {"audio_destroy_stream", Guarded<F_AudioDestroyStream>, 1, 0},
    {"audio_debug", Guarded<F_AudioDebug>, 1, 0},
};
// Catches a row added or lost by accident. As a row's position fixes its function id, an inserted,
// removed or moved row shifts the ids after it, even when the count still matches. The third
// column is the argument count, with -1 for the plays, which accept several counts and test them
// in HasArguments.
static_assert(sizeof kAudioFunctions / sizeof kAudioFunctions[0] == 96);

} // namespace

// Until this has run, none of the names above is registered from here. The table is static, so its
// rows and strings stay valid after the call.
void RegisterAudioFunctions()
{
    Function_AddTable(kAudioFunctions);
}
