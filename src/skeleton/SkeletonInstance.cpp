/*
 * Turns a skeleton description into one posed, animated copy. Reset builds the skeleton, mix table
 * and animation state; Update converts a change of image index into animation time, applies it,
 * then computes world transforms and bounds. The animation, skin and attachment setters change
 * that state between updates, and the dirty flag makes the next Update pose again even when index
 * and placement are equal. Animation events leave through the event queue, and calls into the
 * world go through a table of hooks. Bone data edits write to the description that copies share,
 * while bone state edits touch only this copy's skeleton.
 */
#include "skeleton/SkeletonInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Console.h"
#include "core/Convert.h"
#include "core/RValue.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "skeleton/SkAnimationState.h"
#include "skeleton/SkAtlas.h"
#include "skeleton/SkBounds.h"
#include "skeleton/SkData.h"
#include "skeleton/SkJson.h"
#include "skeleton/SkSkeleton.h"
#include "skeleton/SkeletonEvents.h"
#include "skeleton/SkeletonSkin.h"
#include "skeleton/SkeletonSprite.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteInstanceView.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

// Lets a null name be used for a std::string or a %s argument, both of which need a real pointer.
const char* Text(const char* s)
{
    return s != nullptr ? s : "";
}

// Listener that Reset installs on the animation state. An event fired while Draw_CurrentInstance
// is null is dropped, because the queued event needs an instance to run on.
void OnAnimationEvent(SkAnimationState* state, SkEventType type, SkTrackEntry* entry, const SkEvent* event)
{
    if (type != SkEventType::Event || event == nullptr || Draw_CurrentInstance == nullptr) return;
    const SkSkeletonData* data = state->Data()->Data();
    // The fired event only holds an index into the skeleton's event list, where the name is kept;
    // the index is checked before it is used.
    if (event->data < 0 || size_t(event->data) >= data->events.size()) return;
    SkeletonEvent queued;
    queued.instance = Draw_CurrentInstance;
    queued.name = data->events[size_t(event->data)].name;
    queued.track = entry != nullptr ? entry->trackIndex : 0;
    queued.intValue = event->intValue;
    queued.floatValue = event->floatValue;
    queued.stringValue = event->stringValue;
    SkeletonEvents_Raise(std::move(queued));
}

// Reads a number from a map. The found flag lets callers tell a missing key from a stored 0, since
// both return 0; a map that does not exist counts as a missing key.
double MapReal(int32_t map, const char* key, bool* found)
{
    CDS_Map* m = GetDsMapByIndex(map);
    *found = false;
    if (m == nullptr) return 0;
    RValue k;
    RValue_MakeString(&k, key);
    const RValue* v = m->Find(&k);
    RValue_Free(&k);
    if (v == nullptr) return 0;
    *found = true;
    return RValue_ToReal(v);
}

} // namespace

// The static is built on the first call, so it can be used at any time during start-up. The
// majorVersion and gameSpeed hooks are tested before use and may stay unset, but roomSpeed must be
// set whenever majorVersion reports less than 2.
SkeletonWorldHooks& SkeletonWorld_Hooks()
{
    static SkeletonWorldHooks hooks;
    return hooks;
}

// Picks the rate that turns animation seconds into image indexes. Below major version 2 the room
// speed rules, with 30 in place of zero or less. Otherwise a sprite whose playback type is not 1
// gives its own speed, and the rest take the game speed, or 30 without that hook.
float SkeletonInstance_FramesPerSecond(const CSprite* sprite)
{
    SkeletonWorldHooks& world = SkeletonWorld_Hooks();
    if (world.majorVersion && world.majorVersion() < 2) {
        const float room = world.roomSpeed();
        return room > 0 ? room : 30.0f;
    }
    if (sprite != nullptr && sprite->m_playbackSpeedType != 1) return sprite->m_playbackSpeed;
    return world.gameSpeed ? world.gameSpeed() : 30.0f;
}

// The whole-number rate of GetFrame, SetFrame and GetAnimationFrames.
float CSkeletonInstance::WholeRate()
{
    // 29.97 becomes 29, and a rate between 0 and 1 becomes 0, which callers turn away with rate <
    // 1. Passing no sprite means a sprite's own playback speed has no say here.
    return std::trunc(SkeletonInstance_FramesPerSecond(nullptr));
}

// A sprite without data leaves the skeleton and the animation state null, which later calls test
// before they use them.
CSkeletonInstance::CSkeletonInstance(const CSkeletonSprite* sprite)
{
    if (sprite != nullptr && sprite->Data() != nullptr) Reset(sprite->Data());
}

CSkeletonInstance::~CSkeletonInstance()
{
    Free();
}

// The order matters: the skin object goes first because DropSkinObject compares it with the living
// skeleton's skin, the state goes before the mix table it was built on, and created attachments go
// after the skeleton whose slots may point at them.
void CSkeletonInstance::Free()
{
    DropSkinObject();
    m_state.reset();
    m_stateData.reset();
    m_bounds.reset();
    m_skeleton.reset();
    m_created.clear();
    m_track0 = nullptr;
}

