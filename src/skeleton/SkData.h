#pragma once
// The skeleton kit's read-only data: bones, slots, skins and their attachments, events, IK,
// transform and path constraints, animations, and the order in which a pose updates bones and
// applies constraints, as the JSON reader (SkJson.h) makes them from a skeleton text.
//
// Invariant: every index held here (a bone's parent, a slot's bone, a weighted vertex's bones,
// a mesh's triangle corners, a timeline's target, a draw-order offset, a constraint's bones and
// target, a step of the update order) was checked by the reader against the array it names, so
// posing and rendering index without further checks. A bone's parent comes before it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SkAtlasRegion;

struct SkColour {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

enum class SkTransformMode : uint8_t { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };
enum class SkBlendMode : uint8_t { Normal, Additive, Multiply, Screen };
enum class SkAttachmentKind : uint8_t { Region, Mesh, BoundingBox, Clipping, Path, Point };

struct SkBoneData {
    std::string name;
    int32_t index = 0;
    int32_t parent = -1;
    float length = 0.0f;
    float x = 0.0f, y = 0.0f, rotation = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f, shearX = 0.0f, shearY = 0.0f;
    SkTransformMode mode = SkTransformMode::Normal;
};

struct SkSlotData {
    std::string name;
    int32_t index = 0;
    int32_t bone = 0;
    SkColour colour;
    bool hasDark = false;
    SkColour dark{0.0f, 0.0f, 0.0f, 1.0f};
    std::string attachment; // empty: none in the setup pose
    SkBlendMode blend = SkBlendMode::Normal;
};

// Every attachment kind in one record; the kind says which fields are used.
struct SkAttachment {
    SkAttachmentKind kind = SkAttachmentKind::Region;
    std::string name;
    std::string path;
    SkColour colour;
    // Region: placement and the quad's local corners and texture coordinates (after the atlas
    // region is bound).
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f, width = 0.0f, height = 0.0f;
    float offset[8] = {};
    float uvs4[8] = {};
    const SkAtlasRegion* region = nullptr;
    // Vertex attachments (mesh, bounding box, clipping, path): world vertex length (floats),
    // and either plain x, y pairs (bones empty) or per vertex: bone count, then bone index per
    // bone, with their x, y, weight triples in vertices.
    int32_t worldVerticesLength = 0;
    std::vector<int32_t> bones;
    std::vector<float> vertices;
    // Mesh: texture coordinates in the region (uvs) and on the page (pageUvs), triangles.
    std::vector<float> regionUvs;
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    int32_t hullLength = 0;
    // Linked mesh: the source mesh's deform keys apply to it when inheritDeform.
    const SkAttachment* deformSource = nullptr;
    // Clipping: the slot that ends the clip (-1: to the end).
    int32_t endSlot = -1;
    // Path: the vertices are a point's in handle, the point and its out handle, point after
    // point; closed joins the last point to the first by one more curve. lengths: the curves'
    // lengths added up from the first, in the setup pose (used when not constantSpeed, which
    // measures the posed curves instead). Point: x, y and rotation above place it on its bone.
    bool closed = false;
    bool constantSpeed = true;
    std::vector<float> lengths;
    // Region attachments made at run time hold their page's texture page id here (-1: the
    // atlas region's page).
    int32_t texturePage = -1;
};

struct SkSkinEntry {
    int32_t slot = 0;
    std::string name;
    std::shared_ptr<SkAttachment> attachment;
};

struct SkSkin {
    std::string name;
    std::vector<SkSkinEntry> entries;
    std::vector<int32_t> bones;
    std::vector<int32_t> ikConstraints;

