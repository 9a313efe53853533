/*
 * Turns a skeleton's JSON text into SkSkeletonData, checking names, indices and counts on the way.
 * SkJsonReader::Read parses the text and hands the tree to a Reader, which fills the data section
 * by section, each section resolving names against those read before it. Meshes that borrow
 * another mesh's geometry are noted while skins are read and completed once all skins exist. The
 * first problem writes one message and unwinds through false returns, so the caller gets either
 * complete data or null. SkAttachment_BindRegion, usable on its own, computes an attachment's
 * corners and page coordinates from its atlas region.
 */
#include "skeleton/SkJson.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lib/JsonObject.h"
#include "lib/JsonTokener.h"
#include "skeleton/SkAtlas.h"
#include "skeleton/SkData.h"

namespace {

using Json = json_object;

// Releases the parsed tree on every way out of the scope. Strings fetched from the tree belong to
// it, so whatever must outlive the read is copied into std::string.
struct JsonHolder {
    Json* root = nullptr;
    ~JsonHolder() { json_object_put(root); }
};

// Gives null for a missing key and also when object is not a JSON object. json-c represents a JSON
// null as a null pointer, so an explicit null reads like a missing key.
Json* Member(Json* object, const char* key)
{
    if (!json_object_is_type(object, json_type_object)) return nullptr;
    return json_object_object_get(object, key);
}

// Integers count too, because a text may write 1 where 1.0 is meant.
bool IsNumber(Json* value)
{
    return json_object_is_type(value, json_type_double) || json_object_is_type(value, json_type_int);
}

// A missing key, a value of another type and a value that is not finite give the fallback rather
// than an error. A quoted number such as "5" is a string and gives the fallback too.
float Float(Json* object, const char* key, float fallback)
{
    Json* value = Member(object, key);
    if (!IsNumber(value)) return fallback;
    const double d = json_object_get_double(value);
    return std::isfinite(d) ? float(d) : fallback;
}

int32_t Int(Json* object, const char* key, int32_t fallback)
{
    Json* value = Member(object, key);
    if (json_object_is_type(value, json_type_int)) return json_object_get_int(value);
    if (json_object_is_type(value, json_type_double)) {
        const double d = json_object_get_double(value);
        // The cast truncates toward zero, so 2.7 becomes 2 and -2.7 becomes -2. The range test
        // comes first because converting a double that does not fit is undefined behaviour.
        if (d > -2147483648.0 && d < 2147483647.0) return int32_t(d);
    }
    return fallback;
}

bool Bool(Json* object, const char* key, bool fallback)
{
    Json* value = Member(object, key);
    // Only a JSON true or false is taken; a number such as 1 leaves the fallback.
    if (json_object_is_type(value, json_type_boolean)) return json_object_get_boolean(value);
    return fallback;
}

// Null when missing or not a string.
const char* String(Json* object, const char* key)
{
    Json* value = Member(object, key);
    return json_object_is_type(value, json_type_string) ? json_object_get_string(value) : nullptr;
}

std::string StringOr(Json* object, const char* key, const std::string& fallback)
{
    const char* text = String(object, key);
    return text != nullptr ? std::string(text) : fallback;
}

int32_t Length(Json* array)
{
    // Anything but an array has length 0, so a loop over a missing or mistyped list simply does
    // not run.
    return json_object_is_type(array, json_type_array) ? json_object_array_length(array) : 0;
}

Json* At(Json* array, int32_t i)
{
    return json_object_array_get_idx(array, i);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBB" or "RRGGBBAA"; false for anything else.
bool ParseColour(const char* text, bool withAlpha, SkColour* out)
{
    if (text == nullptr) return false;
    const size_t length = std::strlen(text);
    // The length must match exactly: a colour with alpha has eight digits, one without has six.
    if (length != (withAlpha ? 8u : 6u)) return false;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < length / 2; ++i) {
        const int hi = HexDigit(text[i * 2]), lo = HexDigit(text[i * 2 + 1]);
        if (hi < 0 || lo < 0) return false;
        // Two hex digits make a channel from 0 to 1: "FF8000" gives 1, 128 / 255 (about 0.502) and
        // 0. Without alpha the fourth channel stays 1, and out is written only after all digits
        // have passed.
        channels[i] = float(hi * 16 + lo) / 255.0f;
    }
    *out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// Each object member in order.
template <class F>
bool ForEachMember(Json* object, F&& visit)
{
    // A missing or mistyped object counts as empty and succeeds. A false from visit stops the walk
    // and is passed on, which is how an error deep in nested walks reaches the top. The order
    // followed is that of the table's linked list, and entries such as events get their indices
    // from it.
    lh_table* table = json_object_is_type(object, json_type_object) ? json_object_get_object(object) : nullptr;
    if (table == nullptr) return true;
    for (lh_entry* e = table->head; e != nullptr; e = e->next)
        if (!visit(static_cast<const char*>(e->k), static_cast<Json*>(const_cast<void*>(e->v)))) return false;
    return true;
}

// A mesh that takes its geometry from another one, noted until the skins have been read, since its
// parent may come later in the text. The mesh pointer is borrowed from the shared attachment kept
// in the skin.
struct LinkedMesh {
    SkAttachment* mesh;
    std::string skin;
    int32_t slot;
    std::string parent;
    bool inheritDeform;
};

// State of one read. Its methods return false after Fail has stored a message, and callers pass
// that false straight up, so m_data may be half filled when a read fails and is then not handed
// out. Lookups see only what is already stored, which makes the order of the calls in Read part of
// the checking.
class Reader {
public:
    // Both pointers are borrowed: error is written through on failure, while atlas may be null as
    // long as no attachment needs a region.
    Reader(const SkAtlas* atlas, std::string* error) : m_atlas(atlas), m_error(error) {}

    std::unique_ptr<SkSkeletonData> Read(Json* root);

private:
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // Longer messages are cut to fit the buffer, which vsnprintf also terminates.
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        *m_error = text;
        // The constant false lets a caller report and leave in one statement.
        return false;
    }

    bool Bones(Json* root);
    bool Slots(Json* root);
    bool Ik(Json* root);
    bool ConstrainedBones(Json* map, const char* what, const std::string& name, std::vector<int32_t>* out);
    // A constraint's name (refused when find already finds it), order and bones.
    template <class C>
    bool ConstraintHead(Json* map, const char* what, int32_t (SkSkeletonData::*find)(const std::string&) const, C* c)
    {
        c->name = StringOr(map, "name", "");
        // Ik passes null for find and so goes without the repeat check.
        if (find != nullptr && (m_data.get()->*find)(c->name) >= 0)
            return Fail("%s constraint name repeated: %s", what, c->name.c_str());
        c->order = Int(map, "order", 0);
        // On success the list holds at least one bone, without repeats.
        return ConstrainedBones(map, what, c->name, &c->bones);
    }
    bool Transforms(Json* root);
    bool Paths(Json* root);
    // The value of an enumeration named by its text, left as it is when the key is missing.
    template <class E, size_t N>
    bool Choice(Json* map, const char* key, const char* const (&names)[N], E* out)
    {
        const char* text = String(map, key);
        if (text == nullptr) return true;
        // The position in names becomes the enumeration's value, so the table must list the texts
        // in the order of the enumerators.
        for (size_t i = 0; i < N; ++i) {
            if (std::strcmp(text, names[i]) == 0) {
                *out = E(i);
                return true;
            }
        }
        return Fail("Unknown %s: %s", key, text);
    }
    bool Skins(Json* root);
    bool Skin(Json* skinMap);
    bool Attachment(Json* map, const std::string& name, int32_t slot, SkSkin* skin, std::shared_ptr<SkAttachment>* out);
    bool Vertices(Json* map, int32_t verticesLength, SkAttachment* attachment);
    bool PathLengths(Json* map, SkAttachment* attachment);
    bool BindRegion(SkAttachment* attachment);
    bool Linked();
    bool Events(Json* root);
    bool Animations(Json* root);
    bool Animation(const char* name, Json* map);
    bool Keys(Json* keys, int32_t valueCount, const char* const names[], const float defaults[], SkTimeline* timeline);
    bool Curve(Json* key, SkKey* out, const SkKey* next, int32_t valueCount);
    bool DrawOrder(Json* keys, SkTimeline* timeline);
    bool Deform(Json* map, SkAnimation* animation);
    bool EventKeys(Json* keys, SkTimeline* timeline);
    bool ConstraintTimelines(Json* map, SkAnimation* animation);
    bool Resolve(Json* object, const char* key, int32_t (SkSkeletonData::*find)(const std::string&) const,
                 const char* what, int32_t* out);

    const SkAtlas* m_atlas;
    std::string* m_error;
    // Null until Read creates it, and given away when Read succeeds.
    std::unique_ptr<SkSkeletonData> m_data;
    // Filled by Attachment, worked off by Linked in the same order.
    std::vector<LinkedMesh> m_linked;
};

bool Reader::Resolve(Json* object, const char* key, int32_t (SkSkeletonData::*find)(const std::string&) const,
                     const char* what, int32_t* out)
{
    // A missing name and an unknown one are both errors, with separate messages. Once the lookup
    // has run, *out holds its result, which is -1 for an unknown name.
    const char* name = String(object, key);
    if (name == nullptr) return Fail("%s name missing", what);
    *out = (m_data.get()->*find)(name);
    if (*out < 0) return Fail("%s not found: %s", what, name);
    return true;
}

bool Reader::Bones(Json* root)
{
    Json* bones = Member(root, "bones");
    // In the order of SkTransformMode, because the position found is cast to the enumeration.
    static const char* const kModes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                         "noScaleOrReflection"};
    for (int32_t i = 0; i < Length(bones); ++i) {
        Json* map = At(bones, i);
        SkBoneData bone;
        bone.index = i;
        const char* name = String(map, "name");
        if (name == nullptr) return Fail("Bone %d has no name", i);
        bone.name = name;
        if (m_data->FindBone(bone.name) >= 0) return Fail("Bone name repeated: %s", name);
        if (const char* parent = String(map, "parent")) {
            // The bone itself is stored only at the end of the loop body, so this search sees
            // earlier bones alone. A parent therefore has a smaller index than its child, and a
            // bone naming itself or a later bone is refused.
            bone.parent = m_data->FindBone(parent);
            if (bone.parent < 0) return Fail("Parent bone not found: %s", parent);
        } else if (i != 0) {
            // Index 0 is the only bone that may lack a parent. Together with the search above this
            // gives one tree rooted at bone 0.
            return Fail("Only the first bone may be the root: %s", name);
        }
        bone.length = Float(map, "length", 0);
        bone.x = Float(map, "x", 0);
        bone.y = Float(map, "y", 0);
        bone.rotation = Float(map, "rotation", 0);
        bone.scaleX = Float(map, "scaleX", 1);
        bone.scaleY = Float(map, "scaleY", 1);
        bone.shearX = Float(map, "shearX", 0);
        bone.shearY = Float(map, "shearY", 0);
        if (const char* mode = String(map, "transform")) {
            bool found = false;
            for (size_t m = 0; m < 5; ++m)
                if (std::strcmp(mode, kModes[m]) == 0) bone.mode = SkTransformMode(m), found = true;
            if (!found) return Fail("Unknown transform mode: %s", mode);
        }
        m_data->bones.push_back(std::move(bone));
    }
    // Later code may then rely on bone 0 being there.
    if (m_data->bones.empty()) return Fail("Skeleton has no bones");
    return true;
}