// Throws away all playing state and starts again from the given data; null leaves the instance
// empty. The data is only pointed at, so it must outlive this instance.
void CSkeletonInstance::Reset(SkSkeletonData* data)
{
    Free();
    m_data = data;
    if (data == nullptr) return;
    // The runner's skeletons are all y down, queried before any pose too.
    SkBone_SetYDown(true);
    m_skeleton = std::make_unique<SkSkeleton>(data);
    // The root's setup scale is kept here because Update multiplies the caller's scale by it and
    // then overwrites the root bone with the result.
    rootScaleX = data->bones[0].scaleX;
    rootScaleY = data->bones[0].scaleY;
    m_stateData = std::make_unique<SkAnimationStateData>(data);
    m_state = std::make_unique<SkAnimationState>(m_stateData.get());
    m_state->owner = this;
    m_state->listener = OnAnimationEvent;
    // A null name picks the first animation in the data, so a new instance has something on track
    // 0 when there is any.
    if (!data->animations.empty()) SetAnimation(nullptr, true, nullptr);
    SetSkinNamed(nullptr);
    m_bounds = std::make_unique<SkBounds>();
}

// Rebuilds this instance on the source's data and then repeats the source's choices: animation,
// skin, created attachments, slots, mixes and placement. Only track 0 is carried over, and it is
// started as a loop whether or not the source looped. A script-made skin is shared through another
// hold, not cloned.
void CSkeletonInstance::CopyFrom(const CSkeletonInstance& source)
{
    Reset(source.m_data);
    if (m_skeleton == nullptr || source.m_skeleton == nullptr) return;
    const std::string playing = source.GetTrackAnimationName(0);
    if (!playing.empty() && m_data->FindAnimation(playing) != nullptr) SetAnimation(playing.c_str(), true, nullptr);
    if (source.m_skin != nullptr) {
        SetSkinObject(source.m_skin);
    } else if (const SkSkin* worn = source.m_skeleton->Skin()) {
        if (m_skeleton->Skin() == nullptr || m_skeleton->Skin()->name != worn->name)
            m_skeleton->SetSkin(m_data->FindSkin(worn->name));
    }
    // Fills the slots with their defaults first, so that the slot loop further down can replace
    // them with what the source shows.
    m_skeleton->SetSlotsToSetupPose();
    // Created attachments must be remade before the slots are matched, because SetAttachment looks
    // them up by name in this instance's own m_created. Size, texture coordinates and placement
    // are read back from the source's region and attachment.
    for (const Created& c : source.m_created) {
        const SkAttachment& a = *c.attachment;
        if (a.kind != SkAttachmentKind::Region || a.region == nullptr || c.atlas == nullptr) continue;
        const SkAtlasRegion& r = *a.region;
        const float colour[4] = {a.colour.r, a.colour.g, a.colour.b, a.colour.a};
        SetAttachmentFromSprite(a.name.c_str(), c.atlas->pages[0].name.c_str(), c.atlas->pages[0].texturePage,
                                float(r.width), float(r.height), r.u, r.v, r.u2, r.v2, a.x, a.y, a.scaleX, a.scaleY,
                                a.rotation, colour);
    }
    for (size_t i = 0; i < source.m_skeleton->slots.size(); ++i) {
        const SkAttachment* a = source.m_skeleton->slots[i].attachment;
        if (a != nullptr) SetAttachment(m_data->slots[i].name.c_str(), a->name.c_str());
    }
    for (const SkAnimationStateData::Mix& mix : source.m_stateData->Mixes())
        m_stateData->SetMix(mix.from, mix.to, mix.duration);
    drawCollision = source.drawCollision;
    m_skeleton->x = -source.m_skeleton->x;
    const SkBone& root = source.m_skeleton->bones[0];
    // Without an instance, Update skips its performOther call and takes the rate that applies when
    // there is no sprite.
    Update(source.frame, source.m_skeleton->x, source.m_skeleton->y, root.scaleX, root.scaleY, -root.rotation, nullptr,
           nullptr);
    // The step just made says nothing about how the copy will play, so the next Update starts with
    // no known direction.
    direction = 0;
    dirty = false;
}

// Length of a track in image indexes, not rounded: 1.5 seconds at 30 per second gives 45. A track
// that is out of range or has no animation gives 0, which Update treats as having no length to
// wrap by.
float CSkeletonInstance::GetTrackFrameCount(const CSprite* sprite, int32_t track) const
{
    if (m_state == nullptr || track < 0 || track >= m_state->TrackCount()) return 0;
    const SkTrackEntry* entry = m_state->GetCurrent(track);
    if (entry == nullptr || entry->animation == nullptr) return 0;
    return SkeletonInstance_FramesPerSecond(sprite) * entry->animation->duration;
}

