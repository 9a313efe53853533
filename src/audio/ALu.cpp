#include "audio/ALu.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "audio/ALCdevice.h"
#include "audio/PTOpenALInternal.h"
#include "core/Console.h"
#include "platform/Clock.h"

// Design notes.
//
// A block is mixed in float into a process-wide mix buffer, then converted once to the device's
// format. Each source is first resampled into a scratch buffer by the sample mixer for its
// buffer's layout (linear interpolation between neighbouring frames, reading the buffer's own
// bytes), then added into the mix with per-output gains that ramp linearly over the block, so a
// gain change never clicks. Both buffers grow to the largest block seen and are never shrunk:
// once grown, a block allocates nothing.
//
// The mixer reads positions but never moves them; aluPostMix advances every playing source by
// the same step arithmetic afterwards. That keeps a source's position exact in whole steps even
// when it is not heard (listener mask, no sample mixer), so sounds end on time either way.
//
// Positions are checked against their buffer before every read: an offset set past the end, a
// buffer with no frames, or a queue successor of another layout ends the block's reading rather
// than reading outside a buffer, and a buffer with no frames ends play instead of looping on
// the spot.

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr int kLutQuarter = 128;
// Below this a ramp step is treated as no change at all, and below kSilentGain a gain adds
// nothing worth the multiply.
constexpr float kRampEpsilon = 1.1920929e-07f;
constexpr float kSilentGain = 0.001f;

struct FormatInfo {
    ALenum format;
    uint8_t bytes;
    uint8_t channels;
};

constexpr FormatInfo kFormats[] = {
    {AL_FORMAT_MONO8, 1, 1},         {AL_FORMAT_MONO16, 2, 1},         {AL_FORMAT_STEREO8, 1, 2},
    {AL_FORMAT_STEREO16, 2, 2},      {AL_FORMAT_QUAD8, 1, 4},          {AL_FORMAT_QUAD16, 2, 4},
    {AL_FORMAT_QUAD32, 4, 4},        {AL_FORMAT_51CHN8, 1, 6},         {AL_FORMAT_51CHN16, 2, 6},
    {AL_FORMAT_51CHN32, 4, 6},       {AL_FORMAT_61CHN8, 1, 7},         {AL_FORMAT_61CHN16, 2, 7},
    {AL_FORMAT_61CHN32, 4, 7},       {AL_FORMAT_71CHN8, 1, 8},         {AL_FORMAT_71CHN16, 2, 8},
    {AL_FORMAT_71CHN32, 4, 8},       {AL_FORMAT_QUAD8_LOKI, 1, 4},     {AL_FORMAT_QUAD16_LOKI, 2, 4},
    {AL_FORMAT_MONO_FLOAT32, 4, 1},  {AL_FORMAT_STEREO_FLOAT32, 4, 2}, {AL_FORMAT_MONO_DOUBLE, 8, 1},
    {AL_FORMAT_STEREO_DOUBLE, 8, 2},
};

const FormatInfo* FindFormat(ALenum format)
{
    for (const FormatInfo& info : kFormats) {
        if (info.format == format) return &info;
    }
    return nullptr;
}

// --- Speaker layouts ---

struct Speaker {
    int channel;
    float degrees;
};

struct SpeakerLayout {
    ALenum formats[3];
    int speakerCount;
    int pannedCount;
    Speaker panned[7]; // ascending angle
    int slots[8];      // the channel each output slot carries
};