bool Reader::Slots(Json* root)
{
    Json* slots = Member(root, "slots");
    // In the order of SkBlendMode, because the position found is cast to it.
    static const char* const kBlends[] = {"normal", "additive", "multiply", "screen"};
    for (int32_t i = 0; i < Length(slots); ++i) {
        Json* map = At(slots, i);
        SkSlotData slot;
        slot.index = i;
        const char* name = String(map, "name");
        if (name == nullptr) return Fail("Slot %d has no name", i);
        slot.name = name;
        if (m_data->FindSlot(slot.name) >= 0) return Fail("Slot name repeated: %s", name);
        // Bones must have been read before slots for this lookup to work.
        if (!Resolve(map, "bone", &SkSkeletonData::FindBone, "Slot bone", &slot.bone)) return false;
        if (const char* colour = String(map, "color"))
            if (!ParseColour(colour, true, &slot.colour)) return Fail("Invalid slot color: %s", colour);
        if (const char* dark = String(map, "dark")) {
            // The dark colour has no alpha in the text; its alpha becomes 1. hasDark tells a slot
            // with a black dark colour from one with none.
            if (!ParseColour(dark, false, &slot.dark)) return Fail("Invalid slot dark color: %s", dark);
            slot.hasDark = true;
        }
        // Kept as a name and not checked here, since the skins that hold attachments are read
        // later.
        slot.attachment = StringOr(map, "attachment", "");
        if (const char* blend = String(map, "blend")) {
            bool found = false;
            for (size_t b = 0; b < 4; ++b)
                if (std::strcmp(blend, kBlends[b]) == 0) slot.blend = SkBlendMode(b), found = true;
            if (!found) return Fail("Unknown blend mode: %s", blend);
        }
        m_data->slots.push_back(std::move(slot));
    }
    return true;
}

bool Reader::Ik(Json* root)
{
    Json* list = Member(root, "ik");
    for (int32_t i = 0; i < Length(list); ++i) {
        Json* map = At(list, i);
        SkIkData ik;
        if (!ConstraintHead(map, "IK", nullptr, &ik)) return false;
        const size_t count = ik.bones.size();
        // ConstrainedBones has already refused an empty list, so one or two bones remain and
        // ik.bones[0] exists.
        if (count > 2) return Fail("IK constraint %s must have one or two bones", ik.name.c_str());
        // The pair must be parent and direct child, in that order: with bone 4 the child of bone
        // 3, {3, 4} passes while {4, 3} fails.
        if (count == 2 && m_data->bones[size_t(ik.bones[1])].parent != ik.bones[0])
            return Fail("IK constraint %s: the second bone must be the first's child", ik.name.c_str());
        // The first bone needs a parent. The second needs no such test, since it was just shown to
        // be the first's child.
        if (m_data->bones[size_t(ik.bones[0])].parent < 0)
            return Fail("IK constraint %s: the root bone cannot be constrained", ik.name.c_str());
        if (!Resolve(map, "target", &SkSkeletonData::FindBone, "IK target bone", &ik.target)) return false;
        for (int32_t bone : ik.bones)
            if (bone == ik.target) return Fail("IK constraint %s targets its own bone", ik.name.c_str());
        ik.mix = Float(map, "mix", 1);
        // The direction is kept as a sign, 1 or -1, with 1 when the key is missing.
        ik.bendDirection = Bool(map, "bendPositive", true) ? 1 : -1;
        m_data->ik.push_back(std::move(ik));
    }
    return true;
}

// Appends to out and looks for repeats in it, so the caller hands in an empty list. The bones keep
// the order of the text, which the IK parent and child test depends on.
bool Reader::ConstrainedBones(Json* map, const char* what, const std::string& name, std::vector<int32_t>* out)
{
    Json* bones = Member(map, "bones");
    const int32_t count = Length(bones);
    if (count < 1) return Fail("%s constraint %s has no bones", what, name.c_str());
    for (int32_t b = 0; b < count; ++b) {
        Json* boneName = At(bones, b);
        const char* text = json_object_is_type(boneName, json_type_string) ? json_object_get_string(boneName) : nullptr;
        // An entry that is not a string takes the same path as an unknown name.
        const int32_t bone = text != nullptr ? m_data->FindBone(text) : -1;
        if (bone < 0) return Fail("%s constraint bone not found: %s", what, text != nullptr ? text : "");
        if (std::find(out->begin(), out->end(), bone) != out->end())
            return Fail("%s constraint %s names a bone twice: %s", what, name.c_str(), text);
        out->push_back(bone);
    }
    return true;
}