// Poses the skeleton for an image index and a placement. When nothing changed and no instance is
// given it returns early; with an instance it still runs the script event and recomputes the
// transforms, since the script may move bones.
void CSkeletonInstance::Update(float newFrame, float x, float y, float xscale, float yscale, float angle,
                               CInstance* instance, const CSprite* sprite)
{
    if (m_skeleton == nullptr) return;
    // Scale is split: its size goes to the root bone, its sign to the skeleton. Mirroring one axis
    // reverses the sense of rotation, so the angle is negated; mirroring both cancels out. With a
    // setup scale of 1, scale (-2, 1) at angle 30 gives signs (-1, 1), root scale (2, 1) and angle
    // -30.
    const float sx = xscale * rootScaleX, sy = yscale * rootScaleY;
    const float signX = sx < 0 ? -1.0f : 1.0f, signY = sy < 0 ? -1.0f : 1.0f;
    if ((sx < 0) != (sy < 0)) angle = -angle;
    SkBone& root = m_skeleton->bones[0];
    // Compares with what the last pose stored. Root scale and rotation are read from the bone
    // itself, so a script that changes them also forces a new pose.
    const bool same = !dirty && newFrame == frame && m_skeleton->x == x && m_skeleton->y == y &&
                      root.scaleX == std::fabs(sx) && root.scaleY == std::fabs(sy) && m_skeleton->scaleX == signX &&
                      m_skeleton->scaleY == signY && root.rotation == angle;
    if (!same) {
        if (sprite == nullptr && instance != nullptr)
            sprite = Sprite_Get(SkeletonWorld_Hooks().instanceSprite(instance));
        const float n = GetTrackFrameCount(sprite, 0);
        if (n <= 0) {
            // Without a length there is no index to turn into time, so a pending change moves the
            // state on by a fixed second.
            if (dirty) m_state->Update(1.0f);
        } else {
            // Both indexes are brought into one pass of the animation, and the code below works
            // out whether the step crossed its end. When dirty is set and the indexes are equal,
            // the step is simply 0.
            float now = WrapImageIndex(newFrame, n), old = WrapImageIndex(frame, n);
            if (dirty || now != old) {
                int32_t d = now > old ? 1 : (now < old ? -1 : 0);
                // A jump of half the length or more may be a wrap, so it gives no direction for
                // the next call to rely on.
                if (std::fabs(now - old) >= n * 0.5f) d = 0;
                // Uses the direction of the previous step. With n = 10, playing forward from 8 to
                // 1 makes now 11, a step of 3; playing backward from 1 to 9 makes old 11, a step
                // of -2.
                if (direction > 0 && old > now)
                    now += n;
                else if (direction < 0 && now > old)
                    old += n;
                // Catches a wrap when no direction is known: with n = 10, going from 9 to 0 gives
                // 9 >= 9, so now becomes 10 and the step is 1.
                if (old - now >= n - 1) now += n;
                direction = d;
                const float duration = m_track0 != nullptr ? m_track0->duration : 0.0f;
                // The step becomes the same share of track 0's duration: 3 of 10 frames in a 2
                // second animation is 0.6 seconds.
                m_state->Update((now - old) / n * duration);
            }
        }
        // Must come before the root bone is written below, since an animation can move the root
        // too and the caller's scale and angle have to win.
        m_state->Apply(m_skeleton.get());
        frame = newFrame;
        m_skeleton->x = x;
        m_skeleton->y = y;
        m_skeleton->scaleX = signX;
        m_skeleton->scaleY = signY;
        root.scaleX = std::fabs(sx);
        root.scaleY = std::fabs(sy);
        root.rotation = angle;
        dirty = false;
    } else if (instance == nullptr) {
        return;
    }
    // Runs after the animation is applied and before world transforms are computed, so bone
    // changes made by the script show up in this pose and its bounds.
    if (instance != nullptr) SkeletonWorld_Hooks().performOther(instance, 58, -1);
    m_skeleton->UpdateWorldTransform();
    // Bounds are taken from the posed bones, so they follow the transform update.
    m_bounds->Update(*m_skeleton, true);
}

// Turns track time into an index within the animation: 2.5 seconds into a 2 second animation at
// rate 30 is 75, which wraps by 60 to 15. Returns 0 when the rate is below 1 or the track has no
// animation.
float CSkeletonInstance::GetFrame(int32_t track) const
{
    const float rate = WholeRate();
    const SkTrackEntry* entry = m_state != nullptr ? m_state->GetCurrent(track) : nullptr;
    if (rate < 1 || entry == nullptr || entry->animation == nullptr) return 0;
    return WrapImageIndex(rate * entry->trackTime, rate * entry->animation->duration);
}