// Four-channel devices take front left, front right, back left, back right, which is also where
// the stereo-source weights put left and right; the panning table still runs in angle order.
constexpr SpeakerLayout kLayouts[] = {
    {{AL_FORMAT_MONO8, AL_FORMAT_MONO16, AL_FORMAT_MONO_FLOAT32}, 1, 1, {{kFrontCenter, 0}}, {kFrontCenter}},
    {{AL_FORMAT_STEREO8, AL_FORMAT_STEREO16, AL_FORMAT_STEREO_FLOAT32},
     2,
     2,
     {{kFrontLeft, -90}, {kFrontRight, 90}},
     {kFrontLeft, kFrontRight}},
    {{AL_FORMAT_QUAD8, AL_FORMAT_QUAD16, AL_FORMAT_QUAD32},
     4,
     4,
     {{kBackLeft, -135}, {kFrontLeft, -45}, {kFrontRight, 45}, {kBackRight, 135}},
     {kFrontLeft, kFrontRight, kBackLeft, kBackRight}},
    {{AL_FORMAT_51CHN8, AL_FORMAT_51CHN16, AL_FORMAT_51CHN32},
     6,
     5,
     {{kBackLeft, -110}, {kFrontLeft, -30}, {kFrontCenter, 0}, {kFrontRight, 30}, {kBackRight, 110}},
     {kFrontLeft, kFrontRight, kFrontCenter, kLowFrequency, kBackLeft, kBackRight}},
    {{AL_FORMAT_61CHN8, AL_FORMAT_61CHN16, AL_FORMAT_61CHN32},
     7,
     6,
     {{kSideLeft, -90}, {kFrontLeft, -30}, {kFrontCenter, 0}, {kFrontRight, 30}, {kSideRight, 90}, {kBackCenter, 180}},
     {kFrontLeft, kFrontRight, kFrontCenter, kLowFrequency, kSideLeft, kSideRight, kBackCenter}},
    {{AL_FORMAT_71CHN8, AL_FORMAT_71CHN16, AL_FORMAT_71CHN32},
     8,
     7,
     {{kBackLeft, -150},
      {kSideLeft, -90},
      {kFrontLeft, -30},
      {kFrontCenter, 0},
      {kFrontRight, 30},
      {kSideRight, 90},
      {kBackRight, 150}},
     {kFrontLeft, kFrontRight, kFrontCenter, kLowFrequency, kSideLeft, kSideRight, kBackLeft, kBackRight}},
};

const SpeakerLayout* FindLayout(uint32_t format)
{
    for (const SpeakerLayout& layout : kLayouts) {
        for (ALenum f : layout.formats) {
            if (uint32_t(f) == format) return &layout;
        }
    }
    return nullptr;
}

// The direction of panning position p, in radians, clockwise from the front.
float PositionAngle(int p)
{
    const int q = kLutQuarter;
    if (p < q) return float(std::atan(double(p) / double(q - p)));
    if (p < 2 * q) return kHalfPi + float(std::atan(double(p - q) / double(2 * q - p)));
    if (p < 3 * q) return float(std::atan(double(p - 2 * q) / double(3 * q - p))) - kPi;
    return float(std::atan(double(p - 3 * q) / double(4 * q - p))) - kHalfPi;
}

void FillPanningRow(float (&row)[kSpeakerChannels], const SpeakerLayout& layout, float theta)
{
    const int n = layout.pannedCount;
    float angles[7];
    for (int s = 0; s < n; ++s) angles[s] = layout.panned[s].degrees * kPi / 180.0f;

    for (int s = 0; s + 1 < n; ++s) {
        if (angles[s] <= theta && theta < angles[s + 1]) {
            float alpha = kHalfPi * (theta - angles[s]) / (angles[s + 1] - angles[s]);
            row[layout.panned[s].channel] = std::cos(alpha);
            row[layout.panned[s + 1].channel] = std::sin(alpha);
            return;
        }
    }
    // Between the last speaker and the first, across the back.
    if (theta < angles[0]) theta += kTwoPi;
    float alpha = kHalfPi * (theta - angles[n - 1]) / (kTwoPi + angles[0] - angles[n - 1]);
    row[layout.panned[n - 1].channel] = std::cos(alpha);
    row[layout.panned[0].channel] = std::sin(alpha);
}

// --- Vectors ---

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Into the listener's frame: x right, y up, z backwards.
void ToListenerSpace(const float right[3], const float up[3], const float forward[3], const float v[3], float out[3])
{
    out[0] = Dot(right, v);
    out[1] = Dot(up, v);
    out[2] = -Dot(forward, v);
}

// --- Distance attenuation ---

