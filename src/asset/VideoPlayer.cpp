#include "asset/VideoPlayer.h"

// The decode thread keeps a few pictures decoded ahead of the one on show, and the sound queued
// half a second ahead, so the sound never waits for a picture that lies later in the file. It
// waits on a condition variable with a short real-time cap rather than on the clock source, so
// a clock that tests move by hand is seen within milliseconds and a command wakes it at once.
//
// A picture is due when its time is at or before the position; of several due pictures only the
// latest is converted, so a slow frame never makes the video fall behind. Seeks and loops go
// back through the same path: the decoder moves to the key frame before the target, and the
// pictures before the target are passed over by the same due rule.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "asset/VideoConvert.h"
#include "asset/VideoDecoder.h"
#include "audio/AudioGain.h"
#include "audio/AudioMain.h"
#include "audio/PTOpenAL.h"
#include "core/Console.h"
#include "lib/DsMap.h"
#include "lib/LoadSave.h"
#include "net/HttpRequestList.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"
#include "platform/Thread.h"

namespace {

// "VIDEOMutex": the frame buffer and its size.
Mutex s_frameMutex;

enum class CommandKind { kStart, kPause, kClose };
struct SessionCommand {
    CommandKind kind;
    bool hasPosition = false;
    int64_t position = 0; // microseconds
};

enum class SessionEvent { kStarted, kPaused, kClosed, kEndOfPresentation, kError };

// Pictures decoded ahead of the one on show, and the most kept while the sound runs ahead.
constexpr size_t kPicturesAhead = 2;
constexpr size_t kPicturesMost = 16;
// The longest the decode thread sleeps before it looks at the clock again.
constexpr auto kLongestWait = std::chrono::milliseconds(4);

struct QueuedSound {
    ALuint buffer = 0;
    int64_t frames = 0;
    std::vector<int16_t> samples; // the buffer plays these in place
};

class VideoPlayer {
public:
    ~VideoPlayer() { g_DebugConsole->Output("Video player being freed\n"); }

    std::atomic<uint32_t> state{kVideoNew};
    std::atomic<bool> loop{false};
    std::atomic<int32_t> width{1280};
    std::atomic<int32_t> height{720};
    int64_t duration = 0; // microseconds
    double appliedVolume = -1.0;
    double requestedVolume = 1.0;
    // The frame callback's part: a frame buffer may exist from the open until the close steps.
    bool hasFrameBuffer = false;
    std::vector<uint8_t> frame; // under s_frameMutex
    int64_t frameSize = 0;      // under s_frameMutex

    std::unique_ptr<VideoDecoder> decoder;
    Thread thread;
    bool threadStarted = false;

    // The session: commands in, events out, the clock and the sound queue; all under m_lock.
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable settled;
    std::deque<SessionCommand> commands;
    std::vector<SessionEvent> events;
    uint64_t settleAsked = 0;
    uint64_t settleDone = 0;
    bool exited = false;
    bool playing = false;
    bool presentationEnded = false;
    int64_t pausedPts = 0;
    int64_t ptsBase = 0;
    int64_t clockBase = 0;

    ALuint source = 0;
    std::deque<QueuedSound> sound;
    int64_t soundBasePts = 0;
    int64_t soundPlayedFrames = 0; // frames of blocks already unqueued since soundBasePts
    bool soundClock = false;

    // Decode thread only.
    std::deque<VideoPicture> pictures;
    bool decoderEnded = false;
    int64_t skipSoundBefore = 0;