// The reverse of GetFrame: index 45 at rate 30 puts the track at 1.5 seconds, provided the
// animation is longer than that. An index past the end is wrapped first.
void CSkeletonInstance::SetFrame(int32_t track, float newFrame)
{
    const float rate = WholeRate();
    SkTrackEntry* entry = m_state != nullptr ? m_state->GetCurrent(track) : nullptr;
    if (rate < 1 || entry == nullptr || entry->animation == nullptr) return;
    entry->trackTime = WrapImageIndex(newFrame, rate * entry->animation->duration) / rate;
    entry->lastTime = -1.0f;
    // Without this, an Update with an unchanged index and placement would skip applying the new
    // time.
    dirty = true;
}

bool CSkeletonInstance::SetAnimation(const char* name, bool loop, CInstance* instance)
{
    return SetAnimationExt(name, 0, loop, instance);
}

// Starts an animation on a track; a null name means the first animation and is accepted on track 0
// only. The result is true only when track 0 begins a mix, so false covers a failure, any other
// track and a start without a mix alike.
bool CSkeletonInstance::SetAnimationExt(const char* name, int32_t track, bool loop, CInstance* instance)
{
    if (m_data == nullptr || m_state == nullptr || track < 0) return false;
    const SkAnimation* animation = nullptr;
    if (name == nullptr) {
        if (track != 0 || m_data->animations.empty()) return false;
        animation = m_data->animations[0].get();
    } else {
        animation = m_data->FindAnimation(name);
    }
    if (animation == nullptr) return false;
    const SkTrackEntry* current = m_state->GetCurrent(track);
    // When the pair has no mix time, an empty animation is put in between, so the new entry
    // follows that one and not the old animation.
    if (current != nullptr && current->animation != nullptr &&
        m_stateData->GetMix(current->animation, animation) == 0) {
        m_state->SetEmptyAnimation(track, 0);
        // An instance with image speed 0 does not advance its index by itself, so the state is
        // given a tiny step of time here.
        if (instance != nullptr && SkeletonWorld_Hooks().instanceImageSpeed(instance) == 0) m_state->Update(0.001f);
    }
    const SkTrackEntry* entry = m_state->SetAnimation(track, animation, loop);
    if (track != 0) return false;
    // Without a mix the index restarts at 0 and the next Update has to pose again. During a mix
    // the index is kept, so the following step is measured from where it stood.
    if (entry->mixDuration == 0) {
        frame = 0;
        dirty = true;
    }
    // Update uses this animation's duration to turn index steps into seconds. Other tracks have
    // returned above, so they cannot replace it.
    m_track0 = animation;
    return entry->mixDuration != 0;
}

void CSkeletonInstance::ClearTrack(int32_t track)
{
    if (m_state != nullptr && track >= 0 && track < m_state->TrackCount()) m_state->ClearTrack(track);
}

// Empty when the track plays nothing, which CopyFrom tests before it looks the name up.
std::string CSkeletonInstance::GetTrackAnimationName(int32_t track) const
{
    const SkTrackEntry* entry = m_state != nullptr ? m_state->GetCurrent(track) : nullptr;
    return entry != nullptr && entry->animation != nullptr ? entry->animation->name : std::string();
}

// Reaching the duration exactly counts as finished. A looping track or one without an animation is
// never finished.
bool CSkeletonInstance::IsTrackFinished(int32_t track) const
{
    const SkTrackEntry* entry = m_state != nullptr ? m_state->GetCurrent(track) : nullptr;
    return entry != nullptr && entry->animation != nullptr && !entry->loop &&
           entry->trackTime >= entry->animation->duration;
}

bool CSkeletonInstance::IsTrackLooping(int32_t track) const
{
    const SkTrackEntry* entry = m_state != nullptr ? m_state->GetCurrent(track) : nullptr;
    return entry != nullptr && entry->loop;
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float seconds)
{
    if (m_stateData != nullptr) m_stateData->SetMixByName(Text(from), Text(to), seconds);
}

// The result is in seconds. An unknown name is logged and gives 0, the same value as an animation
// without length.
float CSkeletonInstance::GetAnimationDuration(const char* name) const
{
    const SkAnimation* a = m_data != nullptr ? m_data->FindAnimation(Text(name)) : nullptr;
    if (a == nullptr) {
        g_DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", Text(name));
        return 0;
    }
    return a->duration;
}

int32_t CSkeletonInstance::GetAnimationFrames(const char* name) const
{
    const SkAnimation* a = m_data != nullptr ? m_data->FindAnimation(Text(name)) : nullptr;
    if (a == nullptr) {
        g_DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", Text(name));
        return 0;
    }
    const float rate = WholeRate();
    if (rate < 1) return 0;
    // The added half makes the conversion round to the nearest frame: 0.99 seconds at rate 30 is
    // 29.7, plus 0.5 is 30.2, so 30.
    return Convert_ClampToInt32(rate * a->duration + 0.5f);
}

