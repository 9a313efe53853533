/*
 * Keeps one playing entry per track, lets it fade in over the entry it replaced, and tells the
 * listener what happens on the way. SetAnimation puts a new entry on a track and takes the fade
 * length from the mixes stored in SkAnimationStateData. Update only advances the clocks; Apply
 * then poses the skeleton through SkAnimation_Apply, sends the events passed and drops entries
 * whose fade is over. An entry owns the one it fades from, so pointers handed out die when the
 * entry is replaced without a fade, cleared or faded out.
 */
#include "skeleton/SkAnimationState.h"

#include <algorithm>

#include "core/Convert.h"
#include "skeleton/SkSkeleton.h"

// A single shared object, because SetAnimation recognises the empty animation by its address and
// not by its name.
const SkAnimation* SkAnimation_Empty()
{
    static const SkAnimation empty = [] {
        SkAnimation a;
        a.name = "<empty>";
        return a;
    }();
    return &empty;
}

// A pair has a direction: from A to B is stored apart from B to A. Setting a pair again overwrites
// it, so GetMix finds at most one match.
void SkAnimationStateData::SetMix(const SkAnimation* from, const SkAnimation* to, float duration)
{
    for (Mix& m : m_mixes) {
        if (m.from == from && m.to == to) {
            m.duration = duration;
            return;
        }
    }
    m_mixes.push_back({from, to, duration});
}

bool SkAnimationStateData::SetMixByName(const std::string& from, const std::string& to, float duration)
{
    const SkAnimation* a = m_data->FindAnimation(from);
    const SkAnimation* b = m_data->FindAnimation(to);
    if (a == nullptr || b == nullptr) return false;
    SetMix(a, b, duration);
    return true;
}

// A stored duration of 0 is an answer too, and overrides defaultMix with a hard cut.
float SkAnimationStateData::GetMix(const SkAnimation* from, const SkAnimation* to) const
{
    for (const Mix& m : m_mixes)
        if (m.from == from && m.to == to) return m.duration;
    return defaultMix;
}

SkTrackEntry* SkAnimationState::SetAnimation(int32_t track, const SkAnimation* animation, bool loop)
{
    if (track < 0 || animation == nullptr) return nullptr;
    // Tracks skipped over stay null, which is why the loops in Update and Apply test for it.
    if (size_t(track) >= m_tracks.size()) m_tracks.resize(size_t(track) + 1);
    auto entry = std::make_unique<SkTrackEntry>();
    entry->animation = animation;
    entry->trackIndex = track;
    entry->loop = loop;
    std::unique_ptr<SkTrackEntry>& slot = m_tracks[size_t(track)];
    if (slot != nullptr) {
        if (listener != nullptr) listener(this, SkEventType::Interrupt, slot.get(), nullptr);
        const SkAnimation* from = slot->animation;
        entry->mixDuration = from == SkAnimation_Empty() || animation == SkAnimation_Empty()
                                 ? 0.0f
                                 : m_data->GetMix(from, animation);
        if (entry->mixDuration > 0) {
            // Only one level of crossfade is kept: the entry mixed from stops mixing itself.
            slot->mixingFrom.reset();
            entry->mixingFrom = std::move(slot);
        } else if (listener != nullptr) {
            // Without a fade the old entry ends now, and is told so before the assignment below
            // destroys it. With a fade, its End comes from Apply.
            listener(this, SkEventType::End, slot.get(), nullptr);
        }
    }
    slot = std::move(entry);
    if (listener != nullptr) listener(this, SkEventType::Start, slot.get(), nullptr);
    return slot.get();
}

SkTrackEntry* SkAnimationState::SetEmptyAnimation(int32_t track, float mixDuration)
{
    SkTrackEntry* entry = SetAnimation(track, SkAnimation_Empty(), false);
    if (entry != nullptr) entry->mixDuration = mixDuration;
    return entry;
}

SkTrackEntry* SkAnimationState::GetCurrent(int32_t track) const
{
    if (track < 0 || size_t(track) >= m_tracks.size()) return nullptr;
    return m_tracks[size_t(track)].get();
}

void SkAnimationState::ClearTrack(int32_t track)
{
    if (track < 0 || size_t(track) >= m_tracks.size() || m_tracks[size_t(track)] == nullptr) return;
    // Sent before the reset, so the listener still receives a live entry.
    if (listener != nullptr) listener(this, SkEventType::End, m_tracks[size_t(track)].get(), nullptr);
    m_tracks[size_t(track)].reset();
}

void SkAnimationState::Update(float delta)
{
    for (auto& entry : m_tracks) {
        if (entry == nullptr) continue;
        entry->trackTime += delta;
        if (entry->mixingFrom != nullptr) {
            // The outgoing entry's clock runs on, so its animation keeps moving while it fades.
            // Track times are not wrapped here: ApplyEntry needs the full time to count loops.
            entry->mixingFrom->trackTime += delta;
            entry->mixTime += delta;
        }
    }
}

void SkAnimationState::ApplyEntry(SkTrackEntry* entry, SkSkeleton* skeleton, float alpha, bool setup)
{
    std::vector<const SkEvent*> events;
    const float duration = entry->animation->duration;
    SkAnimation_Apply(*entry->animation, skeleton, entry->lastTime, entry->trackTime, entry->loop, &events, alpha,
                      setup);
    // Kept for the Complete test below, as lastTime moves on before the listener is called.
    const float last = entry->lastTime;
    entry->lastTime = entry->trackTime;
    if (listener == nullptr) return;
    for (const SkEvent* event : events) listener(this, SkEventType::Event, entry, event);
    // Complete: a loop passed, or the end reached.
    if (duration > 0 && last >= 0) {
        // Times and durations come from files and scripts: their quotient may pass any integer.
        const bool completed = entry->loop ? Convert_ClampToInt64(entry->trackTime / duration) >
                                                 Convert_ClampToInt64(last / duration)
                                           : last < duration && entry->trackTime >= duration;
        // With a duration of 2, going from 3.9 to 4.1 takes the quotient from 1 to 2 and completes
        // a loop. Passing several loops in one step still sends one Complete.
        if (completed) listener(this, SkEventType::Complete, entry, nullptr);
    }
}

void SkAnimationState::Apply(SkSkeleton* skeleton)
{
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        SkTrackEntry* entry = m_tracks[i].get();
        if (entry == nullptr) continue;
        // Only track 0 starts from the setup pose; higher tracks blend over what the lower ones
        // left.
        const bool setup = i == 0;
        float alpha = 1.0f;
        if (entry->mixingFrom != nullptr) {
            // The outgoing entry is posed at full weight first. The new one then blends from that
            // pose, hence setup is false for it even on track 0: 0.1 seconds into a mix of 0.4 it
            // has alpha 0.25.
            ApplyEntry(entry->mixingFrom.get(), skeleton, 1.0f, setup);
            alpha = entry->mixDuration > 0 ? std::min(1.0f, entry->mixTime / entry->mixDuration) : 1.0f;
            ApplyEntry(entry, skeleton, alpha, false);
            // Tested after posing, so the new entry has been applied at full weight once before
            // the old one is dropped.
            if (entry->mixTime >= entry->mixDuration) {
                if (listener != nullptr) listener(this, SkEventType::End, entry->mixingFrom.get(), nullptr);
                entry->mixingFrom.reset();
            }
            continue;
        }
        ApplyEntry(entry, skeleton, alpha, setup);
    }
}