    bool Start(const std::string& path);
    void Push(const SessionCommand& command);
    int64_t PositionLocked();
    void Run();

private:
    int64_t SoundPositionLocked();
    void ReclaimSoundLocked();
    void DropSoundLocked();
    void QueueSoundLocked(VideoSound& block);
    void HandleCommandLocked(const SessionCommand& command, std::unique_lock<std::mutex>& held);
    bool DecodeAheadLocked(std::unique_lock<std::mutex>& held);
    void Present(const VideoPicture& picture);
};

VideoPlayer* s_player = nullptr;

int DecodeThreadMain(Thread* thread)
{
    reinterpret_cast<VideoPlayer*>(thread->m_argument)->Run();
    return 0;
}

void PostVideoEvent(const char* type)
{
    const int32_t map = CreateDsMap(1, "type", 0.0, type);
    if (map >= 0) Async_CreateEventRequest(map, VIDEO_ASYNC_EVENT);
}

// ---- the sound source ----

int64_t VideoPlayer::SoundPositionLocked()
{
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // The processed count and the offset are two reads; a block finished between them is seen
    // by reading the count again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ALint processed = 0;
        ALint offset = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        ALint again = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &again);
        if (again != processed && attempt < 2) continue;
        int64_t frames = soundPlayedFrames;
        for (ALint i = 0; i < processed && size_t(i) < sound.size(); ++i) frames += sound[size_t(i)].frames;
        if (state == AL_PLAYING || state == AL_PAUSED) frames += offset;
        return soundBasePts + frames * 1'000'000 / std::max<int32_t>(decoder->SoundRate(), 1);
    }
    return soundBasePts;
}

void VideoPlayer::ReclaimSoundLocked()
{
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed && !sound.empty(); ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        alDeleteBuffers(1, &sound.front().buffer);
        soundPlayedFrames += sound.front().frames;
        sound.pop_front();
    }
    // The sound ran out (its end, or the decoder fell behind): the runner's clock carries on from
    // where it stopped until the next block is queued.
    if (soundClock && sound.empty()) {
        ptsBase = soundBasePts + soundPlayedFrames * 1'000'000 / std::max<int32_t>(decoder->SoundRate(), 1);
        clockBase = Clock_Microseconds();
        soundClock = false;
    }
}

void VideoPlayer::DropSoundLocked()
{
    if (source == 0) return;
    // A stopped source counts every queued block as processed, so all of them come off.
    alSourceStop(source);
    for (QueuedSound& block : sound) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        alDeleteBuffers(1, &block.buffer);
    }
    sound.clear();
    soundPlayedFrames = 0;
    soundClock = false;
}

void VideoPlayer::QueueSoundLocked(VideoSound& block)
{
    const int32_t channels = decoder->SoundChannels();
    const int64_t frames = int64_t(block.samples.size()) / channels;
    if (source == 0 || frames == 0) return;
    if (block.pts + frames * 1'000'000 / decoder->SoundRate() <= skipSoundBefore) return;
    QueuedSound queued;
    queued.frames = frames;
    queued.samples = std::move(block.samples);
    alGenBuffers(1, &queued.buffer);
    if (queued.buffer == 0) return;
    alBufferData(queued.buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, queued.samples.data(),
                 ALsizei(queued.samples.size() * sizeof(int16_t)), decoder->SoundRate());
    alSourceQueueBuffers(source, 1, &queued.buffer);
    if (sound.empty() && !soundClock) {
        soundBasePts = block.pts;
        soundPlayedFrames = 0;
        soundClock = true;
    }
    sound.push_back(std::move(queued));
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (playing && state != AL_PLAYING) alSourcePlay(source);
}

// ---- the session ----

int64_t VideoPlayer::PositionLocked()
{
    if (!playing) return pausedPts;
    if (soundClock) return SoundPositionLocked();
    return ptsBase + (Clock_Microseconds() - clockBase);
}

void VideoPlayer::Push(const SessionCommand& command)
{
    std::lock_guard<std::mutex> held(lock);
    commands.push_back(command);
    wake.notify_all();
}

void VideoPlayer::HandleCommandLocked(const SessionCommand& command, std::unique_lock<std::mutex>& held)
{
    switch (command.kind) {
    case CommandKind::kStart:
        if (command.hasPosition) {
            DropSoundLocked();
            pictures.clear();
            held.unlock();
            const bool sought = decoder->Seek(command.position);
            held.lock();
            if (!sought) {
                events.push_back(SessionEvent::kError);
                return;
            }
            decoderEnded = false;
            presentationEnded = false;
            pausedPts = std::max<int64_t>(command.position, 0);
            skipSoundBefore = pausedPts;
        }
        ptsBase = pausedPts;
        clockBase = Clock_Microseconds();
        playing = true;
        if (source != 0 && !sound.empty()) alSourcePlay(source);
        events.push_back(SessionEvent::kStarted);
        return;
    case CommandKind::kPause:
        if (playing) {
            pausedPts = PositionLocked();
            playing = false;
            if (source != 0) alSourcePause(source);
        }
        events.push_back(SessionEvent::kPaused);
        return;
    case CommandKind::kClose:
        return;
    }
}