// Lists the time of each key of the named event, converted to frames. It uses the rate with its
// fraction, unlike GetAnimationFrames, and does not round: a key at 0.25 seconds and rate 30 gives
// 7.5. Each way to come out empty logs its own warning.
std::vector<float> CSkeletonInstance::GetEventFrames(const char* animation, const char* event) const
{
    std::vector<float> frames;
    const SkAnimation* a = m_data != nullptr ? m_data->FindAnimation(Text(animation)) : nullptr;
    if (a == nullptr) {
        g_DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", Text(animation));
        return frames;
    }
    if (a->timelines.empty()) {
        g_DebugConsole->Output("WARNING: Animation \"%s\" has no timelines\n", Text(animation));
        return frames;
    }
    const SkTimeline* events = a->FindKind(SkTimelineKind::Event);
    if (events == nullptr) {
        g_DebugConsole->Output("WARNING: Could not find any events in animation \"%s\"\n", Text(animation));
        return frames;
    }
    const float rate = SkeletonInstance_FramesPerSecond(nullptr);
    for (const SkEvent& e : events->events)
        if (m_data->events[size_t(e.data)].name == Text(event)) frames.push_back(e.time * rate);
    if (frames.empty())
        g_DebugConsole->Output("WARNING: Could not find event with name \"%s\" in animation \"%s\"\n", Text(event),
                               Text(animation));
    return frames;
}

// Lets go of a script-made skin. The skeleton must stop pointing at it before Release, which may
// be the last hold on it. If the skeleton wears a different skin by now, that one stays on.
void CSkeletonInstance::DropSkinObject()
{
    if (m_skin == nullptr) return;
    if (m_skeleton != nullptr && m_skeleton->Skin() == m_skin->Skin()) m_skeleton->SetSkin(nullptr);
    m_skin->Release();
    m_skin = nullptr;
}

// Putting on the skin already worn does nothing, so slots changed by scripts are kept and no
// second hold is taken. The hold is paired with the Release in DropSkinObject.
void CSkeletonInstance::SetSkinObject(CSkeletonSkin* skin)
{
    if (m_skeleton == nullptr || skin == nullptr || m_skeleton->Skin() == skin->Skin()) return;
    DropSkinObject();
    skin->Hold();
    m_skin = skin;
    m_skeleton->SetSkin(skin->Skin());
    // Slots still point at attachments of the previous skin; the setup pose looks them up again in
    // the new one.
    m_skeleton->SetSlotsToSetupPose();
}

// Puts on a skin from the data; null means the data's default skin. A script-made skin is dropped
// first, so the name check below compares only with a skin that was set without a skin object.
void CSkeletonInstance::SetSkinNamed(const char* name)
{
    DropSkinObject();
    if (m_skeleton == nullptr || m_data == nullptr) return;
    const SkSkin* skin = name == nullptr ? m_data->defaultSkin : m_data->FindSkin(name);
    if (skin == nullptr) return;
    // The skin is already on, and resetting the slots would undo attachments that scripts have
    // chosen.
    if (m_skeleton->Skin() != nullptr && m_skeleton->Skin()->name == skin->name) return;
    m_skeleton->SetSkin(skin);
    m_skeleton->SetSlotsToSetupPose();
}

std::string CSkeletonInstance::GetSkinName() const
{
    return m_skeleton != nullptr && m_skeleton->Skin() != nullptr ? m_skeleton->Skin()->name : std::string();
}

// Merges skins of the data into a new one. Unknown names are logged and skipped, so the result can
// have no entries at all. The skeleton does not wear it until it is passed to SetSkinObject.
CSkeletonSkin* CSkeletonInstance::CreateSkin(const char* name, const std::vector<std::string>& names)
{
    if (m_data == nullptr) return nullptr;
    auto skin = std::make_unique<SkSkin>();
    skin->name = Text(name);
    for (const std::string& from : names) {
        const SkSkin* source = m_data->FindSkin(from);
        if (source == nullptr) {
            g_DebugConsole->Output("Skin %s not found in skeleton\n", from.c_str());
            continue;
        }
        for (const SkSkinEntry& e : source->entries) skin->Set(e.slot, e.name, e.attachment);
        // Two source skins may list the same bone or constraint index, so each is searched for
        // first and kept once.
        for (int32_t b : source->bones)
            if (std::find(skin->bones.begin(), skin->bones.end(), b) == skin->bones.end()) skin->bones.push_back(b);
        for (int32_t c : source->ikConstraints)
            if (std::find(skin->ikConstraints.begin(), skin->ikConstraints.end(), c) == skin->ikConstraints.end())
                skin->ikConstraints.push_back(c);
    }
    return CSkeletonSkin::Make(std::move(skin));
}

