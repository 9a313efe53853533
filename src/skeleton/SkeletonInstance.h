#pragma once
// CSkeletonInstance: the skeleton state of one instance (or of one drawing call): its pose,
// animation tracks and mixes (its own, so mixes set through one instance do not reach others),
// the skin it wears, attachments made at run time and the bounding polygons of the pose.
//
// Animations are addressed in frames; frames per second convert the kit's seconds (see
// SkeletonWorld_Hooks: the game speed, or the room speed for old data files, or the sprite's
// playback speed).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Hook.h"

class CInstance;
class CSkeletonInstance;
class CSkeletonSprite;
class CSkeletonSkin;
class CSprite;
class SkAnimationState;
class SkAnimationStateData;
class SkAtlas;
class SkBounds;
class SkSkeleton;
struct SkAnimation;
struct SkAttachment;
struct SkSkeletonData;

// What skeleton states ask of the world (filled by the shell's wiring).
struct SkeletonWorldHooks {
    // Frames per second of the game's frame timer.
    Optional<float()> gameSpeed;
    // The current room's speed, 0 without a room.
    Optional<float()> roomSpeed;
    // The data file's major version.
    Optional<int32_t()> majorVersion;
    // The instance's sprite and image speed.
    Optional<int32_t(CInstance*)> instanceSprite;
    Optional<float(CInstance*)> instanceImageSpeed;
    // Runs the instance's Other event (58 animation update, 59 animation event) on itself, with
    // event_data holding the map (or -1).
    Optional<void(CInstance*, int32_t subtype, int32_t eventMap)> performOther;
    // The instance's own skeleton state, made on first use when its sprite is a skeleton sprite;
    // null otherwise.
    Optional<CSkeletonInstance*(CInstance*)> skeletonOf;
    // A line in the current draw colour (the bounds of draw_skeleton_collision).
    Optional<void(float x1, float y1, float x2, float y2)> drawLine;
    TWL_HOOK_FIELDS(gameSpeed, roomSpeed, majorVersion, instanceSprite, instanceImageSpeed, performOther, skeletonOf,
                    drawLine)
};
SkeletonWorldHooks& SkeletonWorld_Hooks();

class CSkeletonInstance {
public:
    explicit CSkeletonInstance(const CSkeletonSprite* sprite);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    void Reset(SkSkeletonData* data);
    void CopyFrom(const CSkeletonInstance& source);
    void Free();

    // The pose step: the animation advanced to the frame, the root placed, scaled and turned.
    void Update(float frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance,
                const CSprite* sprite);

    float GetTrackFrameCount(const CSprite* sprite, int32_t track) const;
    float GetFrame(int32_t track) const;
    void SetFrame(int32_t track, float frame);
    bool SetAnimation(const char* name, bool loop, CInstance* instance);
    bool SetAnimationExt(const char* name, int32_t track, bool loop, CInstance* instance);
    void ClearTrack(int32_t track);
    std::string GetTrackAnimationName(int32_t track) const;
    bool IsTrackFinished(int32_t track) const;
    bool IsTrackLooping(int32_t track) const;
    void SetMix(const char* from, const char* to, float seconds);
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrames(const char* name) const;
    std::vector<float> GetEventFrames(const char* animation, const char* event) const;

    // Skins.
    void SetSkinObject(CSkeletonSkin* skin);
    void SetSkinNamed(const char* name);
    std::string GetSkinName() const;
    CSkeletonSkin* CreateSkin(const char* name, const std::vector<std::string>& names);

    // Attachments.
    bool CreateAttachment(const char* name, const CSprite* sprite, int32_t frame, float x, float y, float xscale,
                          float yscale, float angle, uint32_t colour, float alpha);
    void SetAttachmentFromSprite(const char* name, const char* pageName, int32_t texturePage, float width, float height,
                                 float left, float top, float right, float bottom, float x, float y, float xscale,
                                 float yscale, float angle, const float colour[4]);
    bool FindAttachment(const char* slot, const char* name) const;
    void SetAttachment(const char* slot, const char* name);
    std::string GetAttachment(const char* slot) const;

    // Bones (maps are ds_map indices).
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(const char* bone, int32_t map) const;
    bool SetBoneState(const char* bone, int32_t map);