bool Reader::Transforms(Json* root)
{
    Json* list = Member(root, "transform");
    for (int32_t i = 0; i < Length(list); ++i) {
        Json* map = At(list, i);
        SkTransformData t;
        if (!ConstraintHead(map, "Transform", &SkSkeletonData::FindTransform, &t)) return false;
        if (!Resolve(map, "target", &SkSkeletonData::FindBone, "Transform target bone", &t.target)) return false;
        // A target among the constrained bones would make the constraint chase its own result.
        if (std::find(t.bones.begin(), t.bones.end(), t.target) != t.bones.end())
            return Fail("Transform constraint %s targets its own bone", t.name.c_str());
        t.local = Bool(map, "local", false);
        t.relative = Bool(map, "relative", false);
        t.offsetRotation = Float(map, "rotation", 0);
        t.offsetX = Float(map, "x", 0);
        t.offsetY = Float(map, "y", 0);
        t.offsetScaleX = Float(map, "scaleX", 0);
        t.offsetScaleY = Float(map, "scaleY", 0);
        t.offsetShearY = Float(map, "shearY", 0);
        t.mixRotate = Float(map, "mixRotate", 1);
        t.mixX = Float(map, "mixX", 1);
        // A missing mixY follows mixX, so mixX must be read first: a text with mixX 0.5 alone
        // gives 0.5 for both. mixScaleY follows mixScaleX in the same way.
        t.mixY = Float(map, "mixY", t.mixX);
        t.mixScaleX = Float(map, "mixScaleX", 1);
        t.mixScaleY = Float(map, "mixScaleY", t.mixScaleX);
        t.mixShearY = Float(map, "mixShearY", 1);
        m_data->transforms.push_back(std::move(t));
    }
    return true;
}

bool Reader::Paths(Json* root)
{
    // These three tables follow the order of their enumerations, as Choice requires.
    static const char* const kPositionModes[] = {"fixed", "percent"};
    static const char* const kSpacingModes[] = {"length", "fixed", "percent", "proportional"};
    static const char* const kRotateModes[] = {"tangent", "chain", "chainScale"};
    Json* list = Member(root, "path");
    for (int32_t i = 0; i < Length(list); ++i) {
        Json* map = At(list, i);
        SkPathData p;
        if (!ConstraintHead(map, "Path", &SkSkeletonData::FindPath, &p)) return false;
        // Unlike the other constraints, a path constraint targets a slot, so the index refers to
        // slots and not to bones.
        if (!Resolve(map, "target", &SkSkeletonData::FindSlot, "Path target slot", &p.target)) return false;
        if (!Choice(map, "positionMode", kPositionModes, &p.positionMode) ||
            !Choice(map, "spacingMode", kSpacingModes, &p.spacingMode) ||
            !Choice(map, "rotateMode", kRotateModes, &p.rotateMode))
            return false;
        p.offsetRotation = Float(map, "rotation", 0);
        p.position = Float(map, "position", 0);
        p.spacing = Float(map, "spacing", 0);
        p.mixRotate = Float(map, "mixRotate", 1);
        p.mixX = Float(map, "mixX", 1);
        p.mixY = Float(map, "mixY", p.mixX);
        m_data->paths.push_back(std::move(p));
    }
    return true;
}

// Reads an attachment's vertices in either of two layouts and tells them apart by length alone. A
// list of exactly verticesLength floats is plain x, y pairs; anything else must be weighted. The
// two cannot be confused, because a weighted vertex takes at least five numbers (count, bone, x,
// y, weight) against two for a plain one. The bones must have been read before.
bool Reader::Vertices(Json* map, int32_t verticesLength, SkAttachment* attachment)
{
    Json* vertices = Member(map, "vertices");
    const int32_t length = Length(vertices);
    // The number of floats after posing, two per vertex, which is the same for both layouts.
    attachment->worldVerticesLength = verticesLength;
    std::vector<float> raw;
    raw.reserve(size_t(length));
    for (int32_t i = 0; i < length; ++i) {
        Json* v = At(vertices, i);
        if (!IsNumber(v)) return Fail("Attachment %s: vertex values must be numbers", attachment->name.c_str());
        const double d = json_object_get_double(v);
        if (!std::isfinite(d)) return Fail("Attachment %s: vertex values must be finite", attachment->name.c_str());
        raw.push_back(float(d));
    }
    if (length == verticesLength) {
        // The bones list stays empty, which marks the plain layout for later readers such as
        // Deform.
        attachment->vertices = std::move(raw);
        return true;
    }
    // Weighted: per vertex a bone count, then index, x, y, weight per bone.
    const int32_t boneCount = int32_t(m_data->bones.size());
    size_t i = 0;
    for (int32_t v = 0; v < verticesLength / 2; ++v) {
        if (i >= raw.size()) return Fail("Attachment %s: weighted vertices end early", attachment->name.c_str());
        const float countValue = raw[i++];
        // Counts arrive as floats, so one like 1.5 must be refused before the cast. More
        // influences than the skeleton has bones are refused as well.
        if (countValue < 1 || countValue > float(boneCount) || countValue != std::floor(countValue))
            return Fail("Attachment %s: invalid vertex bone count", attachment->name.c_str());
        const int32_t count = int32_t(countValue);
        // Four numbers follow per bone. The subtraction cannot wrap, since i is at most raw.size()
        // here, and the test covers the reads in the loop below.
        if (raw.size() - i < size_t(count) * 4)
            return Fail("Attachment %s: weighted vertices end early", attachment->name.c_str());
        // A vertex written as 2, 0, 10, 5, 0.6, 3, 8, 5, 0.4 adds 2, 0, 3 to bones and 10, 5, 0.6,
        // 8, 5, 0.4 to vertices. Counts and indices thus go to one list, and x, y, weight triples
        // to the other.
        attachment->bones.push_back(count);
        for (int32_t b = 0; b < count; ++b) {
            const float bone = raw[i];
            // Checked here once so that posing can index the bone array without a test.
            if (bone < 0 || bone >= float(boneCount) || bone != std::floor(bone))
                return Fail("Attachment %s: vertex bone index out of range", attachment->name.c_str());
            attachment->bones.push_back(int32_t(bone));
            attachment->vertices.push_back(raw[i + 1]);
            attachment->vertices.push_back(raw[i + 2]);
            attachment->vertices.push_back(raw[i + 3]);
            i += 4;
        }
    }
    // Leftover numbers mean that the vertex count and the list disagree, so the attachment is
    // refused rather than read in part.
    if (i != raw.size()) return Fail("Attachment %s: extra weighted vertex values", attachment->name.c_str());
    return true;
}

bool Reader::PathLengths(Json* map, SkAttachment* a)
{
    Json* lengths = Member(map, "lengths");
    // A point has three vertices of two floats, hence 6: a path of 6 vertices has 12 floats and 2
    // points, and needs 2 lengths.
    const int32_t count = Length(lengths), points = a->worldVerticesLength / 6;
    // Only a path without constant speed measures by them.
    if (count == 0 && a->constantSpeed) return true;
    if (count != points) return Fail("Path %s: %d curve lengths for %d points", a->name.c_str(), count, points);
    float last = 0;
    for (int32_t i = 0; i < count; ++i) {
        Json* v = At(lengths, i);
        // A value that is not a number becomes -1, which the test below refuses because last is
        // never negative.
        const float length = IsNumber(v) ? float(json_object_get_double(v)) : -1.0f;
        // The lengths are running sums, so none may be smaller than the one before. Equal
        // neighbours, as a curve of no length gives, are allowed.
        if (!std::isfinite(length) || length < last)
            return Fail("Path %s: curve lengths must grow from 0", a->name.c_str());
        last = length;
        a->lengths.push_back(last);
    }
    return true;
}