// Makes one frame of a sprite available as an attachment under the given name. No slot shows it
// until SetAttachment asks for that name.
bool CSkeletonInstance::CreateAttachment(const char* name, const CSprite* sprite, int32_t frameIndex, float x, float y,
                                         float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    if (sprite == nullptr) return false;
    const int32_t count = int32_t(sprite->m_entries.size());
    // A sprite without page entries has no frame to take (its frame index would wrap by 0).
    if (count == 0 || sprite->m_frameCount < 1) {
        g_ErrorConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", Text(sprite->m_name));
        return false;
    }
    // In C++ the remainder takes the sign of the left side: with 4 frames, -1 gives -1, and adding
    // 4 picks the last frame, 3. Index 5 gives 1.
    int32_t index = frameIndex % count;
    if (index < 0) index += count;
    const TexturePageEntry* entry = sprite->m_entries[size_t(index)];
    TexturePage* page = entry != nullptr ? TexturePage_GetEntry(entry->page) : nullptr;
    if (entry == nullptr || page == nullptr) {
        g_ErrorConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", Text(sprite->m_name));
        return false;
    }
    // Pixel positions on the page become texture coordinates: a sourceX of 64 with a texelWidth of
    // 1/256 gives 0.25.
    const float left = float(entry->sourceX) * page->texelWidth, top = float(entry->sourceY) * page->texelHeight;
    const float right = float(entry->sourceX + entry->sourceWidth) * page->texelWidth;
    const float bottom = float(entry->sourceY + entry->sourceHeight) * page->texelHeight;
    // Cropping brings a warning only; the attachment is still made, at the cropped size.
    if (entry->sourceWidth != entry->originalWidth || entry->sourceHeight != entry->originalHeight)
        g_DebugConsole->Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n",
                               Text(sprite->m_name));
    // Red is in the lowest byte: 0x0080FF means red 255, green 128 and blue 0. The top byte is
    // ignored, as alpha comes in separately.
    const float rgba[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                           float((colour >> 16) & 0xFF) / 255.0f, alpha};
    SetAttachmentFromSprite(name, Text(sprite->m_name), entry->page, float(entry->sourceWidth),
                            float(entry->sourceHeight), left, top, right, bottom, x - float(entry->targetX),
                            y - float(entry->targetY), xscale, yscale, angle, rgba);
    return true;
}

// Builds an atlas of one page and one region, binds a region attachment to it and stores both in
// m_created. They are kept together because the attachment refers to the region, so the atlas has
// to live as long as the attachment.
void CSkeletonInstance::SetAttachmentFromSprite(const char* name, const char* pageName, int32_t texturePage,
                                                float width, float height, float left, float top, float right,
                                                float bottom, float x, float y, float xscale, float yscale, float angle,
                                                const float colour[4])
{
    SkAtlasPage page;
    page.name = Text(pageName);
    page.texturePage = texturePage;
    if (TexturePage* p = TexturePage_GetEntry(texturePage)) {
        page.width = p->width;
        page.height = p->height;
    }
    SkAtlasRegion region;
    region.name = Text(name);
    region.width = region.originalWidth = int32_t(width);
    region.height = region.originalHeight = int32_t(height);
    region.u = left, region.v = top, region.u2 = right, region.v2 = bottom;
    Created made;
    made.atlas = SkAtlas::Single(std::move(page), std::move(region));
    auto a = std::make_shared<SkAttachment>();
    a->kind = SkAttachmentKind::Region;
    a->name = a->path = Text(name);
    a->x = x, a->y = y, a->scaleX = xscale, a->scaleY = yscale, a->rotation = angle;
    a->width = width, a->height = height;
    a->colour = {colour[0], colour[1], colour[2], colour[3]};
    a->texturePage = texturePage;
    // Binds to the region held by the atlas; the local one has been moved from and ends with this
    // call.
    SkAttachment_BindRegion(a.get(), made.atlas->regions[0].get());
    made.attachment = std::move(a);
    m_created.push_back(std::move(made));
}

// Looks for the name at the given slot in each skin of the data, then among the created
// attachments, which belong to no slot and so match whatever slot is asked for.
bool CSkeletonInstance::FindAttachment(const char* slot, const char* name) const
{
    if (m_data == nullptr) return false;
    const int32_t index = m_data->FindSlot(Text(slot));
    for (const auto& skin : m_data->skins)
        if (skin->Find(index, Text(name)) != nullptr) return true;
    for (const Created& c : m_created)
        if (c.attachment->name == Text(name)) return true;
    return false;
}

// Changes what a slot shows. A null name empties the slot, while a name that is not found leaves
// it as it was.
void CSkeletonInstance::SetAttachment(const char* slot, const char* name)
{
    if (m_skeleton == nullptr) {
        g_DebugConsole->Output("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
                               Text(name), Text(slot));
        return;
    }
    if (m_skeleton->Skin() == nullptr) {
        g_DebugConsole->Output("Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n",
                               Text(name), Text(slot));
        return;
    }
    const int32_t index = m_skeleton->FindSlot(Text(slot));
    if (index < 0) return;
    if (name == nullptr) {
        m_skeleton->SetAttachment(index, nullptr);
        return;
    }
    // The order decides between equal names: the worn skin first, then the data's skins in turn,
    // then created attachments from the oldest on. The found == nullptr test in both loops stops
    // the search at the first hit.
    const SkAttachment* found = m_skeleton->Skin()->Find(index, name);
    for (size_t s = 0; found == nullptr && s < m_data->skins.size(); ++s) found = m_data->skins[s]->Find(index, name);
    for (size_t c = 0; found == nullptr && c < m_created.size(); ++c)
        if (m_created[c].attachment->name == name) found = m_created[c].attachment.get();
    if (found != nullptr) m_skeleton->SetAttachment(index, found);
}