float ClampDistance(float distance, float reference, float maximum)
{
    distance = std::max(distance, reference);
    return std::min(distance, maximum);
}

float InverseAttenuation(float distance, float reference, float rolloff)
{
    if (reference > 0.0f) {
        float x = (distance - reference) * rolloff + reference;
        if (x > 0.0f) return reference / x;
    }
    return 1.0f;
}

float LinearAttenuation(float distance, float reference, float maximum, float rolloff)
{
    if (maximum == reference) return 1.0f;
    return 1.0f - rolloff * (std::min(distance, maximum) - reference) / (maximum - reference);
}

float ExponentAttenuation(float distance, float reference, float rolloff)
{
    if (distance > 0.0f && reference > 0.0f) {
        return float(std::pow(double(distance / reference), double(-rolloff)));
    }
    return 1.0f;
}

// The share left at distance d of a curve faded to nothing at the maximum distance.
double FadeToMaximum(float distance, float reference, float maximum)
{
    return std::pow(double((maximum - distance) / (maximum - reference)), double(distance / maximum));
}

float Attenuation(const ALsource* source, float distance)
{
    const float ref = source->referenceDistance;
    const float max = source->maxDistance;
    const float rolloff = source->rolloffFactor;
    switch (source->distanceModel) {
    case AL_INVERSE_DISTANCE:
        return InverseAttenuation(distance, ref, rolloff);
    case AL_INVERSE_DISTANCE_CLAMPED:
        if (max < ref) return 1.0f;
        return InverseAttenuation(ClampDistance(distance, ref, max), ref, rolloff);
    case AL_LINEAR_DISTANCE:
        return LinearAttenuation(distance, ref, max, rolloff);
    case AL_LINEAR_DISTANCE_CLAMPED:
        if (max < ref) return 1.0f;
        return LinearAttenuation(ClampDistance(distance, ref, max), ref, max, rolloff);
    case AL_EXPONENT_DISTANCE:
        return ExponentAttenuation(distance, ref, rolloff);
    case AL_EXPONENT_DISTANCE_CLAMPED:
        if (max < ref) return 1.0f;
        return ExponentAttenuation(ClampDistance(distance, ref, max), ref, rolloff);
    case AL_INVERSE_DISTANCE_FADED: {
        if (!(ref < max)) return 1.0f;
        float d = ClampDistance(distance, ref, max);
        if (ref <= 0.0f) return 1.0f;
        float x = (d - ref) * rolloff + ref;
        if (x <= 0.0f) return 1.0f;
        return float(FadeToMaximum(d, ref, max) * double(ref / x));
    }
    case AL_EXPONENT_DISTANCE_FADED: {
        if (!(ref < max)) return 1.0f;
        float d = ClampDistance(distance, ref, max);
        if (ref <= 0.0f) return 1.0f;
        return float(FadeToMaximum(d, ref, max) * std::pow(double(d / ref), double(-rolloff)));
    }
    default:
        return 1.0f;
    }
}

float ConeGain(const ALsource* source, const float toListener[3], const float direction[3])
{
    // Rounding can push the cosine of two unit vectors just past 1, where acos has no answer.
    float cosine = std::clamp(Dot(toListener, direction), -1.0f, 1.0f);
    float angle = std::acos(cosine) * 180.0f / kPi;
    const float inner = source->coneInnerAngle;
    const float outer = source->coneOuterAngle;
    const float outerGain = source->coneOuterGain;
    if (angle >= inner && angle <= outer) {
        // A cone whose edges coincide has no width to interpolate across.
        if (outer <= inner) return 1.0f;
        return 1.0f + (outerGain - 1.0f) * (angle - inner) / (outer - inner);
    }
    if (angle > outer) return outerGain;
    return 1.0f;
}

float LimitVelocity(float velocity, float limit)
{
    if (velocity >= limit) return limit - 1.0f;
    if (velocity <= -limit) return 1.0f - limit;
    return velocity;
}

// --- Sample mixers ---

// Reads channel c of a frame of the given sample type as a float in [-1, 1).
template <typename Sample>
float ReadSample(const uint8_t* frame, int c);