    const SkAttachment* Find(int32_t slot, const std::string& name) const;
    void Set(int32_t slot, const std::string& name, std::shared_ptr<SkAttachment> attachment);
};

struct SkEventData {
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

struct SkIkData {
    std::string name;
    int32_t order = 0;
    std::vector<int32_t> bones; // one or two, the second the first's child
    int32_t target = 0;
    float mix = 1.0f;
    int32_t bendDirection = 1;
};

// Moves bones (world, or with local their local values) toward a target bone's, by a mix per
// kind of value; relative adds the target's values instead. Offsets are added to the target's.
struct SkTransformData {
    std::string name;
    int32_t order = 0;
    std::vector<int32_t> bones;
    int32_t target = 0;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    bool local = false, relative = false;
};

enum class SkPositionMode : uint8_t { Fixed, Percent };
enum class SkSpacingMode : uint8_t { Length, Fixed, Percent, Proportional };
enum class SkRotateMode : uint8_t { Tangent, Chain, ChainScale };

// Places bones one after another along the path attachment of the target slot.
struct SkPathData {
    std::string name;
    int32_t order = 0;
    std::vector<int32_t> bones;
    int32_t target = 0; // slot
    SkPositionMode positionMode = SkPositionMode::Percent;
    SkSpacingMode spacingMode = SkSpacingMode::Length;
    SkRotateMode rotateMode = SkRotateMode::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0;
    float mixRotate = 1, mixX = 1, mixY = 1;
};

// One step of a pose: a bone's world transform from its applied values, or a constraint.
// A constraint that moves world transforms sets its bones' applied values back from them only
// where a later step reads those: keepApplied[applied + i] for its bone i.
enum class SkStepKind : uint8_t { Bone, Ik, Transform, Path };
struct SkUpdateStep {
    SkStepKind kind;
    int32_t index;
    int32_t applied = 0;
};

// Curve of one key to the next: linear, stepped, or a bezier per value with control points in
// absolute (time, value) coordinates.
enum class SkCurveKind : uint8_t { Linear, Stepped, Bezier };

constexpr int32_t kSkMaxKeyValues = 8;

struct SkKey {
    float time = 0.0f;
    float values[kSkMaxKeyValues] = {}; // as many as the timeline has values
    SkCurveKind curve = SkCurveKind::Linear;
    float bezier[kSkMaxKeyValues * 4] = {}; // per value: cx1, cy1, cx2, cy2
};

enum class SkTimelineKind : uint8_t {
    Rotate,
    Translate,
    TranslateX,
    TranslateY,
    Scale,
    ScaleX,
    ScaleY,
    Shear,
    ShearX,
    ShearY,
    Attachment,
    Rgba,
    Rgb,
    Alpha,
    Rgba2,
    Rgb2,
    Deform,
    Ik,
    Transform, // mixRotate, mixX, mixY, mixScaleX, mixScaleY, mixShearY
    PathPosition,
    PathSpacing,
    PathMix, // mixRotate, mixX, mixY
    Event,
    DrawOrder,
};

struct SkEvent {
    float time = 0.0f;
    int32_t data = 0;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    bool hasString = false;
};

struct SkTimeline {
    SkTimelineKind kind = SkTimelineKind::Rotate;
    int32_t target = 0; // bone, slot, or IK, transform or path constraint
    int32_t valueCount = 1;
    std::vector<SkKey> keys;
    // Attachment keys: names (empty: none), one per key.
    std::vector<std::string> names;
    // Deform: the attachment and per key its vertex floats (worldVerticesLength each).
    const SkAttachment* attachment = nullptr;
    std::vector<std::vector<float>> deform;
    // Draw order: per key the whole order (slot indices), empty for the setup order.
    std::vector<std::vector<int32_t>> orders;
    // Events, in time order.
    std::vector<SkEvent> events;
};

struct SkAnimation {
    std::string name;
    float duration = 0.0f;
    std::vector<SkTimeline> timelines;

    const SkTimeline* FindKind(SkTimelineKind kind) const;
};

struct SkSkeletonData {
    std::vector<SkBoneData> bones;
    std::vector<SkSlotData> slots;
    std::vector<std::unique_ptr<SkSkin>> skins;
    SkSkin* defaultSkin = nullptr;
    std::vector<SkEventData> events;
    std::vector<SkIkData> ik;
    std::vector<SkTransformData> transforms;
    std::vector<SkPathData> paths;
    std::vector<std::unique_ptr<SkAnimation>> animations;
    // Every bone once at least, each constraint once, in the constraints' order (SkUpdateOrder.cpp).
    std::vector<SkUpdateStep> updateOrder;
    std::vector<uint8_t> keepApplied;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    int32_t FindBone(const std::string& name) const;
    int32_t FindSlot(const std::string& name) const;
    SkSkin* FindSkin(const std::string& name) const;
    SkAnimation* FindAnimation(const std::string& name) const;
    int32_t FindEvent(const std::string& name) const;
    int32_t FindIk(const std::string& name) const;
    int32_t FindTransform(const std::string& name) const;
    int32_t FindPath(const std::string& name) const;
    // Fills updateOrder from the bones and constraints (the reader calls it once all is read).
    void PlanUpdates();

private:
    void MarkAppliedReads();
};