// An unknown slot and an empty one both give an empty string.
std::string CSkeletonInstance::GetAttachment(const char* slot) const
{
    if (m_skeleton == nullptr) return std::string();
    const int32_t index = m_skeleton->FindSlot(Text(slot));
    if (index < 0 || m_skeleton->slots[size_t(index)].attachment == nullptr) return std::string();
    return m_skeleton->slots[size_t(index)].attachment->name;
}

// Fills the caller's map with the bone's setup values, not its present pose. The map is cleared
// only after bone and map are both found, so a failed call leaves it alone. A bone without a
// parent gets an empty parent name.
bool CSkeletonInstance::GetBoneData(const char* bone, int32_t map) const
{
    const int32_t index = m_data != nullptr ? m_data->FindBone(Text(bone)) : -1;
    if (index < 0 || GetDsMapByIndex(map) == nullptr) return false;
    const SkBoneData& b = m_data->bones[size_t(index)];
    DsMapClear(map);
    DsMapAddStringReal(map, "length", b.length);
    DsMapAddStringReal(map, "x", b.x);
    DsMapAddStringReal(map, "y", b.y);
    DsMapAddStringReal(map, "angle", b.rotation);
    DsMapAddStringReal(map, "xscale", b.scaleX);
    DsMapAddStringReal(map, "yscale", b.scaleY);
    DsMapAddStringString(map, "parent", b.parent >= 0 ? m_data->bones[size_t(b.parent)].name.c_str() : "");
    return true;
}

// Writes to the setup data itself, so other instances built on the same data are affected too.
// Keys missing from the map leave their field unchanged, and a parent key is not read.
bool CSkeletonInstance::SetBoneData(const char* bone, int32_t map)
{
    const int32_t index = m_data != nullptr ? m_data->FindBone(Text(bone)) : -1;
    if (index < 0 || GetDsMapByIndex(map) == nullptr) return false;
    SkBoneData& b = m_data->bones[size_t(index)];
    const struct {
        const char* key;
        float* field;
    } rows[] = {{"length", &b.length},  {"x", &b.x},           {"y", &b.y},
                {"angle", &b.rotation}, {"xscale", &b.scaleX}, {"yscale", &b.scaleY}};
    for (const auto& row : rows) {
        bool found = false;
        const double v = MapReal(map, row.key, &found);
        if (found) *row.field = float(v);
    }
    return true;
}

// Fills the map with the bone's present pose. World values are those of the last transform update,
// so local changes made since then do not show in them. Unlike GetBoneData, a bone without a
// parent gets no parent key.
bool CSkeletonInstance::GetBoneState(const char* bone, int32_t map) const
{
    const int32_t index = m_skeleton != nullptr ? m_skeleton->FindBone(Text(bone)) : -1;
    if (index < 0 || GetDsMapByIndex(map) == nullptr) return false;
    const SkBone& b = m_skeleton->bones[size_t(index)];
    DsMapClear(map);
    DsMapAddStringReal(map, "x", b.x);
    DsMapAddStringReal(map, "y", b.y);
    DsMapAddStringReal(map, "angle", b.rotation);
    DsMapAddStringReal(map, "xscale", b.scaleX);
    DsMapAddStringReal(map, "yscale", b.scaleY);
    DsMapAddStringReal(map, "worldX", b.worldX);
    DsMapAddStringReal(map, "worldY", b.worldY);
    DsMapAddStringReal(map, "worldAngleX", b.WorldRotationX());
    DsMapAddStringReal(map, "worldAngleY", b.WorldRotationY());
    DsMapAddStringReal(map, "worldScaleX", b.WorldScaleX());
    DsMapAddStringReal(map, "worldScaleY", b.WorldScaleY());
    DsMapAddStringReal(map, "appliedAngle", m_skeleton->Applied(index).arotation);
    if (b.parent >= 0) DsMapAddStringString(map, "parent", m_data->bones[size_t(b.parent)].name.c_str());
    return true;
}