template <>
float ReadSample<uint8_t>(const uint8_t* frame, int c)
{
    return float(int(frame[c]) - 128) * 0.0078125f;
}

template <>
float ReadSample<int16_t>(const uint8_t* frame, int c)
{
    int16_t value;
    std::memcpy(&value, frame + c * sizeof value, sizeof value);
    return float(value) * 3.0517578e-05f;
}

template <>
float ReadSample<float>(const uint8_t* frame, int c)
{
    float value;
    std::memcpy(&value, frame + c * sizeof value, sizeof value);
    return value;
}

const ALbuffer* QueueSuccessor(const ALsource* source, const ALbuffer* buffer)
{
    return buffer->queuedOn == source ? buffer->queueNext : nullptr;
}

uint32_t SampleStep(const ALsource* source, const ALbuffer* buffer, const ALCdevice_struct* device)
{
    float step = source->pitchRatio * source->pitch * float(buffer->frequency) / float(device->m_frequency) *
                 float(kPositionFractionOne);
    return AL_TruncToU32(step);
}

// Moves a position that ran past its buffer's end to where play goes on: the loop start of the
// same buffer for a looping source, else the next buffer of its queue, so long as that buffer
// has the block's layout. False when play ends there.
bool WrapPosition(const ALsource* source, uint32_t format, const ALbuffer*& buffer, uint32_t& offset)
{
    while (offset >= buffer->sampleFrames) {
        if (source->looping && buffer->sampleFrames > buffer->loopStart) {
            offset = buffer->loopStart + (offset - buffer->sampleFrames) % (buffer->sampleFrames - buffer->loopStart);
            continue;
        }
        const ALbuffer* next = QueueSuccessor(source, buffer);
        if (!next || next->format != format) return false;
        offset = next->loopStart + (offset - buffer->sampleFrames);
        buffer = next;
    }
    return true;
}

// The frame after the last one of a buffer: the loop start again for a looping source, else
// the loop start of the queue successor; the current frame itself where there is none. At the
// first frame of a block it is the successor's whether or not the source loops.
const uint8_t* FrameAfterEnd(const ALsource* source, uint32_t format, const ALbuffer* buffer, const uint8_t* current,
                             bool firstOfBlock)
{
    const ALbuffer* next = (source->looping && !firstOfBlock) ? buffer : QueueSuccessor(source, buffer);
    if (!next || next->format != format || next->loopStart >= next->sampleFrames) return current;
    return next->data + size_t(next->loopStart) * next->frameSize;
}

template <int Channels, typename Sample>
uint32_t MixSamples(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                    const ALCdevice_struct* device)
{
    const uint32_t format = buffer->format;
    const uint32_t step = SampleStep(source, buffer, device);
    uint32_t offset = source->sampleOffset;
    uint32_t fraction = source->positionFraction;
    if (!WrapPosition(source, format, buffer, offset)) return 0;

    for (uint32_t k = 0; k < frames; ++k) {
        const uint8_t* current = buffer->data + size_t(offset) * buffer->frameSize;
        const uint8_t* next = offset + 1 < buffer->sampleFrames
                                  ? current + buffer->frameSize
                                  : FrameAfterEnd(source, format, buffer, current, k == 0);
        const float f = float(fraction) / float(kPositionFractionOne);
        for (int c = 0; c < Channels; ++c) {
            scratch[k * Channels + c] = ReadSample<Sample>(current, c) * (1.0f - f) + ReadSample<Sample>(next, c) * f;
        }
        fraction += step;
        offset += fraction >> kPositionFractionBits;
        fraction &= kPositionFractionMask;
        if (offset >= buffer->sampleFrames && !WrapPosition(source, format, buffer, offset)) return k + 1;
    }
    return frames;
}