bool Reader::BindRegion(SkAttachment* a)
{
    // The region is looked up by path, not by name. Without an atlas the lookup counts as failed,
    // so region and mesh attachments cannot be read then.
    const SkAtlasRegion* region = m_atlas != nullptr ? m_atlas->FindRegion(a->path) : nullptr;
    if (region == nullptr)
        return Fail("Region not found in atlas: %s (%s attachment: %s)", a->path.c_str(),
                    a->kind == SkAttachmentKind::Mesh ? "mesh" : "region", a->name.c_str());
    // Computes from fields already in the attachment: size and placement for a region, regionUvs
    // for a mesh. They must be filled before BindRegion is called.
    SkAttachment_BindRegion(a, region);
    return true;
}

bool Reader::Attachment(Json* map, const std::string& name, int32_t slot, SkSkin* skin,
                        std::shared_ptr<SkAttachment>* out)
{
    // The first six follow the order of SkAttachmentKind. The seventh, "linkedmesh", has no
    // enumerator of its own and is stored as a Mesh.
    static const char* const kKinds[] = {"region", "mesh", "boundingbox", "clipping", "path", "point", "linkedmesh"};
    const char* kindText = String(map, "type");
    // Without a type text the attachment is a region.
    int kind = 0;
    if (kindText != nullptr) {
        kind = -1;
        for (int k = 0; k < 7; ++k)
            if (std::strcmp(kindText, kKinds[k]) == 0) kind = k;
        if (kind < 0) return Fail("Unknown attachment type: %s", kindText);
    }
    auto a = std::make_shared<SkAttachment>();
    // The names fall back in a chain: name defaults to the key in the skin, and path defaults to
    // the resulting name. An attachment keyed "arm" with neither field looks for the atlas region
    // "arm".
    a->name = StringOr(map, "name", name);
    a->path = StringOr(map, "path", a->name);
    a->kind = kind == 6 ? SkAttachmentKind::Mesh : SkAttachmentKind(kind);
    if (const char* colour = String(map, "color"))
        if (!ParseColour(colour, true, &a->colour)) return Fail("Invalid attachment color: %s", colour);
    switch (kind) {
    case 0:
        a->x = Float(map, "x", 0);
        a->y = Float(map, "y", 0);
        a->rotation = Float(map, "rotation", 0);
        a->scaleX = Float(map, "scaleX", 1);
        a->scaleY = Float(map, "scaleY", 1);
        a->width = Float(map, "width", 32);
        a->height = Float(map, "height", 32);
        // Comes last because the quad's corners are worked out from the placement and size read
        // above.
        if (!BindRegion(a.get())) return false;
        break;
    case 1: {
        Json* uvs = Member(map, "uvs");
        const int32_t uvCount = Length(uvs);
        // At least one u, v pair, and no more than 65535 pairs, so that every vertex index fits
        // the 16-bit triangle list.
        if (uvCount < 2 || uvCount % 2 != 0 || uvCount / 2 > 65535)
            return Fail("Mesh %s: invalid uvs", a->name.c_str());
        for (int32_t i = 0; i < uvCount; ++i) {
            Json* v = At(uvs, i);
            if (!IsNumber(v)) return Fail("Mesh %s: uvs must be numbers", a->name.c_str());
            a->regionUvs.push_back(float(json_object_get_double(v)));
        }
        Json* triangles = Member(map, "triangles");
        const int32_t triangleCount = Length(triangles);
        if (triangleCount % 3 != 0) return Fail("Mesh %s: triangle list not a multiple of 3", a->name.c_str());
        for (int32_t i = 0; i < triangleCount; ++i) {
            Json* v = At(triangles, i);
            // A corner must be a JSON integer. Another type becomes -1 and fails the range test.
            const int32_t index = json_object_is_type(v, json_type_int) ? json_object_get_int(v) : -1;
            if (index < 0 || index >= uvCount / 2) return Fail("Mesh %s: triangle index out of range", a->name.c_str());
            a->triangles.push_back(uint16_t(index));
        }
        // One u, v pair per vertex makes the uv count equal to the number of world floats, so it
        // can be passed as the length.
        if (!Vertices(map, uvCount, a.get())) return false;
        // The text counts hull vertices, the field counts floats: a hull of 4 is stored as 8.
        a->hullLength = Int(map, "hull", 0) * 2;
        a->width = Float(map, "width", 0);
        a->height = Float(map, "height", 0);
        // Needs regionUvs, which are turned into page coordinates here.
        if (!BindRegion(a.get())) return false;
        break;
    }
    case 2:
    case 3: {
        const int32_t count = Int(map, "vertexCount", -1);
        // A clip needs three corners to enclose an area, while a bounding box is accepted from one
        // vertex up. A missing count becomes -1 and is refused for both.
        if (count < (kind == 3 ? 3 : 1) || count > 65535)
            return Fail("Attachment %s: invalid vertex count", a->name.c_str());
        if (!Vertices(map, count * 2, a.get())) return false;
        if (kind == 3) {
            if (const char* end = String(map, "end")) {
                // Slots are read before skins, so a later slot can be named too. Without the key,
                // endSlot keeps its -1.
                a->endSlot = m_data->FindSlot(end);
                if (a->endSlot < 0) return Fail("Clipping end slot not found: %s", end);
            }
        }
        break;
    }
    case 4: {
        a->closed = Bool(map, "closed", false);
        a->constantSpeed = Bool(map, "constantSpeed", true);
        // Three vertices a point; an open path needs two points, a closed one a point.
        const int32_t count = Int(map, "vertexCount", -1);
        if (count < (a->closed ? 3 : 6) || count % 3 != 0 || count > 65535)
            return Fail("Path %s: invalid vertex count", a->name.c_str());
        // PathLengths derives the number of points from worldVerticesLength, which Vertices sets,
        // so the order of the two calls matters.
        if (!Vertices(map, count * 2, a.get()) || !PathLengths(map, a.get())) return false;
        break;
    }
    case 5:
        a->x = Float(map, "x", 0);
        a->y = Float(map, "y", 0);
        a->rotation = Float(map, "rotation", 0);
        break;
    case 6: {
        a->width = Float(map, "width", 0);
        a->height = Float(map, "height", 0);
        const char* parent = String(map, "parent");
        if (parent == nullptr) return Fail("Linked mesh %s has no parent", a->name.c_str());
        // Geometry and region are left for Linked to fill. The raw pointer stays good when the
        // shared pointer is moved into the skin, since the attachment itself does not move. An
        // empty skin name stands for the default skin.
        m_linked.push_back({a.get(), StringOr(map, "skin", ""), slot, parent, Bool(map, "deform", true)});
        break;
    }
    }
    (void)skin;
    *out = std::move(a);
    return true;
}

