/*
 * Draws two text-and-bar panels onto an AudioDebugCanvas: a table of the device's sources and the
 * state of one Ogg sync group. Audio_DebugPanel picks the panels from the flag bits and hands them
 * a canvas that forwards to the overlay. The source table walks the context's own lists, so it
 * keeps the context lock from start to end. The group panel works from a status copy instead and
 * takes the lock just while it walks the buffer queue.
 */
#include "audio/AudioDebugDraw.h"

#include <cstdarg>
#include <cstdio>

#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "audio/OggSyncGroup.h"
#include "audio/PTOpenALInternal.h"
#include "gfx/DebugDraw.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kTitleOutline = 0x0FF00000;
constexpr uint32_t kBlackOutline = 0xFF000000;
constexpr uint32_t kMarker = 0xFFFF0000;
constexpr float kLeft = 10.0f;
constexpr float kTop = 100.0f;
constexpr float kBarWidth = 100.0f;
constexpr float kBarStep = 105.0f;

// The attribute lets the compiler check arguments against the format: the format is the sixth
// parameter and its values start at the seventh.
void Printf(AudioDebugCanvas& canvas, float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

void Printf(AudioDebugCanvas& canvas, float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
{
    // Longer text is cut to 511 characters and still terminated, because vsnprintf never writes
    // past the size it is given.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    canvas.Text(x, y, outline, colour, text);
}

uint32_t RowColour(uint32_t state)
{
    switch (state) {
    case AL_PLAYING:
        return 0xFFFFFFFF;
    case AL_PAUSED:
        return 0xFF00FFFF;
    default:
        return 0xFF0000FF;
    }
}

// Finds the sound by a linear search of the asset table, since the name lookup wants the table
// index and not the pointer. A sound outside that table goes by its file name. The result is never
// null, so it can go straight to a %s.
const char* NameOfSound(const cAudio_Sound* sound)
{
    if (sound == nullptr) return "NULL";
    const cOwningArrayDelete<cAudio_Sound>& assets = Audio_SoundAssets();
    for (uint64_t i = 0; i < assets.m_length; ++i)
        if (assets.m_pArray[i] == sound) {
            const char* name = Audio_GetSoundName(int32_t(i));
            return name != nullptr ? name : "NULL";
        }
    return sound->fileName.c_str();
}

ALint SourceState(ALuint source)
{
    // Preset so that a query which writes nothing reads as AL_INITIAL and not as an undefined
    // value.
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Draws through the overlay's own font and rectangles.
class OverlayCanvas final : public AudioDebugCanvas {
public:
    int LineHeight() override { return DebugFont_LineHeight(); }
    int TextWidth(const char* text) override { return DebugFont_TextWidth(text); }
    void Text(float x, float y, uint32_t outline, uint32_t colour, const char* text) override
    {
        // The text goes in as an argument and not as the format, so a percent sign in a sound name
        // is drawn as it stands.
        DebugFont_PrintfOutlined(x, y, outline, colour, "%s", text);
    }
    void FillRect(float x, float y, float width, float height, uint32_t colour) override
    {
        DebugOverlay_FillRect(x, y, width, height, colour);
    }
};

} // namespace

void Audio_DebugDraw(AudioDebugCanvas& canvas)
{
    // Held until the function returns: the source list, the queues and the buffers' names are read
    // directly and must not change during the walk.
    ALContextLock lock;
    const ALCcontext* context = lock.Get();
    if (context == nullptr) return;
    const float h = float(canvas.LineHeight());
    // Column widths are measured from runs of M, so the columns scale with the font in use.
    const float a = float(canvas.TextWidth("MMM"));
    const float b = float(canvas.TextWidth("MMMMM"));
    const float c = float(canvas.TextWidth("MMMMMMMM"));
    canvas.Text(kLeft, kTop, kTitleOutline, kWhite, "Audio Debug!");
    canvas.Text(kLeft, kTop + h, kTitleOutline, kWhite, "Active Sources");
    float y = kTop + 2 * h;
    const cOwningArrayDelete<CNoise>& voices = Audio_Voices();
    for (const ALsource* source = context->sourceHead; source != nullptr; source = source->next) {
        if (source->state == AL_INITIAL) continue;
        const uint32_t colour = RowColour(source->state);
        // Source ids count from 1 and voices from 0, so source 1 belongs to voice 0. An id past
        // the end of the list gives no voice, and the row then shows buffer -1 and the name
        // "none".
        const CNoise* voice = source->id - 1 < voices.m_length ? voices.m_pArray[source->id - 1] : nullptr;
        const ALbuffer* current = voice != nullptr && voice->active ? source->currentBuffer : nullptr;
        const int bufferId = current != nullptr ? int(current->id) : -1;
        const char* name = current != nullptr && current->debugName != nullptr ? current->debugName : "none";
        Printf(canvas, kLeft, y, kTitleOutline, colour, "%d", int(source->id));
        Printf(canvas, kLeft + a, y, kTitleOutline, colour, "%d", bufferId);
        Printf(canvas, kLeft + 2 * a, y, kTitleOutline, colour, "%d", int(source->buffersProcessed));
        Printf(canvas, kLeft + 3 * a, y, kTitleOutline, colour, "%d", int(source->buffersQueued));
        // The gain is shown as 16.16 fixed point: 0.5 prints as 32768 and 1.0 as 65536.
        Printf(canvas, kLeft + 4 * a, y, kTitleOutline, colour, "%d",
               int(AL_TruncToI32(source->appliedGain * 65536.0f)));
        Printf(canvas, kLeft + 4 * a + b, y, kTitleOutline, colour, "%-10s", name);
        Printf(canvas, kLeft + 4 * a + b + 2 * c, y, kTitleOutline, colour, "%08x", unsigned(source->sampleOffset));
        float x = kLeft + 4 * a + b + 3 * c;
        for (const ALbuffer* buffer = source->queueHead; buffer != nullptr; buffer = buffer->queueNext) {
            canvas.FillRect(x, y, kBarWidth, h, colour);
            Printf(canvas, x + 40, y, 0, kMarker, "%d", int(buffer->id));
            // The marker shows how far the current buffer has played, one pixel per percent:
            // offset 11025 in a buffer of 44100 frames lands 25 pixels in. The product is formed
            // in 64 bits so that the factor of 100 can't overflow, and an empty buffer is left out
            // to avoid dividing by zero.
            if (buffer == source->currentBuffer && buffer->sampleFrames > 0)
                canvas.FillRect(x + float(uint64_t(source->sampleOffset) * 100 / buffer->sampleFrames), y, 1.0f, h,
                                kMarker);
            x += kBarStep;
        }
        y += h;
    }
}

void Audio_DebugOggStatus(AudioDebugCanvas& canvas)
{
    COggAudio& player = Audio_OggPlayer();
    const int32_t index = player.DebugGroup();
    // An index of -1 draws nothing, while an index without a group still draws the group count.
    if (index == -1) return;
    OggSyncGroup* group = player.SyncGroup(index);
    if (group == nullptr) {
        Printf(canvas, kLeft, kTop, kBlackOutline, kWhite, "Audio Sync Count %d", int(player.SyncGroupCount()));
        return;
    }
    // From here on the panel reads this copy, so the rows agree with each other even if the group
    // moves on while they are drawn.
    const OggSyncGroup::Status status = group->ReadStatus();
    const float h = float(canvas.LineHeight());
    Printf(canvas, kLeft, kTop, kBlackOutline, kWhite, "Audio Sync Count %d Debug %d, %d channels, %d fails",
           int(player.SyncGroupCount()), int(index), int(status.memberCount), int(status.playCount));
    cAudio_Sound* first = status.members.empty() ? nullptr : status.members[0].sound;
    // A sample rate of 0 means the sound's details haven't been read yet. They are needed before
    // the channel count is used below.
    if (first != nullptr && first->sampleRate == 0) player.EnsureSoundInfo(first);
    const uint64_t channels = first != nullptr ? first->channelCount : 1;
    float y = kTop + 2 * h;
    int queued = 0;
    {
        // The block ends the lock once the queue has been walked. A missing context or source
        // leaves the queue empty and the count at 0.
        ALContextLock lock;
        const ALsource* source = lock.Get() != nullptr ? AL_FindSource(lock.Get(), status.source) : nullptr;
        float x = kLeft;
        for (const ALbuffer* buffer = source ? source->queueHead : nullptr; buffer != nullptr;
             buffer = buffer->queueNext) {
            canvas.FillRect(x, y, kBarWidth, h, kWhite);
            // Playback is in the front buffer, so it alone gets a marker. The offset counts frames
            // and OGG_HALF_BYTES counts bytes, hence the factor of 2 bytes per sample times the
            // channels.
            if (queued == 0)
                canvas.FillRect(x + float(uint64_t(source->sampleOffset) * 100 * 2 * channels / OGG_HALF_BYTES), y,
                                1.0f, h, 0xFF0000FF);
            ++queued;
            x += kBarStep;
        }
    }
    // Drawn after the bars and on their row, so the text lies on top of them.
    Printf(canvas, kLeft, y, kBlackOutline, kWhite, "%d buffers queued", queued);
    y += 2 * h;
    const ALint state = SourceState(status.source);
    for (size_t i = 0; i < status.members.size(); ++i) {
        const OggSyncGroup::MemberStatus& member = status.members[i];
        cAudio_Sound* sound = member.sound;
        if (sound != nullptr && sound->sampleRate == 0) player.EnsureSoundInfo(sound);
        // The members share one source, so its state colours all the rows alike. Only while it
        // plays does a member's own gain matter, with 0.01 or less counted as silent.
        uint32_t colour = 0xFF00FFFF;
        if (state == AL_PAUSED)
            colour = 0xFFFF0000;
        else if (state == AL_STOPPED)
            colour = 0xFFFF00FF;
        else if (state == AL_PLAYING)
            colour = sound != nullptr && sound->gain > 0.01f ? 0xFF00FF00 : 0xFF0000FF;
        // The group's length folded into this member's own: 250000 against a member length of
        // 100000 gives 50000. A member length of 0 would divide by zero, so it shows 0.
        const long long wrapped = member.length > 0 ? status.length % member.length : 0;
        Printf(canvas, kLeft, y, kBlackOutline, colour,
               "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", int(i), NameOfSound(sound),
               static_cast<long long>(member.total), sound != nullptr ? int(sound->channelCount) : 1,
               sound != nullptr ? int(sound->sampleRate) : 44100, static_cast<long long>(member.length), wrapped);
        y += h;
    }
}

void Audio_DebugPanel(uint32_t flags)
{
    OverlayCanvas canvas;
    if ((flags & 0x10) != 0) Audio_DebugDraw(canvas);
    if ((flags & 0x20) != 0) Audio_DebugOggStatus(canvas);
}