ALuSampleMixer SampleMixerFor(uint32_t channels, uint32_t bytes)
{
    if (channels == 1 && bytes == 1) return Mix_Mono8;
    if (channels == 1 && bytes == 2) return Mix_Mono16;
    if (channels == 1 && bytes == 4) return Mix_MonoFloat;
    if (channels == 2 && bytes == 1) return Mix_Stereo8;
    if (channels == 2 && bytes == 2) return Mix_Stereo16;
    if (channels == 2 && bytes == 4) return Mix_StereoFloat;
    return nullptr;
}

// --- Block state ---

// A float array that grows to the largest block and stays there.
class GrowingFloats {
public:
    float* Reserve(size_t count)
    {
        if (count > m_capacity) {
            void* grown = MemoryManager::ReAlloc(m_data, count * sizeof(float), "ALu", __LINE__, false);
            if (!grown) return nullptr;
            m_data = static_cast<float*>(grown);
            m_capacity = count;
        }
        return m_data;
    }

private:
    float* m_data = nullptr;
    size_t m_capacity = 0;
};

// Used only under the context's critical section; they live for the process.
GrowingFloats s_mixBuffer;
GrowingFloats s_scratchBuffer;
std::atomic<int64_t> s_lastMixTime{0};

bool IsPlayingWithBuffer(const ALsource* source)
{
    return source->state == AL_PLAYING && source->currentBuffer != nullptr;
}

bool IsHeard(const ALsource* source, const ALCdevice_struct* device)
{
    return (source->listenerMask & device->m_listenerMask) != 0;
}

void MixSource(ALsource* source, const ALCcontext* context, const ALCdevice_struct* device, float* mix, float* scratch,
               int outputChannels, uint32_t frames)
{
    const ALbuffer* buffer = source->currentBuffer;
    const uint32_t channels = aluChannelsFromFormat(ALenum(buffer->format));
    const uint32_t bytes = aluBytesFromFormat(ALenum(buffer->format));

    // A source started during a frame enters the block where that frame's tick fell after the
    // last mix, so sounds keep the spacing the game gave them.
    uint32_t delay = 0;
    uint32_t count = frames;
    source->framesMixedLastBlock = 0;
    const int64_t lastMix = s_lastMixTime.load(std::memory_order_relaxed);
    if (source->sampleOffset == 0 && lastMix > 0) {
        int64_t frameDelay = (source->playTime - lastMix) * int64_t(buffer->frequency) / 1'000'000;
        if (frameDelay >= 1 && frameDelay < int64_t(frames)) {
            delay = uint32_t(frameDelay);
            count = frames - delay;
            source->framesMixedLastBlock = int32_t(count);
        }
    }

    const bool justStarted = source->justStarted != 0;
    if (justStarted) {
        float start[10];
        source->appliedGain = source->gain;
        CalcSourceParams(source, context, device, source->gain, start);
        std::copy(start, start + kMaxOutputChannels, source->currentGains);
        source->currentPitchRatio = start[9];
        source->justStarted = 0;
    }
    float target[10];
    CalcSourceParams(source, context, device, source->gain, target);
    source->pitchRatio = target[9];

    // A buffer never filled has nothing to read; aluPostMix ends it.
    if (buffer->sampleFrames == 0) return;
    ALuSampleMixer mixer = SampleMixerFor(channels, bytes);
    if (!mixer) {
        g_DebugConsole->Output("no mixing function for %d source channels %d source bytes\n", int(channels),
                               int(bytes));
        return;
    }

    uint32_t produced = mixer(scratch, count, buffer, source, device);
    MixWithGains(int(channels), scratch, outputChannels, mix, source->currentGains, target, justStarted ? 0 : count,
                 delay, std::min(produced, count));
    std::copy(target, target + kMaxOutputChannels, source->currentGains);
    source->currentPitchRatio = target[9];
    source->appliedGain = source->gain;
}

void WriteOutput(const float* mix, void* out, size_t samples, uint32_t bytes)
{
    if (bytes == 4) {
        std::memcpy(out, mix, samples * sizeof(float));
        return;
    }
    if (bytes != 2) return;
    int16_t* pcm = static_cast<int16_t*>(out);
    for (size_t i = 0; i < samples; ++i) {
        float value = mix[i] * 32768.0f;
        if (value > 32767.0f)
            value = 32767.0f;
        else if (value < -32768.0f)
            value = -32768.0f;
        else if (std::isnan(value))
            value = 0.0f;
        pcm[i] = int16_t(value);
    }
}