// Builds one skin apart from m_data and adds it only when everything in it has been read. Bones,
// slots and IK constraints must be known by then, because the skin refers to them by index.
bool Reader::Skin(Json* skinMap)
{
    auto skin = std::make_unique<SkSkin>();
    const char* name = String(skinMap, "name");
    if (name == nullptr) return Fail("Skin has no name");
    skin->name = name;
    if (m_data->FindSkin(skin->name) != nullptr) return Fail("Skin name repeated: %s", name);
    Json* bones = Member(skinMap, "bones");
    for (int32_t i = 0; i < Length(bones); ++i) {
        const char* bone = json_object_is_type(At(bones, i), json_type_string) ? json_object_get_string(At(bones, i))
                                                                               : nullptr;
        const int32_t index = bone != nullptr ? m_data->FindBone(bone) : -1;
        if (index < 0) return Fail("Skin bone not found: %s", bone != nullptr ? bone : "");
        skin->bones.push_back(index);
    }
    Json* ik = Member(skinMap, "ik");
    for (int32_t i = 0; i < Length(ik); ++i) {
        const char* ikName = json_object_is_type(At(ik, i), json_type_string) ? json_object_get_string(At(ik, i))
                                                                              : nullptr;
        int32_t index = -1;
        for (size_t k = 0; ikName != nullptr && k < m_data->ik.size(); ++k)
            if (m_data->ik[k].name == ikName) index = int32_t(k);
        // An entry that is not a string leaves index at -1 and is reported with an empty name.
        if (index < 0) return Fail("Skin IK constraint not found: %s", ikName != nullptr ? ikName : "");
        skin->ikConstraints.push_back(index);
    }
    SkSkin* target = skin.get();
    // Two nested walks: slot names outside, attachment names inside. The inner lambda's false ends
    // both, and the message set at the point of failure is kept.
    const bool ok = ForEachMember(Member(skinMap, "attachments"), [&](const char* slotName, Json* slotMap) {
        const int32_t slot = m_data->FindSlot(slotName);
        if (slot < 0) return Fail("Skin slot not found: %s", slotName);
        return ForEachMember(slotMap, [&](const char* attachmentName, Json* map) {
            std::shared_ptr<SkAttachment> attachment;
            if (!Attachment(map, attachmentName, slot, target, &attachment)) return false;
            // Filed under the key from the skin, not under the attachment's own name field.
            // Lookups by linked meshes and deform timelines go by this key.
            target->Set(slot, attachmentName, std::move(attachment));
            return true;
        });
    });
    if (!ok) return false;
    // The address is taken before the move below. Moving the unique_ptr hands over ownership
    // without relocating the skin, so defaultSkin stays valid.
    if (skin->name == "default") m_data->defaultSkin = skin.get();
    m_data->skins.push_back(std::move(skin));
    return true;
}

bool Reader::Skins(Json* root)
{
    Json* skins = Member(root, "skins");
    for (int32_t i = 0; i < Length(skins); ++i)
        if (!Skin(At(skins, i))) return false;
    // Runs after the last skin, so a linked mesh may name a parent in a skin that comes later in
    // the text.
    return Linked();
}

bool Reader::Linked()
{
    for (const LinkedMesh& link : m_linked) {
        // defaultSkin is null when no skin is called "default", and the test below catches that as
        // well as an unknown name.
        const SkSkin* skin = link.skin.empty() ? m_data->defaultSkin : m_data->FindSkin(link.skin);
        if (skin == nullptr) return Fail("Linked mesh skin not found: %s", link.skin.c_str());
        // The parent is looked for in the same slot as the linked mesh.
        const SkAttachment* parent = skin->Find(link.slot, link.parent);
        if (parent == nullptr) return Fail("Linked mesh parent not found: %s", link.parent.c_str());
        // Empty regionUvs mark a linked mesh that has not been completed yet. A chain of links
        // therefore works only when the parent was noted earlier in m_linked than the mesh that
        // uses it.
        if (parent->kind != SkAttachmentKind::Mesh || parent->regionUvs.empty())
            return Fail("Linked mesh parent is not a mesh: %s", link.parent.c_str());
        SkAttachment* mesh = link.mesh;
        // The geometry is copied, so the two meshes share no storage afterwards. Colour, path,
        // width and height stay the linked mesh's own.
        mesh->bones = parent->bones;
        mesh->vertices = parent->vertices;
        mesh->worldVerticesLength = parent->worldVerticesLength;
        mesh->regionUvs = parent->regionUvs;
        mesh->triangles = parent->triangles;
        mesh->hullLength = parent->hullLength;
        // Without inherited deform the mesh names itself as its source, so deform keys made for
        // the parent do not apply to it.
        mesh->deformSource = link.inheritDeform ? parent : mesh;
        // The mesh has its own path and usually another region, so its page coordinates are worked
        // out anew from the copied regionUvs.
        if (!BindRegion(mesh)) return false;
    }
    return true;
}

bool Reader::Events(Json* root)
{
    // An event's index is its position in this walk. EventKeys stores that index, so events must
    // be read before animations.
    return ForEachMember(Member(root, "events"), [&](const char* name, Json* map) {
        SkEventData event;
        event.name = name;
        event.intValue = Int(map, "int", 0);
        event.floatValue = Float(map, "float", 0);
        event.stringValue = StringOr(map, "string", "");
        m_data->events.push_back(std::move(event));
        return true;
    });
}

bool Reader::Curve(Json* key, SkKey* out, const SkKey* next, int32_t valueCount)
{
    Json* curve = Member(key, "curve");
    // No curve means linear, the default of SkKey.
    if (curve == nullptr) return true;
    if (json_object_is_type(curve, json_type_string)) {
        // Other texts than "stepped" leave the key linear.
        if (std::strcmp(json_object_get_string(curve), "stepped") == 0) out->curve = SkCurveKind::Stepped;
        return true;
    }
    // The last key has nothing to run toward, so its control points are ignored without being
    // checked.
    if (next == nullptr) return true;
    const int32_t length = Length(curve);
    // Four numbers per value, one value after the other: for x and y, numbers 0 to 3 belong to x
    // and 4 to 7 to y. Extra numbers are ignored. valueCount may not exceed kSkMaxKeyValues, which
    // sizes the bezier array.
    if (length < 4 * valueCount) return Fail("Curve of %d values needs %d numbers", valueCount, 4 * valueCount);
    out->curve = SkCurveKind::Bezier;
    for (int32_t i = 0; i < 4 * valueCount; ++i) {
        Json* v = At(curve, i);
        if (!IsNumber(v)) return Fail("Curve values must be numbers");
        out->bezier[i] = float(json_object_get_double(v));
    }
    return true;
}

// Reads the keys of a timeline whose values are plain numbers. The names and defaults arrays must
// hold at least valueCount entries, because they are indexed by the value's position.
bool Reader::Keys(Json* keys, int32_t valueCount, const char* const names[], const float defaults[],
                  SkTimeline* timeline)
{
    const int32_t count = Length(keys);
    timeline->valueCount = valueCount;
    timeline->keys.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        Json* key = At(keys, i);
        SkKey& k = timeline->keys[size_t(i)];
        k.time = Float(key, "time", 0);
        // Times may not fall, but equal neighbours are allowed.
        if (i > 0 && k.time < timeline->keys[size_t(i) - 1].time) return Fail("Timeline keys out of time order");
        for (int32_t v = 0; v < valueCount; ++v) k.values[v] = Float(key, names[v], defaults[v]);
    }
    // A second pass, once all times and values are in place, since Curve is handed the following
    // key as well.
    for (int32_t i = 0; i < count; ++i)
        if (!Curve(At(keys, i), &timeline->keys[size_t(i)], i + 1 < count ? &timeline->keys[size_t(i) + 1] : nullptr,
                   valueCount))
            return false;
    // An empty list is an error here, whereas the deform, draw order and event readers accept one
    // and add no timeline.
    return count > 0 || Fail("Timeline without keys");
}

