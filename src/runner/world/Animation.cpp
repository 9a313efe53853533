#include "runner/world/Animation.h"

#include <algorithm>
#include <cmath>

#include "core/Convert.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Instance.h"
#include "runner/world/FrameClock.h"
#include "sprite/SpriteQuery.h"

namespace {

constexpr int32_t kAnimationEnd = 7;
constexpr float kFrameTolerance = 1e-5f;
constexpr int32_t kSpeedPerGameFrame = 1;

// Frames per game frame of a rate counted per second; 0 when the game has no speed.
float PerGameFrame(float perSecond)
{
    const double speed = g_GameSpeed.GetFPS();
    return speed != 0.0 ? float(perSecond / speed) : 0.0f;
}

bool SequenceFactsOf(int32_t sprite, SpriteSequenceFacts* out)
{
    const AnimationSequenceServices& services = Animation_SequenceServices();
    return services.facts != nullptr && services.facts(sprite, out);
}

} // namespace

AnimationSequenceServices& Animation_SequenceServices()
{
    static AnimationSequenceServices services;
    return services;
}

float Animation_HeadForImageIndex(float x, int32_t imageCount, const SequenceFrameKey* keys, int32_t count)
{
    const SequenceFrameKey& last = keys[count - 1];
    const double loopLength = std::trunc(double(last.position) + double(last.length));
    // The whole part goes down for a negative index, so the fraction always lies in [0, 1):
    // an index below 0 shows a frame of the loop before.
    const double q = double(x) / double(imageCount);
    const double whole = std::floor(q);
    const double p = double(count) * (q - whole);
    // An index a script set to infinity or NaN leaves p NaN.
    int32_t k = Convert_ClampToInt32(p);
    double f = p - double(k);
    if (f + double(kFrameTolerance) >= 1.0) {
        f = 0.0;
        ++k;
    }
    k = std::clamp(k, 0, count - 1);
    return float(whole * loopLength + double(keys[k].position) + f * double(keys[k].length));
}

void CInstance::UpdateAnimation()
{
    // Without a sprite there are no images to wrap and nothing to ask of the sprites.
    if (m_spriteIndex < 0) {
        m_imageIndex += m_imageSpeed;
        return;
    }
    SpriteFacts sprite;
    const bool exists = SpriteQuery_Get(m_spriteIndex, &sprite);
    if (g_GeneralInfo.CurrentRuntime() && exists) {
        SpriteSequenceFacts sequence;
        if (SequenceFactsOf(m_spriteIndex, &sequence)) {
            const AnimationSequenceServices& services = Animation_SequenceServices();
            if (sequence.frameKeys != nullptr && sequence.frameKeyCount > 0 && sprite.frameCount > 0 &&
                services.frameAtHead != nullptr) {
                // A script set image_index: the head moves to show that frame.
                const float shown = services.frameAtHead(m_spriteIndex, m_sequenceHead);
                if (std::fabs(m_imageIndex - shown) > kFrameTolerance)
                    UpdateSpriteSequence(Animation_HeadForImageIndex(m_imageIndex, sprite.frameCount,
                                                                     sequence.frameKeys, sequence.frameKeyCount),
                                         true);
            }
            const float rate = sequence.perSecond ? PerGameFrame(sequence.playbackSpeed) : sequence.playbackSpeed;
            UpdateSpriteSequence(m_sequenceHead + m_imageSpeed * m_sequenceSpeed * rate, false);
            return;
        }
        if (sprite.playbackSpeedType == kSpeedPerGameFrame)
            m_imageIndex += m_imageSpeed * sprite.playbackSpeed;
        else
            m_imageIndex += PerGameFrame(sprite.playbackSpeed) * m_imageSpeed;
    } else {
        m_imageIndex += m_imageSpeed;
    }
    // One wrap per step, not a modulo. Without images there is no animation to end.
    const float count = float(sprite.frameCount);
    if (count <= 0.0f) return;
    if (m_imageIndex >= count)
        m_imageIndex -= count;
    else if (m_imageIndex < 0.0f)
        m_imageIndex += count;
    else
        return;
    Instance_PerformEvent(this, this, EVENT_OTHER, kAnimationEnd);
}

void CInstance::UpdateSpriteSequence(float head, bool setDirectly)
{
    const AnimationSequenceServices& services = Animation_SequenceServices();
    const float previous = m_sequenceHead;
    m_sequenceHeadPrevious = previous;
    m_sequenceHead = head;
    SpriteSequenceFacts sequence;
    const bool driven = SequenceFactsOf(m_spriteIndex, &sequence);
    // The head moves by image_speed x the speed factor x the rate, so it runs the way the factor
    // says only while the rest is positive: the wrap is told the way it runs (a sprite played
    // backwards finishes at 0), and where a ping-pong head turns, the factor turns with it.
    const bool reversed = driven && m_imageSpeed * sequence.playbackSpeed < 0.0f;
    float direction = reversed ? -m_sequenceSpeed : m_sequenceSpeed;
    const bool finished = services.wrapHead != nullptr && services.wrapHead(m_spriteIndex, &m_sequenceHead, &direction);
    m_sequenceSpeed = reversed ? -direction : direction;
    if (driven && sequence.frameKeys != nullptr && services.frameAtHead != nullptr)
        m_imageIndex = services.frameAtHead(m_spriteIndex, m_sequenceHead);
    if (!setDirectly && driven && sequence.playbackSpeed != 0.0f && services.dispatchCrossedEvents != nullptr)
        services.dispatchCrossedEvents(this, m_spriteIndex, previous, m_sequenceHead);
    if (finished) Instance_PerformEvent(this, this, EVENT_OTHER, kAnimationEnd);
}