// Takes a map such as GetBoneState fills, possibly with some keys changed or left out. Angle and
// scale are applied whenever present; position comes either from the world keys or from the local
// ones, never from both.
bool CSkeletonInstance::SetBoneState(const char* bone, int32_t map)
{
    const int32_t index = m_skeleton != nullptr ? m_skeleton->FindBone(Text(bone)) : -1;
    if (index < 0 || GetDsMapByIndex(map) == nullptr) return false;
    SkBone& b = m_skeleton->bones[size_t(index)];
    bool found = false;
    double v = MapReal(map, "angle", &found);
    if (found) b.rotation = float(v);
    v = MapReal(map, "xscale", &found);
    if (found) b.scaleX = float(v);
    v = MapReal(map, "yscale", &found);
    if (found) b.scaleY = float(v);
    float wx = b.worldX, wy = b.worldY;
    v = MapReal(map, "worldX", &found);
    if (found) wx = float(v);
    v = MapReal(map, "worldY", &found);
    if (found) wy = float(v);
    // A map read from GetBoneState still holds the old world position, so the local x and y count
    // unless the world position moved by 0.01 or more on some axis. With worldX at 100, a map
    // holding 100 and a new x uses x; one holding 110 ignores it.
    if (std::fabs(wx - b.worldX) < 0.01f && std::fabs(wy - b.worldY) < 0.01f) {
        v = MapReal(map, "x", &found);
        if (found) b.x = float(v);
        v = MapReal(map, "y", &found);
        if (found) b.y = float(v);
        return true;
    }
    // A bone's x and y are relative to its parent, so the parent turns the world position into
    // local values.
    const SkBone& parent = b.parent >= 0 ? m_skeleton->bones[size_t(b.parent)] : b;
    parent.WorldToLocal(wx, wy, &b.x, &b.y);
    return true;
}

uint32_t CSkeletonInstance::GetSlotColour(const char* slot) const
{
    const int32_t index = m_skeleton != nullptr ? m_skeleton->FindSlot(Text(slot)) : -1;
    if (index < 0) return 0xFFFFFFFFu;
    const SkColour& c = m_skeleton->slots[size_t(index)].colour;
    // NaN as 0: std::clamp hands it back unchanged.
    auto byte = [](float v) { return v == v ? uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f) : 0u; };
    return 0xFF000000u | byte(c.b) << 16 | byte(c.g) << 8 | byte(c.r);
}

// Leaves the slot's alpha as it is and ignores the top byte, so a value from GetSlotColour can be
// passed back in.
void CSkeletonInstance::SetSlotColour(const char* slot, uint32_t colour)
{
    const int32_t index = m_skeleton != nullptr ? m_skeleton->FindSlot(Text(slot)) : -1;
    if (index < 0) return;
    SkColour& c = m_skeleton->slots[size_t(index)].colour;
    c.r = float(colour & 0xFF) / 255.0f;
    c.g = float((colour >> 8) & 0xFF) / 255.0f;
    c.b = float((colour >> 16) & 0xFF) / 255.0f;
}

float CSkeletonInstance::GetSlotAlpha(const char* slot) const
{
    const int32_t index = m_skeleton != nullptr ? m_skeleton->FindSlot(Text(slot)) : -1;
    return index < 0 ? 1.0f : m_skeleton->slots[size_t(index)].colour.a;
}

// Values outside the range are moved to its nearest end, so 1.5 is stored as 1.
void CSkeletonInstance::SetSlotAlpha(const char* slot, float alpha)
{
    const int32_t index = m_skeleton != nullptr ? m_skeleton->FindSlot(Text(slot)) : -1;
    if (index >= 0) m_skeleton->slots[size_t(index)].colour.a = std::clamp(alpha, 0.0f, 1.0f);
}

// Appends one new map per slot, in the skeleton's slot order, after anything the list already
// holds. A missing list or skeleton adds nothing.
void CSkeletonInstance::GetSlotData(int32_t list) const
{
    CDS_List* target = GetDsList(list);
    if (target == nullptr || m_skeleton == nullptr) return;
    for (const SkSlot& s : m_skeleton->slots) {
        const int32_t map = CreateDsMap(0);
        DsMapAddStringString(map, "name", s.data->name.c_str());
        DsMapAddStringString(map, "bone", m_data->bones[size_t(s.data->bone)].name.c_str());
        // An empty slot is marked with a text here, where GetAttachment would give an empty
        // string.
        DsMapAddStringString(map, "attachment", s.attachment != nullptr ? s.attachment->name.c_str() : "(none)");
        // A point attachment also gives where it lies in the room and its direction, as posed.
        if (s.attachment != nullptr && s.attachment->kind == SkAttachmentKind::Point) {
            float x = 0, y = 0, angle = 0;
            // Uses the bone's world transform, so the result is only as recent as the last Update.
            m_skeleton->PointWorld(*s.attachment, m_skeleton->bones[size_t(s.data->bone)], &x, &y, &angle);
            DsMapAddStringReal(map, "worldX", x);
            DsMapAddStringReal(map, "worldY", y);
            DsMapAddStringReal(map, "worldAngle", angle);
        }
        // The map goes into the list as a plain number, and nothing here destroys it; that is left
        // to whoever reads the list.
        RValue id;
        RValue_MakeReal(&id, map);
        target->Add(&id);
    }
}
