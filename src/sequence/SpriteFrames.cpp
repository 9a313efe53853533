/*
 * Finds the image a sprite-frames track shows at a head position, and brings a head that left its
 * sequence back by the loop mode. One lookup blends from the covering key's image towards the next
 * key's, the other gives the covering key's image unblended. Both search by halving, so the
 * keyframes must stand in ascending frame order.
 */
#include "sequence/SpriteFrames.h"

#include <cmath>

#include "sequence/KeyframeStore.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceTrack.h"
#include "sequence/TrackEvaluation.h"

namespace {

// The span is half open: a key at frame 10 with length 5 covers 10 up to but not including 15. A
// stretched key lasts until the next one starts, and the last stretched key has no end.
bool Covers(const std::vector<CKeyframe*>& keyframes, size_t i, float p)
{
    const CKeyframe& k = *keyframes[i];
    if (p < k.m_frame) return false;
    if (!k.m_stretch) return p < k.m_frame + k.m_length;
    if (i + 1 == keyframes.size()) return true;
    return p < k.m_frame + (keyframes[i + 1]->m_frame - k.m_frame);
}

bool ImageOf(const CKeyframe* keyframe, float* out)
{
    const CTrackKeyBase* key = keyframe ? keyframe->FirstKey() : nullptr;
    if (!key) return false;
    *out = float(static_cast<const CSpriteFramesTrackKey*>(key)->m_imageIndex);
    return true;
}

} // namespace

float Sequence_EvaluateSpriteFrames(const CSequenceBaseTrack* track, float p)
{
    const CKeyframeStore* store = track ? track->GetKeyframeStore() : nullptr;
    if (!store || store->Kind() != KeyDataKind::SpriteFrames) return -1.0f;
    const std::vector<CKeyframe*>& keyframes = store->Keyframes();
    const CKeyframe* k = nullptr;
    size_t at = 0;
    if (!keyframes.empty()) {
        size_t low = 0;
        size_t high = keyframes.size();
        size_t mid = high / 2;
        // The loop ends once mid meets low without testing that key, so it is tested afterwards;
        // key 0 and a lone key are found only there.
        while (mid != low) {
            if (Covers(keyframes, mid, p)) break;
            if (keyframes[mid]->m_frame > p)
                high = mid;
            else
                low = mid;
            mid = (low + high) / 2;
        }
        if (Covers(keyframes, mid, p)) {
            k = keyframes[mid];
            at = mid;
        }
    }
    const CKeyframe* n = k && at + 1 < keyframes.size() ? keyframes[at + 1] : nullptr;
    float kIndex = 0.0f;
    float nIndex = 0.0f;
    const bool nHas = ImageOf(n, &nIndex);
    // A covering key without an image borrows the next key's. With no covering key there is no
    // next one either, and the result is -1.
    if (!k || !ImageOf(k, &kIndex)) return nHas ? nIndex : -1.0f;
    // Image 0 at frame 0 and image 1 at frame 4 give 0.25 at p = 1.
    if (nHas) return kIndex + (p - k->m_frame) / (n->m_frame - k->m_frame) * (nIndex - kIndex);
    // The last image of a run advances by one image across its keyframe.
    float end = k->m_frame + k->m_length;
    // A stretched last key may have length 0; one frame stands in for it to keep the division
    // below defined.
    if (end == k->m_frame) end += 1.0f;
    return kIndex + (p - k->m_frame) / (end - k->m_frame) * ((kIndex + 1.0f) - kIndex);
}

bool Sequence_SpriteFramesKeyImage(const CSequence* sequence, float head, float* image)
{
    const CSequenceBaseTrack* frames = sequence->m_firstTrack;
    const CKeyframeStore* store = frames && frames->m_type == TRACK_SPRITE_FRAMES ? frames->GetKeyframeStore()
                                                                                  : nullptr;
    if (!store) return false;
    // The sequence length lets a head exactly on the end still find the last key.
    const int32_t at = KeyframeStore_FindKeyframeAt(store, head, sequence->m_length);
    if (at < 0 || !ImageOf(store->Keyframes()[size_t(at)], image)) *image = -1.0f;
    return true;
}

float Sequence_PositiveRemainder(float a, float b)
{
    if (b <= 0.0f) return a;
    // fmod keeps the sign of a, hence the second round: -1 with b = 10 gives -1, then 9, then 9.
    return std::fmod(std::fmod(a, b) + b, b);
}

void Sequence_WrapHead(const CSequence* sequence, float* head, float* direction, bool* finished, bool* wrapped)
{
    *finished = false;
    if (!sequence) return;
    const float length = sequence->m_length;
    switch (sequence->m_loopMode) {
    case SEQUENCE_PLAY_ONCE:
        // Standing on an end is not enough to finish: a head at 0 that runs forward is merely at
        // its start.
        if (*head <= 0.0f) {
            *head = 0.0f;
            if (*direction < 0.0f) *finished = *wrapped = true;
        } else if (*head >= length) {
            *head = length;
            if (*direction > 0.0f) *finished = *wrapped = true;
        }
        break;
    case SEQUENCE_LOOP:
        if (*head < 0.0f || *head >= length) {
            *wrapped = true;
            *head = Sequence_PositiveRemainder(*head, length);
        }
        break;
    case SEQUENCE_PING_PONG:
        if (*head < 0.0f || *head >= length) {
            if (*head < 0.0f) *head = -*head;
            // With length 10, a head of 12 has remainder 2 on pass 1, which is odd, so it becomes
            // 8 running backwards. A head of 23 is on pass 2 and becomes 3 running forwards; -3 is
            // mirrored to 3 first.
            const float r = Sequence_PositiveRemainder(*head, length);
            const double n = length != 0.0f ? std::trunc(double(*head / length)) : 0.0;
            const bool odd = std::fmod(n, 2.0) != 0.0;
            *head = odd ? length - r : r;
            *direction = odd ? -1.0f : 1.0f;
            *wrapped = true;
        }
        break;
    default:
        break;
    }
}