// Decodes until enough lies ahead; false when the decoder failed. Runs with the lock released
// around each decode so that commands and position reads never wait for the decoder.
bool VideoPlayer::DecodeAheadLocked(std::unique_lock<std::mutex>& held)
{
    for (;;) {
        if (decoderEnded || !commands.empty()) return true;
        const bool soundShort = source != 0 && decoder->HasSound() && [&] {
            int64_t queued = 0;
            for (const QueuedSound& block : sound) queued += block.frames;
            return queued < decoder->SoundRate() / 2;
        }();
        if (pictures.size() >= kPicturesMost || (pictures.size() >= kPicturesAhead && !soundShort)) return true;
        VideoPicture picture;
        VideoSound block;
        held.unlock();
        const VideoDecoder::Result result = decoder->Next(&picture, &block);
        held.lock();
        switch (result) {
        case VideoDecoder::Result::kPicture:
            pictures.push_back(std::move(picture));
            break;
        case VideoDecoder::Result::kSound:
            QueueSoundLocked(block);
            break;
        case VideoDecoder::Result::kEnd:
            decoderEnded = true;
            break;
        case VideoDecoder::Result::kError:
            return false;
        }
    }
}

void VideoPlayer::Present(const VideoPicture& picture)
{
    MutexGuard guard(s_frameMutex);
    width = picture.width;
    height = picture.height;
    const int64_t size = int64_t(picture.width) * picture.height * 4;
    if (frameSize != size) {
        std::vector<uint8_t>().swap(frame);
        frame.assign(size_t(size), 0);
        frameSize = size;
    }
    Video_ConvertYuyvToRgba(picture.bytes.data(), int64_t(picture.bytes.size()), picture.stride, picture.width,
                            picture.height, frame.data(), frameSize);
}

void VideoPlayer::Run()
{
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        while (!commands.empty()) {
            const SessionCommand command = commands.front();
            commands.pop_front();
            if (command.kind == CommandKind::kClose) {
                DropSoundLocked();
                pictures.clear();
                playing = false;
                events.push_back(SessionEvent::kClosed);
                exited = true;
                settled.notify_all();
                return;
            }
            HandleCommandLocked(command, held);
        }
        if (playing && !presentationEnded) {
            if (!DecodeAheadLocked(held)) {
                playing = false;
                events.push_back(SessionEvent::kError);
                continue;
            }
            if (!commands.empty()) continue;
            if (source != 0) ReclaimSoundLocked();
            const int64_t now = PositionLocked();
            size_t due = 0;
            while (due < pictures.size() && pictures[due].pts <= now) ++due;
            if (due > 0) {
                const VideoPicture shown = std::move(pictures[due - 1]);
                pictures.erase(pictures.begin(), pictures.begin() + std::ptrdiff_t(due));
                held.unlock();
                Present(shown);
                held.lock();
                continue;
            }
            if (pictures.empty() && decoderEnded && sound.empty()) {
                pausedPts = now;
                playing = false;
                presentationEnded = true;
                events.push_back(SessionEvent::kEndOfPresentation);
                continue;
            }
        }
        // Nothing is due at the present time.
        if (settleDone != settleAsked) {
            settleDone = settleAsked;
            settled.notify_all();
        }
        if (playing && !presentationEnded)
            wake.wait_for(held, kLongestWait);
        else
            wake.wait(held, [&] { return !commands.empty() || settleDone != settleAsked; });
    }
}