bool Reader::DrawOrder(Json* keys, SkTimeline* timeline)
{
    const int32_t slotCount = int32_t(m_data->slots.size());
    for (int32_t i = 0; i < Length(keys); ++i) {
        Json* key = At(keys, i);
        SkKey k;
        k.time = Float(key, "time", 0);
        // An order cannot be blended, so it holds until the next key.
        k.curve = SkCurveKind::Stepped;
        if (i > 0 && k.time < timeline->keys.back().time) return Fail("Draw order keys out of time order");
        timeline->keys.push_back(k);
        Json* offsets = Member(key, "offsets");
        if (offsets == nullptr) {
            // The empty order stands for the setup order. It is still pushed so that orders and
            // keys stay index for index.
            timeline->orders.emplace_back();
            continue;
        }
        // Builds the whole order from the moved slots. Places are -1 while free, and original
        // walks the slots in setup order. With four slots and slot 0 moved by 2, order[2] becomes
        // 0, unchanged holds 1, 2, 3, and filling the free places gives 1, 2, 0, 3.
        std::vector<int32_t> order(size_t(slotCount), -1), unchanged;
        int32_t original = 0;
        for (int32_t o = 0; o < Length(offsets); ++o) {
            Json* entry = At(offsets, o);
            int32_t slot = -1;
            if (!Resolve(entry, "slot", &SkSkeletonData::FindSlot, "Draw order slot", &slot)) return false;
            // original only moves forward, so entries must come in rising slot order. A slot
            // listed twice fails here as well, since original has already passed it.
            if (slot < original) return Fail("Draw order offsets out of slot order");
            while (original != slot) unchanged.push_back(original++);
            // Added in 64 bits so that a huge offset cannot overflow before the range test.
            const int64_t at = int64_t(original) + Int(entry, "offset", 0);
            // Two moved slots may not claim the same place.
            if (at < 0 || at >= slotCount || order[size_t(at)] != -1) return Fail("Draw order offset out of range");
            order[size_t(at)] = original++;
        }
        while (original < slotCount) unchanged.push_back(original++);
        // Goes from the back because pop_back yields the highest remaining slot first, which keeps
        // the unmoved slots in their setup order among themselves.
        for (int32_t s = slotCount - 1; s >= 0; --s) {
            if (order[size_t(s)] != -1) continue;
            if (unchanged.empty()) return Fail("Draw order offsets leave a gap");
            order[size_t(s)] = unchanged.back();
            unchanged.pop_back();
        }
        timeline->orders.push_back(std::move(order));
    }
    return true;
}

bool Reader::EventKeys(Json* keys, SkTimeline* timeline)
{
    for (int32_t i = 0; i < Length(keys); ++i) {
        Json* key = At(keys, i);
        SkEvent event;
        event.time = Float(key, "time", 0);
        if (i > 0 && event.time < timeline->events.back().time) return Fail("Event keys out of time order");
        if (!Resolve(key, "name", &SkSkeletonData::FindEvent, "Event", &event.data)) return false;
        // Values missing from the key come from the event's own definition.
        const SkEventData& data = m_data->events[size_t(event.data)];
        event.intValue = Int(key, "int", data.intValue);
        event.floatValue = Float(key, "float", data.floatValue);
        const char* text = String(key, "string");
        // Tells a text given by the key from one taken over from the definition, since stringValue
        // is filled either way.
        event.hasString = text != nullptr;
        event.stringValue = text != nullptr ? text : data.stringValue;
        timeline->events.push_back(std::move(event));
    }
    return true;
}

// Walks skin, slot and attachment names down to the keys and makes one timeline per attachment.
// Skins must be complete, linked meshes included, because the expected vertex count comes from the
// attachment's geometry.
bool Reader::Deform(Json* deform, SkAnimation* animation)
{
    return ForEachMember(deform, [&](const char* skinName, Json* skinMap) {
        const SkSkin* skin = m_data->FindSkin(skinName);
        if (skin == nullptr) return Fail("Deform skin not found: %s", skinName);
        return ForEachMember(skinMap, [&](const char* slotName, Json* slotMap) {
            const int32_t slot = m_data->FindSlot(slotName);
            if (slot < 0) return Fail("Deform slot not found: %s", slotName);
            return ForEachMember(slotMap, [&](const char* attachmentName, Json* keys) {
                const SkAttachment* a = skin->Find(slot, attachmentName);
                // Region and point attachments have no vertices to deform and are refused like
                // unknown names.
                if (a == nullptr || a->worldVerticesLength == 0)
                    return Fail("Deform attachment not found: %s", attachmentName);
                const bool weighted = !a->bones.empty();
                // A weighted attachment is deformed per bone influence: each x, y, weight triple
                // in vertices has one x, y pair here. Three influences take 9 floats there and 6
                // here.
                const size_t length = weighted ? a->vertices.size() / 3 * 2 : a->vertices.size();
                SkTimeline t;
                t.kind = SkTimelineKind::Deform;
                t.target = slot;
                t.attachment = a;
                t.valueCount = 1;
                for (int32_t i = 0; i < Length(keys); ++i) {
                    Json* key = At(keys, i);
                    SkKey k;
                    k.time = Float(key, "time", 0);
                    if (i > 0 && k.time < t.keys.back().time) return Fail("Deform keys out of time order");
                    k.values[0] = 0;
                    std::vector<float> vertices(length, 0.0f);
                    Json* values = Member(key, "vertices");
                    const int32_t start = Int(key, "offset", 0);
                    const int32_t n = Length(values);
                    // A key may list only the stretch that changes, beginning at offset; the rest
                    // stays zero. With 8 floats, offset 2 and 4 values, floats 2 to 5 are set. The
                    // sum is taken in size_t, after the test for a negative start.
                    if (start < 0 || size_t(start) + size_t(n) > length) return Fail("Deform vertices out of range");
                    for (int32_t v = 0; v < n; ++v) {
                        Json* value = At(values, v);
                        if (!IsNumber(value)) return Fail("Deform vertices must be numbers");
                        vertices[size_t(start + v)] = float(json_object_get_double(value));
                    }
                    // Plain vertices are stored as full positions, setup plus offset, while
                    // weighted ones stay offsets. Whoever applies the timeline must keep the two
                    // apart.
                    if (!weighted)
                        for (size_t v = 0; v < length; ++v) vertices[v] += a->vertices[v];
                    t.keys.push_back(k);
                    t.deform.push_back(std::move(vertices));
                }
                // Curves come in a second pass because t.keys may still move in memory while it
                // grows, and Curve gets pointers into it.
                for (int32_t i = 0; i < Length(keys); ++i) {
                    SkKey& k = t.keys[size_t(i)];
                    // The curve runs over a value 0 to 1 between the two keys' vertices.
                    k.values[0] = 0;
                    if (!Curve(At(keys, i), &k, i + 1 < Length(keys) ? &t.keys[size_t(i) + 1] : nullptr, 1))
                        return false;
                }
                // Keys and deform were filled in step, so key i goes with deform[i].
                if (!t.keys.empty()) animation->timelines.push_back(std::move(t));
                return true;
            });
        });
    });
}

bool Reader::ConstraintTimelines(Json* map, SkAnimation* animation)
{
    // A missing mixY is mixX, a missing mixScaleY mixScaleX.
    auto secondDefaults = [](Json* keys, SkTimeline* t, const char* key, int32_t value, int32_t from) {
        // Must run after Keys, which has already put 1 in place of the missing value; that 1 is
        // overwritten here. The value and from positions follow the name tables passed to Keys.
        for (int32_t i = 0; i < Length(keys); ++i)
            if (Member(At(keys, i), key) == nullptr) t->keys[size_t(i)].values[value] = t->keys[size_t(i)].values[from];
    };
    static const float kOnes[] = {1, 1, 1, 1, 1, 1}, kZero[] = {0};
    bool ok = ForEachMember(Member(map, "transform"), [&](const char* constraint, Json* keys) {
        SkTimeline t;
        t.kind = SkTimelineKind::Transform;
        t.target = m_data->FindTransform(constraint);
        if (t.target < 0) return Fail("Animation transform constraint not found: %s", constraint);
        static const char* const kNames[] = {"mixRotate", "mixX", "mixY", "mixScaleX", "mixScaleY", "mixShearY"};
        if (!Keys(keys, 6, kNames, kOnes, &t)) return false;
        // In kNames, mixY is 2 and mixX is 1; mixScaleY is 4 and mixScaleX is 3. A key with mixX
        // 0.25 and no mixY thus gets 0.25 for both.
        secondDefaults(keys, &t, "mixY", 2, 1);
        secondDefaults(keys, &t, "mixScaleY", 4, 3);
        animation->timelines.push_back(std::move(t));
        return true;
    });
    if (!ok) return false;
    return ForEachMember(Member(map, "path"), [&](const char* constraint, Json* timelines) {
        const int32_t target = m_data->FindPath(constraint);
        if (target < 0) return Fail("Animation path constraint not found: %s", constraint);
        return ForEachMember(timelines, [&](const char* kind, Json* keys) {
            SkTimeline t;
            t.target = target;
            static const char* const kValue[] = {"value"};
            static const char* const kMixes[] = {"mixRotate", "mixX", "mixY"};
            if (std::strcmp(kind, "position") == 0 || std::strcmp(kind, "spacing") == 0) {
                // The first letter is enough, since the test above has let only "position" and
                // "spacing" through.
                t.kind = kind[0] == 'p' ? SkTimelineKind::PathPosition : SkTimelineKind::PathSpacing;
                if (!Keys(keys, 1, kValue, kZero, &t)) return false;
            } else if (std::strcmp(kind, "mix") == 0) {
                t.kind = SkTimelineKind::PathMix;
                if (!Keys(keys, 3, kMixes, kOnes, &t)) return false;
                secondDefaults(keys, &t, "mixY", 2, 1);
            } else {
                // An unknown kind stops the read instead of being skipped, as for bone and slot
                // timelines.
                return Fail("Unknown path constraint timeline: %s", kind);
            }
            animation->timelines.push_back(std::move(t));
            return true;
        });
    });
}