// Moves a source whose position passed its buffer's end on to where play continues, or stops it.
void AdvancePastEnd(ALsource* source)
{
    ALbuffer* buffer = source->currentBuffer;
    while (buffer && source->sampleOffset >= buffer->sampleFrames) {
        if (source->looping && buffer->sampleFrames > buffer->loopStart) {
            // The same as stepping back by the loop's length until inside the buffer.
            source->sampleOffset = buffer->loopStart + (source->sampleOffset - buffer->sampleFrames) %
                                                           (buffer->sampleFrames - buffer->loopStart);
        } else if (buffer->queuedOn == source) {
            source->sampleOffset -= buffer->sampleFrames;
            buffer = buffer->queueNext;
            source->currentBuffer = buffer;
            ++source->buffersProcessed;
            if (!buffer) {
                source->state = AL_STOPPED;
                source->sampleOffset = 0;
            }
        } else {
            source->state = AL_STOPPED;
            source->sampleOffset = 0;
            return;
        }
    }
}

} // namespace

ALuint aluBytesFromFormat(ALenum format)
{
    const FormatInfo* info = FindFormat(format);
    return info ? info->bytes : 0;
}

ALuint aluChannelsFromFormat(ALenum format)
{
    const FormatInfo* info = FindFormat(format);
    return info ? info->channels : 0;
}

uint32_t Mix_Mono8(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                   const ALCdevice_struct* device)
{
    return MixSamples<1, uint8_t>(scratch, frames, buffer, source, device);
}

uint32_t Mix_Mono16(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                    const ALCdevice_struct* device)
{
    return MixSamples<1, int16_t>(scratch, frames, buffer, source, device);
}

uint32_t Mix_MonoFloat(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                       const ALCdevice_struct* device)
{
    return MixSamples<1, float>(scratch, frames, buffer, source, device);
}

uint32_t Mix_Stereo8(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                     const ALCdevice_struct* device)
{
    return MixSamples<2, uint8_t>(scratch, frames, buffer, source, device);
}

uint32_t Mix_Stereo16(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                      const ALCdevice_struct* device)
{
    return MixSamples<2, int16_t>(scratch, frames, buffer, source, device);
}

uint32_t Mix_StereoFloat(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                         const ALCdevice_struct* device)
{
    return MixSamples<2, float>(scratch, frames, buffer, source, device);
}

void aluInitPanning(ALCdevice_struct* device)
{
    const SpeakerLayout* layout = FindLayout(device->m_format);
    if (!layout) return;

    device->m_speakerCount = layout->speakerCount;
    for (int p = 0; p < kPanningPositions; ++p) {
        float(&row)[kSpeakerChannels] = device->m_panningTable[p];
        std::fill(std::begin(row), std::end(row), 0.0f);
        if (layout->pannedCount == 1) {
            row[kFrontCenter] = 1.0f;
        } else {
            FillPanningRow(row, *layout, PositionAngle(p));
        }
    }
    std::fill(std::begin(device->m_speakerChannels), std::end(device->m_speakerChannels), 0);
    std::copy(layout->slots, layout->slots + layout->speakerCount, device->m_speakerChannels);
}

int aluCart2LUTpos(float re, float im)
{
    float sum = std::fabs(re) + std::fabs(im);
    int position = 0;
    if (sum > 0.0f) position = AL_TruncToI32(float(kLutQuarter) * std::fabs(im) / sum + 0.5f);
    if (re < 0.0f) position = 2 * kLutQuarter - position;
    if (im < 0.0f) position = 4 * kLutQuarter - position;
    return ((position % kPanningPositions) + kPanningPositions) % kPanningPositions;
}

void aluNormalize(float vector[3])
{
    float length = std::sqrt(Dot(vector, vector));
    if (length > 0.0f) {
        vector[0] /= length;
        vector[1] /= length;
        vector[2] /= length;
    }
}