bool VideoPlayer::Start(const std::string& path)
{
    decoder = std::make_unique<VideoDecoder>();
    std::string error;
    if (path.empty() || !decoder->OpenFile(path, &error)) return false;
    width = decoder->Width();
    height = decoder->Height();
    duration = decoder->DurationMicroseconds();
    if (decoder->HasSound() && !Audio_NoAudio() && alcGetCurrentContext() != nullptr) {
        alGenSources(1, &source);
        if (source != 0) {
            alSourcei(source, AL_SOURCE_RELATIVE, 1);
            alSourcei(source, AL_SOURCE_NON_SPATIAL, 1);
        }
    }
    hasFrameBuffer = true;
    {
        std::lock_guard<std::mutex> held(lock);
        commands.clear();
        events.clear();
        exited = false;
        playing = false;
        presentationEnded = false;
        pausedPts = 0;
        skipSoundBefore = 0;
        decoderEnded = false;
        pictures.clear();
        commands.push_back({CommandKind::kStart, false, 0});
    }
    if (!thread.Start(DecodeThreadMain, uint64_t(reinterpret_cast<uintptr_t>(this)), "Video", kThreadPriorityNormal))
        return false;
    threadStarted = true;
    return true;
}

// The close steps' last part and a reset's: the thread joined, then the decoder, the sound and
// the frame buffer given back, so nothing can still reach them.
void StopSession(VideoPlayer* player)
{
    if (player->threadStarted) {
        player->Push({CommandKind::kClose, false, 0});
        player->thread.Join();
        player->threadStarted = false;
    }
    if (player->source != 0) {
        alDeleteSources(1, &player->source);
        player->source = 0;
    }
    player->sound.clear();
    player->decoder.reset();
    player->hasFrameBuffer = false;
    MutexGuard guard(s_frameMutex);
    std::vector<uint8_t>().swap(player->frame);
    player->frameSize = 0;
}

void FreePlayer()
{
    VideoPlayer* player = s_player;
    s_player = nullptr;
    StopSession(player);
    delete player;
}

bool HasSession()
{
    return s_player != nullptr && s_player->threadStarted;
}

void ApplyVolume()
{
    VideoPlayer* player = s_player;
    if (player->source == 0) return;
    player->appliedVolume = player->requestedVolume;
    alSourcef(player->source, AL_GAIN, Audio_FiniteGain(player->requestedVolume));
}

void HandleEvent(SessionEvent event)
{
    VideoPlayer* player = s_player;
    const uint32_t state = player->state;
    // Once a close is under way only the session's closing counts.
    if (state >= kVideoCloseAsked && event != SessionEvent::kClosed) return;
    switch (event) {
    case SessionEvent::kStarted:
        player->state = kVideoPlaying;
        PostVideoEvent("video_start");
        return;
    case SessionEvent::kPaused:
        player->state = kVideoPaused;
        return;
    case SessionEvent::kClosed:
        player->state = kVideoClosed;
        return;
    case SessionEvent::kEndOfPresentation:
        if (player->loop)
            player->Push({CommandKind::kStart, true, 0});
        else
            player->state = kVideoCloseAsked;
        return;
    case SessionEvent::kError:
        player->state = kVideoCloseAsked;
        return;
    }
}

} // namespace

void Video_Open(const char* path)
{
    if (s_player != nullptr && s_player->state != kVideoFinished) {
        g_DebugConsole->Output("Please close video player before attempting to play a new one\n");
        return;
    }
    s_frameMutex.Init("VIDEOMutex");
    if (s_player == nullptr) s_player = new VideoPlayer();
    s_player->appliedVolume = -1.0;
    s_player->requestedVolume = 1.0;
    const std::string resolved = LoadSave_ResolveReadPath(path);
    if (!s_player->Start(resolved)) {
        FreePlayer();
        return;
    }
    s_player->state = kVideoOpening;
}

void Video_Close()
{
    if (HasSession() && s_player->state < kVideoCloseAsked) s_player->state = kVideoCloseAsked;
}

void Video_Pause()
{
    if (HasSession()) s_player->Push({CommandKind::kPause, false, 0});
}