// Reads one animation into an object of its own and adds it to m_data only when the last part has
// succeeded. The timelines end up in the order bones, slots, IK, transform and path constraints,
// deform, draw order, events.
bool Reader::Animation(const char* name, Json* map)
{
    auto animation = std::make_unique<SkAnimation>();
    animation->name = name;
    static const char* const kXY[] = {"x", "y"};
    static const char* const kValue[] = {"value"};
    static const float kZero[] = {0, 0}, kOne[] = {1, 1};
    bool ok = ForEachMember(Member(map, "bones"), [&](const char* boneName, Json* boneMap) {
        const int32_t bone = m_data->FindBone(boneName);
        if (bone < 0) return Fail("Animation bone not found: %s", boneName);
        return ForEachMember(boneMap, [&](const char* kind, Json* keys) {
            struct Row {
                const char* name;
                SkTimelineKind kind;
                int32_t values;
                const float* defaults;
            };
            // One row per bone timeline: its text, kind, number of values and defaults. Scale
            // defaults to 1, the others to 0, so a key without values leaves the setup pose
            // unchanged.
            static const Row kRows[] = {
                {"rotate", SkTimelineKind::Rotate, 1, kZero},
                {"translate", SkTimelineKind::Translate, 2, kZero},
                {"translatex", SkTimelineKind::TranslateX, 1, kZero},
                {"translatey", SkTimelineKind::TranslateY, 1, kZero},
                {"scale", SkTimelineKind::Scale, 2, kOne},
                {"scalex", SkTimelineKind::ScaleX, 1, kOne},
                {"scaley", SkTimelineKind::ScaleY, 1, kOne},
                {"shear", SkTimelineKind::Shear, 2, kZero},
                {"shearx", SkTimelineKind::ShearX, 1, kZero},
                {"sheary", SkTimelineKind::ShearY, 1, kZero},
            };
            for (const Row& row : kRows) {
                if (std::strcmp(kind, row.name) != 0) continue;
                SkTimeline t;
                t.kind = row.kind;
                t.target = bone;
                // Kinds with two values read "x" and "y"; kinds with one read "value", even those
                // for a single axis such as "translatex".
                if (!Keys(keys, row.values, row.values == 2 ? kXY : kValue, row.defaults, &t)) return false;
                animation->timelines.push_back(std::move(t));
                return true;
            }
            return Fail("Unknown bone timeline: %s", kind);
        });
    });
    if (!ok) return false;
    ok = ForEachMember(Member(map, "slots"), [&](const char* slotName, Json* slotMap) {
        const int32_t slot = m_data->FindSlot(slotName);
        if (slot < 0) return Fail("Animation slot not found: %s", slotName);
        return ForEachMember(slotMap, [&](const char* kind, Json* keys) {
            SkTimeline t;
            t.target = slot;
            if (std::strcmp(kind, "attachment") == 0) {
                t.kind = SkTimelineKind::Attachment;
                for (int32_t i = 0; i < Length(keys); ++i) {
                    SkKey k;
                    k.time = Float(At(keys, i), "time", 0);
                    // Attachment names cannot be blended, so a change holds from its key on.
                    k.curve = SkCurveKind::Stepped;
                    if (i > 0 && k.time < t.keys.back().time) return Fail("Attachment keys out of time order");
                    t.keys.push_back(k);
                    // Pushed together with the key, so names[i] belongs to keys[i]. An empty name
                    // means that the slot shows nothing.
                    t.names.push_back(StringOr(At(keys, i), "name", ""));
                }
                animation->timelines.push_back(std::move(t));
                return true;
            }
            struct Row {
                const char* name;
                SkTimelineKind kind;
                int32_t values;
            };
            // The third column is the number of floats per key: rgba2 has four for the light
            // colour and three for the dark one, rgb2 three and three.
            static const Row kRows[] = {{"rgba", SkTimelineKind::Rgba, 4},
                                        {"rgb", SkTimelineKind::Rgb, 3},
                                        {"alpha", SkTimelineKind::Alpha, 1},
                                        {"rgba2", SkTimelineKind::Rgba2, 7},
                                        {"rgb2", SkTimelineKind::Rgb2, 6}};
            for (const Row& row : kRows) {
                if (std::strcmp(kind, row.name) != 0) continue;
                t.kind = row.kind;
                t.valueCount = row.values;
                const int32_t count = Length(keys);
                if (count == 0) return Fail("Timeline without keys");
                t.keys.resize(size_t(count));
                for (int32_t i = 0; i < count; ++i) {
                    Json* key = At(keys, i);
                    SkKey& k = t.keys[size_t(i)];
                    k.time = Float(key, "time", 0);
                    if (i > 0 && k.time < t.keys[size_t(i) - 1].time) return Fail("Slot keys out of time order");
                    // Alpha keys hold a plain number rather than a colour text.
                    if (row.kind == SkTimelineKind::Alpha) {
                        k.values[0] = Float(key, "value", 1);
                        continue;
                    }
                    const bool two = row.kind == SkTimelineKind::Rgba2 || row.kind == SkTimelineKind::Rgb2;
                    const bool alpha = row.kind == SkTimelineKind::Rgba || row.kind == SkTimelineKind::Rgba2;
                    SkColour light, dark;
                    // Two-colour keys name their colours "light" and "dark"; the others have a
                    // single "color". A missing colour is an error, unlike a missing number.
                    const char* lightText = String(key, two ? "light" : "color");
                    if (!ParseColour(lightText, alpha, &light))
                        return Fail("Invalid timeline color: %s", lightText != nullptr ? lightText : "");
                    // The values are packed without gaps: light r, g, b, then alpha if the kind
                    // has it, then dark r, g, b. Dark red is thus value 4 for rgba2 but value 3
                    // for rgb2, matching the order of the curve's numbers.
                    float* v = k.values;
                    *v++ = light.r, *v++ = light.g, *v++ = light.b;
                    if (alpha) *v++ = light.a;
                    if (two) {
                        const char* darkText = String(key, "dark");
                        if (!ParseColour(darkText, false, &dark))
                            return Fail("Invalid timeline dark color: %s", darkText != nullptr ? darkText : "");
                        *v++ = dark.r, *v++ = dark.g, *v++ = dark.b;
                    }
                }
                // Curves wait until all keys have been read, as in Keys.
                for (int32_t i = 0; i < count; ++i)
                    if (!Curve(At(keys, i), &t.keys[size_t(i)], i + 1 < count ? &t.keys[size_t(i) + 1] : nullptr,
                               row.values))
                        return false;
                animation->timelines.push_back(std::move(t));
                return true;
            }
            return Fail("Unknown slot timeline: %s", kind);
        });
    });
    if (!ok) return false;
    ok = ForEachMember(Member(map, "ik"), [&](const char* ikName, Json* keys) {
        int32_t index = -1;
        for (size_t k = 0; k < m_data->ik.size(); ++k)
            if (m_data->ik[k].name == ikName) index = int32_t(k);
        if (index < 0) return Fail("Animation IK constraint not found: %s", ikName);
        SkTimeline t;
        t.kind = SkTimelineKind::Ik;
        t.target = index;
        static const char* const kNames[] = {"mix", "bend"};
        static const float kDefaults[] = {1, 1};
        // Just the mix is read as a curved value. The bend direction goes to values[1], past
        // valueCount, and therefore has no curve of its own.
        if (!Keys(keys, 1, kNames, kDefaults, &t)) return false;
        for (int32_t i = 0; i < Length(keys); ++i)
            t.keys[size_t(i)].values[1] = Bool(At(keys, i), "bendPositive", true) ? 1.0f : -1.0f;
        animation->timelines.push_back(std::move(t));
        return true;
    });
    if (!ok || !ConstraintTimelines(map, animation.get())) return false;
    if (!Deform(Member(map, "deform"), animation.get())) return false;
    // An empty draw order list gives no timeline, and the same holds for events below.
    if (Json* order = Member(map, "drawOrder")) {
        SkTimeline t;
        t.kind = SkTimelineKind::DrawOrder;
        if (!DrawOrder(order, &t)) return false;
        if (!t.keys.empty()) animation->timelines.push_back(std::move(t));
    }
    if (Json* events = Member(map, "events")) {
        SkTimeline t;
        t.kind = SkTimelineKind::Event;
        if (!EventKeys(events, &t)) return false;
        if (!t.events.empty()) animation->timelines.push_back(std::move(t));
    }
    float duration = 0;
    // Each reader has refused falling times, so the last key is the latest one. Event timelines
    // keep their times in events and leave keys empty, so both lists are looked at.
    for (const SkTimeline& t : animation->timelines) {
        if (!t.keys.empty()) duration = std::max(duration, t.keys.back().time);
        if (!t.events.empty()) duration = std::max(duration, t.events.back().time);
    }
    animation->duration = duration;
    m_data->animations.push_back(std::move(animation));
    return true;
}