void CalcSourceParams(const ALsource* source, const ALCcontext* context, const ALCdevice_struct* device, float gain,
                      float out[10])
{
    float position[3] = {}, velocity[3] = {}, direction[3] = {}, listenerVelocity[3] = {};
    if (source->sourceRelative) {
        std::copy(source->position, source->position + 3, position);
        std::copy(source->velocity, source->velocity + 3, velocity);
        std::copy(source->direction, source->direction + 3, direction);
    } else {
        float forward[3], up[3], right[3];
        std::copy(context->listenerForward, context->listenerForward + 3, forward);
        std::copy(context->listenerUp, context->listenerUp + 3, up);
        aluNormalize(forward);
        aluNormalize(up);
        Cross(forward, up, right);
        aluNormalize(right);
        const float relative[3] = {source->position[0] - context->listenerPosition[0],
                                   source->position[1] - context->listenerPosition[1],
                                   source->position[2] - context->listenerPosition[2]};
        ToListenerSpace(right, up, forward, relative, position);
        ToListenerSpace(right, up, forward, source->velocity, velocity);
        ToListenerSpace(right, up, forward, source->direction, direction);
        ToListenerSpace(right, up, forward, context->listenerVelocity, listenerVelocity);
    }

    float toListener[3] = {-position[0], -position[1], -position[2]};
    aluNormalize(toListener);
    aluNormalize(direction);
    const float distance = std::sqrt(Dot(position, position));

    float sourceGain = ConeGain(source, toListener, direction) * Attenuation(source, distance) * gain;
    sourceGain = std::min(sourceGain, source->maxGain);
    sourceGain = std::max(sourceGain, source->minGain);
    sourceGain *= context->listenerGain;

    const int speakers = std::min<int>(device->m_speakerCount, kSpeakerChannels);
    if (source->nonSpatial) {
        for (int i = 0; i < kMaxOutputChannels; ++i) out[i] = i < speakers ? sourceGain : 0.0f;
        out[9] = 1.0f;
        return;
    }

    float pitchRatio = 1.0f;
    const float doppler = source->dopplerFactor * context->dopplerFactor;
    if (doppler != 0.0f) {
        const float speed = context->speedOfSound * context->dopplerVelocity;
        const float limit = speed / doppler;
        const float sourceSpeed = LimitVelocity(Dot(toListener, velocity), limit);
        const float listenerSpeed = LimitVelocity(Dot(toListener, listenerVelocity), limit);
        pitchRatio = (speed - listenerSpeed * doppler) / (speed - sourceSpeed * doppler);
    }
    out[9] = pitchRatio;

    const float scale = std::max(distance, source->referenceDistance);
    float x = position[0];
    float z = position[2];
    if (scale > 0.0f) {
        x /= scale;
        z /= scale;
    }
    const int lutPosition = aluCart2LUTpos(-z, x);
    const float directionGain = std::sqrt(x * x + z * z);
    const float ambient = (1.0f / std::sqrt(float(device->m_speakerCount))) * (1.0f - directionGain);
    for (int i = 0; i < kMaxOutputChannels; ++i) {
        if (i >= speakers) {
            out[i] = 0.0f;
            continue;
        }
        const int channel = device->m_speakerChannels[i];
        out[i] = channel == kLowFrequency
                     ? sourceGain
                     : (directionGain * device->m_panningTable[lutPosition][channel] + ambient) * sourceGain;
    }
}