void Video_Resume()
{
    if (HasSession()) s_player->Push({CommandKind::kStart, false, 0});
}

void Video_SeekTo(double milliseconds)
{
    if (!HasSession() || !(milliseconds == milliseconds)) return;
    const double clamped = std::clamp(milliseconds, 0.0, 9.2e15);
    s_player->Push({CommandKind::kStart, true, int64_t(clamped) * 1000});
}

void Video_EnableLoop(double value)
{
    if (s_player != nullptr) s_player->loop = value > 0.5;
}

double Video_IsLooping()
{
    return s_player != nullptr && s_player->loop ? 1.0 : 0.0;
}

double Video_GetDuration()
{
    return s_player != nullptr ? double(s_player->duration / 1000) : 0.0;
}

double Video_GetPosition()
{
    if (!HasSession()) return 0.0;
    std::lock_guard<std::mutex> held(s_player->lock);
    return double(s_player->PositionLocked() / 1000);
}

double Video_GetStatus()
{
    if (s_player == nullptr) return 0.0;
    switch (s_player->state.load()) {
    case kVideoOpening:
        return 1.0;
    case kVideoPlaying:
        return 2.0;
    case kVideoPaused:
        return 3.0;
    default:
        return 0.0;
    }
}

double Video_GetFormat()
{
    return 0.0;
}

double Video_GetVolume()
{
    // The gain last given to the source: the device layer reports a gain only once a mix has
    // applied it.
    if (s_player == nullptr || s_player->source == 0 || s_player->appliedVolume < 0.0) return 1.0;
    return s_player->appliedVolume;
}

void Video_SetVolume(double volume)
{
    if (s_player == nullptr || volume == s_player->appliedVolume) return;
    s_player->requestedVolume = volume;
    ApplyVolume();
}

double Video_GetWidth()
{
    return s_player != nullptr ? double(s_player->width.load()) : 0.0;
}

double Video_GetHeight()
{
    return s_player != nullptr ? double(s_player->height.load()) : 0.0;
}

double Video_GetDrawStatus()
{
    return s_player == nullptr || s_player->state == kVideoFinished ? -1.0 : 0.0;
}

bool Video_CopyFrame(uint8_t* destination, int32_t width, int32_t height)
{
    if (s_player == nullptr || !s_player->hasFrameBuffer || destination == nullptr) return false;
    MutexGuard guard(s_frameMutex);
    const int64_t wanted = width > 0 && height > 0 ? int64_t(width) * height * 4 : 0;
    const int64_t count = std::min(wanted, s_player->frameSize);
    if (count > 0) std::memcpy(destination, s_player->frame.data(), size_t(count));
    return true;
}

void Video_Update()
{
    VideoPlayer* player = s_player;
    if (player == nullptr) return;
    std::vector<SessionEvent> events;
    {
        std::lock_guard<std::mutex> held(player->lock);
        events.swap(player->events);
    }
    for (SessionEvent event : events) HandleEvent(event);
    if (player->requestedVolume != player->appliedVolume) ApplyVolume();
    if (player->state == kVideoCloseAsked && HasSession()) {
        player->state = kVideoClosing;
        player->Push({CommandKind::kClose, false, 0});
    }
    if (player->state == kVideoClosed) {
        player->state = kVideoFinished;
        StopSession(player);
        PostVideoEvent("video_end");
    }
}

void Video_Reset()
{
    if (s_player != nullptr) FreePlayer();
}

bool Video_HasPlayer()
{
    return s_player != nullptr;
}

uint32_t Video_GetState()
{
    return s_player != nullptr ? s_player->state.load() : kVideoNew;
}

uint32_t Video_GetSoundSource()
{
    return s_player != nullptr ? s_player->source : 0;
}

void Video_Settle()
{
    if (!HasSession()) return;
    VideoPlayer* player = s_player;
    std::unique_lock<std::mutex> held(player->lock);
    const uint64_t asked = ++player->settleAsked;
    player->wake.notify_all();
    player->settled.wait(held, [&] { return player->exited || player->settleDone >= asked; });
}