bool Reader::Animations(Json* root)
{
    return ForEachMember(Member(root, "animations"), [&](const char* name, Json* map) {
        // Names are tested before reading, while this animation is not yet in the list.
        if (m_data->FindAnimation(name) != nullptr) return Fail("Animation name repeated: %s", name);
        return Animation(name, map);
    });
}

// Runs the sections in the order their references need: slots name bones, constraints name bones
// and slots, skins name all of these, and animations name everything else. One Reader serves for
// one read, since m_linked is not emptied and m_data is given away.
std::unique_ptr<SkSkeletonData> Reader::Read(Json* root)
{
    if (!json_object_is_type(root, json_type_object)) {
        Fail("Skeleton text is not a JSON object");
        return nullptr;
    }
    m_data = std::make_unique<SkSkeletonData>();
    if (Json* skeleton = Member(root, "skeleton")) {
        m_data->x = Float(skeleton, "x", 0);
        m_data->y = Float(skeleton, "y", 0);
        m_data->width = Float(skeleton, "width", 0);
        m_data->height = Float(skeleton, "height", 0);
    }
    // The chain stops at the first section that fails, so its message is the one reported.
    if (!Bones(root) || !Slots(root) || !Ik(root) || !Transforms(root) || !Paths(root) || !Skins(root) ||
        !Events(root) || !Animations(root))
        return nullptr;
    // Needs the complete bones and constraints, so it comes after the sections.
    m_data->PlanUpdates();
    // m_data is a member and not a local, so it has to be moved explicitly.
    return std::move(m_data);
}

} // namespace

// Stores the borrowed region, which must outlive the attachment's use of it, and derives the
// geometry from it. It may be called again with another region, since the results are computed
// from width, height, placement and regionUvs, which it leaves alone.
void SkAttachment_BindRegion(SkAttachment* a, const SkAtlasRegion* region)
{
    a->region = region;
    if (a->kind == SkAttachmentKind::Region) {
        const float ow = float(region->originalWidth), oh = float(region->originalHeight);
        // Units per pixel of the original image, with the attachment's scale included. A width of
        // 100 over 50 original pixels at scale 1 gives 2. A zero original size gives 0 instead of
        // a division by zero.
        const float rsx = ow != 0 ? a->width / ow * a->scaleX : 0.0f;
        const float rsy = oh != 0 ? a->height / oh * a->scaleY : 0.0f;
        // The attachment is centred on its origin, and the region's offset inside the original
        // image is added. With width 100, a factor of 2, offset 5 and region width 40, lx is -50 +
        // 10 = -40 and lx2 is -40 + 80 = 40.
        const float lx = -a->width / 2 * a->scaleX + region->offsetX * rsx;
        const float ly = -a->height / 2 * a->scaleY + region->offsetY * rsy;
        const float lx2 = lx + float(region->width) * rsx;
        const float ly2 = ly + float(region->height) * rsy;
        const float r = a->rotation * float(M_PI / 180.0), c = std::cos(r), s = std::sin(r);
        // Corners bottom-left, top-left, top-right, bottom-right in the bone's space (y up).
        const float corners[4][2] = {{lx, ly}, {lx, ly2}, {lx2, ly2}, {lx2, ly}};
        for (int k = 0; k < 4; ++k) {
            // Rotates about the attachment's origin first and then moves to x, y; the other way
            // round, the position would be turned as well.
            a->offset[k * 2] = corners[k][0] * c - corners[k][1] * s + a->x;
            a->offset[k * 2 + 1] = corners[k][0] * s + corners[k][1] * c + a->y;
        }
        const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
        if (region->degrees == 90) {
            // Stored turned clockwise: the image's top edge lies along the region's right edge.
            const float turned[8] = {u, v, u2, v, u2, v2, u, v2};
            std::memcpy(a->uvs4, turned, sizeof turned);
        } else {
            // Pairs follow the corners above, bottom-left first. The bottom corners take v2, the
            // larger v where v grows downward on the page.
            const float uv[8] = {u, v2, u, v, u2, v, u2, v2};
            std::memcpy(a->uvs4, uv, sizeof uv);
        }
        return;
    }
    // A mesh keeps its regionUvs, which run from 0 to 1 across the region, and gets page
    // coordinates in a separate list of the same length.
    a->uvs.resize(a->regionUvs.size());
    for (size_t i = 0; i + 1 < a->regionUvs.size(); i += 2) {
        const float ru = a->regionUvs[i], rv = a->regionUvs[i + 1];
        if (region->degrees == 90) {
            // In a turned region the image's v runs from u2 back to u and its u runs from v to v2.
            // The image corner (0, 0) lands at (u2, v), and (1, 0) at (u2, v2).
            a->uvs[i] = region->u2 - rv * (region->u2 - region->u);
            a->uvs[i + 1] = region->v + ru * (region->v2 - region->v);
        } else {
            // A straight mapping: with u 0.25 and u2 0.75, a region value of 0.5 becomes 0.25 +
            // 0.5 * 0.5 = 0.5.
            a->uvs[i] = region->u + ru * (region->u2 - region->u);
            a->uvs[i + 1] = region->v + rv * (region->v2 - region->v);
        }
    }
}

std::unique_ptr<SkSkeletonData> SkJsonReader::Read(const char* text)
{
    // Cleared first, so that the message afterwards belongs to this call and is empty after
    // success.
    m_error.clear();
    if (text == nullptr) {
        m_error = "No skeleton text";
        return nullptr;
    }
    // Declared before the Reader and so destroyed after it, which keeps the tree alive for the
    // whole read.
    JsonHolder holder;
    json_tokener_error error = json_tokener_success;
    holder.root = json_tokener_parse(text, &error);
    if (error != json_tokener_success) {
        m_error = std::string("Invalid JSON: ") + json_tokener_error_desc(error);
        return nullptr;
    }
    // The Reader writes its message straight into m_error, and a null result tells the caller to
    // look there.
    Reader reader(m_atlas, &m_error);
    return reader.Read(holder.root);
}