    // Slots (colours 0xBBGGRR).
    uint32_t GetSlotColour(const char* slot) const;
    void SetSlotColour(const char* slot, uint32_t colour);
    float GetSlotAlpha(const char* slot) const;
    void SetSlotAlpha(const char* slot, float alpha);
    // Per slot a map of "name", "bone" and "attachment", with "worldX", "worldY" and
    // "worldAngle" of the last pose when the attachment is a point.
    void GetSlotData(int32_t list) const;

    // Bounds and collision.
    int32_t GetNumBounds();
    bool GetMinMax(float out[4]);
    bool GetBounds(int32_t index, std::string* name, std::vector<float>* points);
    bool GetBoundingBox(float box[4], float frame, float x, float y, float xscale, float yscale, float angle);
    bool CollidePoint(float frame, float x, float y, float xscale, float yscale, float angle, float px, float py);
    bool CollideLine(float frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                     float x2, float y2);
    bool CollideRectangle(float frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                          float x2, float y2);
    bool CollideEllipse(float frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                        float x2, float y2);
    bool CollideSkeleton(float frame, float x, float y, float xscale, float yscale, float angle,
                         CSkeletonInstance* other, float otherFrame, float otherX, float otherY, float otherXscale,
                         float otherYscale, float otherAngle);
    bool CollideSpriteMask(float frame, float x, float y, float xscale, float yscale, float angle,
                           const CSprite* sprite, float x1, float y1, float x2, float y2, int32_t imageIndex,
                           float spriteX, float spriteY, float spriteXscale, float spriteYscale, float spriteAngle);

    // The names of the slots whose attachment holds the point, topmost in draw order first, into
    // the list (cleared first), after a pose for the transform (instance: its animation update
    // event runs).
    void FindSlotsAt(float frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance,
                     float px, float py, int32_t list);

    // Drawing.
    static void DrawForInstance(const CSkeletonSprite* sprite, float frame, float x, float y, float xscale,
                                float yscale, float angle, uint32_t colour, float alpha);
    static void Draw(const CSkeletonSprite* sprite, const char* animation, const char* skin, float frame, float x,
                     float y, float xscale, float yscale, float angle, uint32_t colour, float alpha,
                     CInstance* instance);
    static void DrawTime(const CSkeletonSprite* sprite, const char* animation, const char* skin, float time, float x,
                         float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    static void DrawInstance(const CSkeletonSprite* sprite, const CSkeletonInstance& source, const char* animation,
                             const char* skin, float frame, float x, float y, float xscale, float yscale, float angle,
                             uint32_t colour, float alpha);
    static void DrawCollision(const CSkeletonSprite* sprite, const char* animation, float frame, float x, float y,
                              float xscale, float yscale, float angle, const CSprite* framesOf);
    void DrawBounds() const;

    SkSkeleton* Skeleton() const { return m_skeleton.get(); }
    SkBounds* Bounds() const { return m_bounds.get(); }
    SkSkeletonData* Data() const { return m_data; }

    float frame = 0.0f;
    int32_t direction = 0;
    bool drawCollision = false;
    bool dirty = false;
    float rootScaleX = 1.0f, rootScaleY = 1.0f;

private:
    void DropSkinObject();
    void Pose(float frame, float x, float y, float xscale, float yscale, float angle);
    static float WholeRate();

    struct Created {
        std::shared_ptr<SkAttachment> attachment;
        std::unique_ptr<SkAtlas> atlas;
    };
    std::vector<Created> m_created;
    std::unique_ptr<SkSkeleton> m_skeleton;
    std::unique_ptr<SkBounds> m_bounds;
    const SkAnimation* m_track0 = nullptr;
    std::unique_ptr<SkAnimationStateData> m_stateData;
    std::unique_ptr<SkAnimationState> m_state;
    SkSkeletonData* m_data = nullptr;
    CSkeletonSkin* m_skin = nullptr;
};

// Frames per second of a skeleton animation for the sprite (null: the game's rule).
float SkeletonInstance_FramesPerSecond(const CSprite* sprite);

// While on, skeleton rendering sets the blend states of each slot's blend mode.
void SkeletonRender_SetBlendModes(bool enabled);
bool SkeletonRender_BlendModes();