float ChannelCoefficient(int sourceChannels, int outputChannels, int sourceChannel, int outputChannel)
{
    if (sourceChannels == 1) return 1.0f;
    if (sourceChannels != 2) return 0.0f;
    const int c = sourceChannel;
    const int o = outputChannel;
    switch (outputChannels) {
    case 1:
        return 0.5f;
    case 2:
        return o == c ? 1.0f : 0.0f;
    case 4:
        return o % 2 == c ? 1.0f : 0.0f;
    case 6:
        if (o == 2 || o == 3) return 0.5f;
        return o == c || o == c + 4 ? 1.0f : 0.0f;
    case 8:
        if (o == 2 || o == 3) return 0.5f;
        return o == c || o == c + 4 || o == c + 6 ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

void MixWithGains(int sourceChannels, const float* scratch, int outputChannels, float* out, float* currentGains,
                  const float* targetGains, uint32_t ramp, uint32_t first, uint32_t frames)
{
    for (int c = 0; c < sourceChannels; ++c) {
        for (int o = 0; o < outputChannels; ++o) {
            const float weight = ChannelCoefficient(sourceChannels, outputChannels, c, o);
            const float start = weight * currentGains[o];
            const float step = ramp < 1 ? 0.0f : (weight * targetGains[o] - start) / float(ramp);
            float gain = start;
            uint32_t k = 0;
            if (std::fabs(step) > kRampEpsilon) {
                const uint32_t rampFrames = std::min(frames, ramp);
                for (; k < rampFrames; ++k) {
                    out[(first + k) * outputChannels + o] += (start + float(k) * step) *
                                                             scratch[k * sourceChannels + c];
                }
                gain = ramp <= frames ? targetGains[o] : start + float(rampFrames) * step;
                currentGains[o] = gain;
            }
            if (std::fabs(gain) > kSilentGain) {
                for (; k < frames; ++k) {
                    out[(first + k) * outputChannels + o] += gain * scratch[k * sourceChannels + c];
                }
            }
        }
    }
}

void aluMixData(ALCdevice_struct* device, void* out, uint32_t frames)
{
    ALContextLock lock;
    const ALCcontext* context = lock.Get();
    if (!context) return;

    const int outputChannels = int(aluChannelsFromFormat(ALenum(device->m_format)));
    const uint32_t outputBytes = aluBytesFromFormat(ALenum(device->m_format));
    const size_t samples = size_t(frames) * size_t(outputChannels);

    uint32_t widestSource = 1;
    for (const ALsource* s = context->sourceHead; s; s = s->next) {
        if (IsPlayingWithBuffer(s) && IsHeard(s, device)) {
            widestSource = std::max(widestSource, aluChannelsFromFormat(ALenum(s->currentBuffer->format)));
        }
    }
    float* mix = s_mixBuffer.Reserve(std::max<size_t>(samples, 1));
    float* scratch = s_scratchBuffer.Reserve(std::max<size_t>(size_t(frames) * widestSource, 1));
    if (!mix || !scratch) return;
    std::fill(mix, mix + samples, 0.0f);

    for (ALsource* s = context->sourceHead; s; s = s->next) {
        if (!IsPlayingWithBuffer(s)) continue;
        if (IsHeard(s, device)) {
            MixSource(s, context, device, mix, scratch, outputChannels, frames);
        } else {
            // Not heard here, but it advances at the rate it would be heard at.
            float target[10];
            CalcSourceParams(s, context, device, s->gain, target);
            s->pitchRatio = target[9];
        }
    }

    WriteOutput(mix, out, samples, outputBytes);
    s_lastMixTime.store(Clock_Microseconds(), std::memory_order_relaxed);
}

void aluPostMix(ALCdevice_struct* device, uint32_t frames)
{
    ALContextLock lock;
    const ALCcontext* context = lock.Get();
    if (!context) return;

    for (ALsource* s = context->sourceHead; s; s = s->next) {
        if (!IsPlayingWithBuffer(s)) continue;
        const uint32_t count = s->framesMixedLastBlock > 0 ? uint32_t(s->framesMixedLastBlock) : frames;
        s->positionFraction += SampleStep(s, s->currentBuffer, device) * count;
        s->sampleOffset += s->positionFraction >> kPositionFractionBits;
        s->positionFraction &= kPositionFractionMask;
        AdvancePastEnd(s);
    }
}

int64_t aluGetLastMixTime()
{
    return s_lastMixTime.load(std::memory_order_relaxed);
}

void aluSetLastMixTime(int64_t microseconds)
{
    s_lastMixTime.store(microseconds, std::memory_order_relaxed);
}
