/*
 * Rebuilds two saved states as detached instances and compares them pair by pair, printing a field
 * or variable only where the sides differ. RollbackState_Diff looks at the raw bytes and the
 * leading frame number first, then sends the built-in fields through the Report helpers and the
 * script variables through RollbackDiff_Variables. From there the walk is recursive: variables
 * lead to values, values to arrays or objects, and objects back to variables, while the path
 * string grows on the way down. Where kind, length or presence differs, that is printed and the
 * branch goes no deeper. The caller's seen set is shared by the whole walk.
 */
#include "rollback/RollbackDiff.h"

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Console.h"
#include "core/Convert.h"
#include "core/ScriptRef.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "lib/AnimCurve.h"
#include "lib/Buffer.h"
#include "rollback/RollbackStateReader.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"

namespace {

// The comparison is made in 64 bits so that fields, flags and container sizes can share this
// helper, while the printed numbers are narrowed to int.
void ReportInt(int32_t i, const char* name, const std::string& label, int64_t base, int64_t rollback)
{
    if (base != rollback)
        g_DebugConsole->Output("Instance %d (%s) diff in %s: %d %d\n", i, name, label.c_str(), int(base),
                               int(rollback));
}

void ReportUnsigned(int32_t i, const char* name, const std::string& label, uint32_t base, uint32_t rollback)
{
    if (base != rollback)
        g_DebugConsole->Output("Instance %d (%s) diff in %s: %u %u\n", i, name, label.c_str(), base, rollback);
}

// The comparison is exact, with no tolerance, because a replayed frame has to match to the last
// bit of the value. A line can therefore show two numbers that look alike: 0.1f and the next float
// above it both print as 0.100000.
void ReportFloat(int32_t i, const char* name, const std::string& label, float base, float rollback)
{
    // Two NaNs count as different.
    if (!(base == rollback))
        g_DebugConsole->Output("Instance %d (%s) diff in %s: %f %f\n", i, name, label.c_str(), double(base),
                               double(rollback));
}

void ReportU64(int32_t i, const char* name, const std::string& label, uint64_t base, uint64_t rollback)
{
    if (base != rollback)
        g_DebugConsole->Output("Instance %d (%s) diff in %s: %" PRIu64 " %" PRIu64 "\n", i, name, label.c_str(), base,
                               rollback);
}

void ReportString(int32_t i, const char* name, const std::string& label, const char* base, const char* rollback)
{
    // A missing text counts as an empty one, so null against "" is no difference, and strcmp and
    // %s never receive a null pointer.
    base = base ? base : "";
    rollback = rollback ? rollback : "";
    if (std::strcmp(base, rollback) != 0)
        g_DebugConsole->Output("Instance %d (%s) diff in %s: %s %s\n", i, name, label.c_str(), base, rollback);
}

// A non-zero number for a thing one side has and the other lacks.
uint32_t Mark(const void* thing)
{
    return thing ? 1u : 0u;
}

std::string Member(const std::string& path, int32_t id)
{
    // An id without a name gives a null pointer, which must not be appended to a std::string, so
    // the path shows "?" in its place.
    const char* variable = Code_Variable_GetName(nullptr, id);
    return path + "." + (variable ? variable : "?");
}

// All six numbers are reported under the same path, so the output does not say which of them
// differs. When several do, their lines come in the order used here: position, value, incoming
// handle, outgoing handle.
void DiffPoint(int32_t i, const char* name, const std::string& path, const CCurvePoint& b, const CCurvePoint& r)
{
    ReportFloat(i, name, path, b.m_posx, r.m_posx);
    ReportFloat(i, name, path, b.m_value, r.m_value);
    ReportFloat(i, name, path, b.m_inX, r.m_inX);
    ReportFloat(i, name, path, b.m_inY, r.m_inY);
    ReportFloat(i, name, path, b.m_outX, r.m_outX);
    ReportFloat(i, name, path, b.m_outY, r.m_outY);
}

void DiffChannel(int32_t i, const char* name, const std::string& path, const CAnimCurveChannel& b,
                 const CAnimCurveChannel& r)
{
    // The stored name counts only while m_hasName is set, so an unnamed channel equals one that is
    // named with an empty text, whatever m_name still holds.
    ReportString(i, name, path, b.m_hasName ? b.m_name.c_str() : "", r.m_hasName ? r.m_name.c_str() : "");
    ReportInt(i, name, path, b.m_type, r.m_type);
    ReportInt(i, name, path, b.m_iterations, r.m_iterations);
    ReportInt(i, name, path, int64_t(b.Points().size()), int64_t(r.Points().size()));
    // The points are paired by index, so unequal counts must stop here: the loop runs to the
    // base's count and would read past a shorter rollback list. The count line just printed is
    // then the last one for this channel.
    if (b.Points().size() != r.Points().size()) return;
    for (size_t p = 0; p < b.Points().size(); ++p)
        DiffPoint(i, name, path + ".points[" + std::to_string(p) + "]", *b.Points()[p], *r.Points()[p]);
}

void DiffCurve(int32_t i, const char* name, const std::string& path, const CAnimCurve& b, const CAnimCurve& r)
{
    ReportString(i, name, path, b.m_hasName ? b.m_name.c_str() : "", r.m_hasName ? r.m_name.c_str() : "");
    ReportInt(i, name, path, int64_t(b.Channels().size()), int64_t(r.Channels().size()));
    ReportInt(i, name, path, b.m_fromGameData, r.m_fromGameData);
    // The same rule as for points: channels are paired by index, and the loop is bounded by the
    // base side alone.
    if (b.Channels().size() != r.Channels().size()) return;
    for (size_t c = 0; c < b.Channels().size(); ++c)
        DiffChannel(i, name, path + ".channels[" + std::to_string(c) + "]", *b.Channels()[c], *r.Channels()[c]);
}

void DiffArrays(RollbackSeenSet& seen, int32_t i, const char* name, const std::string& path,
                const RefDynamicArrayOfRValue* b, const RefDynamicArrayOfRValue* r)
{
    if (!b && !r) return;
    // An array on one side only prints 1 for the side that has it and 0 for the other. Addresses
    // would be useless here, as the two sides are separate copies and differ in them even when
    // their contents agree.
    if (!b || !r) {
        g_DebugConsole->Output("Instance %d (%s) diff in %s arrays: %d %d\n", i, name, path.c_str(), int(Mark(b)),
                               int(Mark(r)));
        return;
    }
    // Arrays of unequal length are not compared element by element. With lengths 3 and 4 the
    // output is that one line, even if the first three elements differ as well.
    if (b->m_length != r->m_length) {
        g_DebugConsole->Output("Instance %d (%s) diff in %s array lengths: %d %d\n", i, name, path.c_str(), b->m_length,
                               r->m_length);
        return;
    }
    // Elements go back through RollbackDiff_Values, which enters each slot in the seen set, so an
    // array that contains itself ends at the first slot met again.
    for (int32_t e = 0; e < b->m_length; ++e)
        RollbackDiff_Values(seen, i, name, path + "[" + std::to_string(e) + "]", b->m_items[e], r->m_items[e]);
}

void DiffObjects(RollbackSeenSet& seen, int32_t i, const char* name, const std::string& path, PTObjectBase* b,
                 PTObjectBase* r)
{
    if (!b && !r) return;
    if (!b || !r) {
        g_DebugConsole->Output("Instance %d (%s) diff in %s ojbs: %d %d\n", i, name, path.c_str(), int(Mark(b)),
                               int(Mark(r)));
        return;
    }
    // The casts in the switch rely on this check: both sides are cast to the type that the base's
    // kind names, so a mismatch has to return before it.
    if (b->m_kind != r->m_kind) {
        g_DebugConsole->Output("Instance %d (%s) diff in %s kind: %u %u\n", i, name, path.c_str(), uint32_t(b->m_kind),
                               uint32_t(r->m_kind));
        return;
    }
    switch (b->m_kind) {
    case OBJECT_KIND_SCRIPTREF: {
        const RValue& bs = static_cast<CScriptRef*>(b)->m_boundSelf;
        const RValue& rs = static_cast<CScriptRef*>(r)->m_boundSelf;
        // The bound self is a value of its own, but it is compared here without entering its slot
        // in the seen set. An object goes straight to DiffObjects under the same path. A loop such
        // as a struct holding a method bound to that struct still ends, because the struct's
        // variable slots are entered when they are walked.
        if (bs.kind != rs.kind)
            g_DebugConsole->Output("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", i, name, path.c_str(),
                                   int(bs.kind), int(rs.kind));
        else if (bs.Kind() == VALUE_OBJECT)
            DiffObjects(seen, i, name, path, bs.pObj, rs.pObj);
        else if (bs.Kind() != VALUE_UNSET)
            ReportU64(i, name, path, uint64_t(bs.RawPayload()), uint64_t(rs.RawPayload()));
        break;
    }
    case OBJECT_KIND_ANIMCURVE:
        DiffCurve(i, name, path, *static_cast<CAnimCurve*>(b), *static_cast<CAnimCurve*>(r));
        break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        DiffChannel(i, name, path, *static_cast<CAnimCurveChannel*>(b), *static_cast<CAnimCurveChannel*>(r));
        break;
    case OBJECT_KIND_ANIMCURVE_POINT:
        DiffPoint(i, name, path, *static_cast<CCurvePoint*>(b), *static_cast<CCurvePoint*>(r));
        break;
    // Other kinds have no fields compared here. They share the variable comparison below, which
    // also runs for the kinds handled above.
    default:
        break;
    }
    if (!b->m_variables && !r->m_variables) return;
    if (!b->m_variables || !r->m_variables) {
        g_DebugConsole->Output("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", i, name, path.c_str(),
                               Mark(b->m_variables), Mark(r->m_variables));
        return;
    }
    // Adding ".varMap" marks the step into an object. Starting from "varMap", the variable stats
    // gives "varMap.stats", this line gives "varMap.stats.varMap", and its member hp ends as
    // "varMap.stats.varMap.hp".
    RollbackDiff_Variables(seen, i, name, path + ".varMap", b, r);
}

// Flattens a variable map into a list so that two maps can be walked side by side by position. The
// list holds pointers to the values, not copies, so the map must stay unchanged while the list is
// in use, and the slot addresses remain usable as keys of the seen set.
std::vector<std::pair<int32_t, const RValue*>> UsedSlots(PTObjectBase* object)
{
    std::vector<std::pair<int32_t, const RValue*>> slots;
    VariableMap_ForEach(object->m_variables, [&](int32_t id, const RValue* value) { slots.emplace_back(id, value); });
    return slots;
}

} // namespace

void RollbackDiff_Values(RollbackSeenSet& seen, int32_t i, const char* name, const std::string& path,
                         const RValue& base, const RValue& rollback)
{
    // Kinds are checked before the seen set is touched, so a mismatched pair leaves no mark. Past
    // this point both sides have the same kind, and the switch may read the rollback side by the
    // base's kind.
    if (base.kind != rollback.kind) {
        g_DebugConsole->Output("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", i, name, path.c_str(),
                               int(base.kind), int(rollback.kind));
        return;
    }
    // Both inserts are separate statements so that both always run; joined by a short-circuit
    // operator, the second slot could stay unmarked. If both slots were met before, the pair is a
    // shared or cyclic value and the walk stops. If only one was, say the base reuses an array
    // where the rollback side has two equal ones, the graphs differ although the contents may
    // match.
    const bool baseSeen = !seen.insert(&base).second;
    const bool rollbackSeen = !seen.insert(&rollback).second;
    if (baseSeen && rollbackSeen) return;
    if (baseSeen != rollbackSeen) {
        g_DebugConsole->Output(
            "Instance %d (%s) diff in graph structure: orig instance seen: %u rollback instance seens: %u\n", i, name,
            baseSeen ? 1u : 0u, rollbackSeen ? 1u : 0u);
        return;
    }
    switch (base.Kind()) {
    case VALUE_REAL:
        // Reals are rounded to float before they are compared, so a difference below float
        // precision is not reported: 16777216 and 16777217 both become 16777216.
        ReportFloat(i, name, path, float(base.val), float(rollback.val));
        return;
    case VALUE_BOOL:
        // A bool's double is whatever the state it was restored from held.
        ReportInt(i, name, path, Convert_ClampToInt32(base.val), Convert_ClampToInt32(rollback.val));
        return;
    case VALUE_INT32:
        ReportInt(i, name, path, base.v32, rollback.v32);
        return;
    case VALUE_STRING:
        ReportString(i, name, path, base.AsString(), rollback.AsString());
        return;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        // These kinds are compared by their raw 64 bits. Nothing behind a pointer is followed.
        ReportU64(i, name, path, uint64_t(base.RawPayload()), uint64_t(rollback.RawPayload()));
        return;
    case VALUE_ARRAY:
        DiffArrays(seen, i, name, path, base.pArray, rollback.pArray);
        return;
    case VALUE_OBJECT:
        DiffObjects(seen, i, name, path, base.pObj, rollback.pObj);
        return;
    // These kinds carry no payload to compare, so the equal kinds already settle it.
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return;
    default:
        g_DebugConsole->Output("Type unknown\n");
        return;
    }
}

void RollbackDiff_Variables(RollbackSeenSet& seen, int32_t i, const char* name, const std::string& path,
                            PTObjectBase* base, PTObjectBase* rollback)
{
    const auto b = UsedSlots(base);
    const auto r = UsedSlots(rollback);
    size_t at = 0;
    // Slots are paired by position, not looked up by id. With base ids 3, 7 and rollback ids 3, 9,
    // 7, position 0 is compared by value, position 1 reports ids 7 and 9, and the check after the
    // loop reports the extra slot as 0 and 3. One inserted variable can thus shift the pairs that
    // follow it.
    for (; at < b.size(); ++at) {
        // The rollback list has run out. The count is reported once, as position plus one against
        // 0, and the remaining base slots are not listed: with 5 base slots and 2 rollback slots
        // the line shows 3 and 0.
        if (at >= r.size()) {
            g_DebugConsole->Output(
                "Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n", i,
                uint32_t(at + 1), 0u);
            return;
        }
        if (b[at].first == r[at].first)
            RollbackDiff_Values(seen, i, name, Member(path, b[at].first), *b[at].second, *r[at].second);
        else
            g_DebugConsole->Output("Instance %d (%s) diff in variable ids %s: %d %d\n", i, name,
                                   Member(path, b[at].first).c_str(), b[at].first, r[at].first);
    }
    if (at > 0 && at < r.size())
        g_DebugConsole->Output("Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n",
                               i, 0u, uint32_t(at + 1));
}

// The set receives the addresses of values that are deleted before this returns. Pass an empty set
// for each report: a later allocation may reuse an old address and would then be taken for a value
// already seen.
void RollbackState_Diff(RollbackSeenSet& seen, const uint8_t* base, int32_t baseLength, const uint8_t* rollback,
                        int32_t rollbackLength)
{
    g_DebugConsole->Output("============= Diff =============\n");
    const int32_t shorter = std::max(0, std::min(baseLength, rollbackLength));
    // Starting at the shorter length covers the case where no byte differs within it: states of
    // 100 and 120 bytes with an equal beginning report position 100. Negative lengths count as
    // zero.
    int32_t position = shorter;
    for (int32_t at = 0; at < shorter; ++at)
        if (base[at] != rollback[at]) {
            position = at;
            break;
        }
    g_DebugConsole->Output("Diff at byte position %d\n", position);
    // The input is const while the buffers are given a writable pointer, so each side is read from
    // its own copy. The copies are declared before the buffers and so outlive them.
    std::vector<uint8_t> baseCopy(base, base + std::max(0, baseLength));
    std::vector<uint8_t> rollbackCopy(rollback, rollback + std::max(0, rollbackLength));
    Buffer_Standard b(baseCopy.data(), int32_t(baseCopy.size()), BUFFER_FIXED, 1, false);
    Buffer_Standard r(rollbackCopy.data(), int32_t(rollbackCopy.size()), BUFFER_FIXED, 1, false);
    uint64_t baseFrame = 0, rollbackFrame = 0;
    // The frame number is the first 8 bytes of a state. It has to be read before the instances,
    // which are read on from where this leaves the buffer.
    b.ReadBytes(&baseFrame, 8, 1);
    r.ReadBytes(&rollbackFrame, 8, 1);
    if (baseFrame != rollbackFrame)
        g_DebugConsole->Output("Diff in current frame: base: %" PRIu64 " rollback: %" PRIu64 "\n", baseFrame,
                               rollbackFrame);
    if (baseLength != rollbackLength)
        g_DebugConsole->Output("Diff in state len: base: %d rollback: %d\n", baseLength, rollbackLength);
    // The readers fill these lists with instances that belong to this function, which deletes them
    // at the end. No path between here and there may return early.
    std::vector<CInstance*> bi, ri;
    RollbackState_ReadDetachedInstances(b, &bi);
    RollbackState_ReadDetachedInstances(r, &ri);
    // Instances are paired by their place in the state, so with unequal counts the pairs would
    // mean nothing and none are compared.
    if (bi.size() != ri.size()) {
        g_DebugConsole->Output("Diff in number of instances: %d != %d\n", int(bi.size()), int(ri.size()));
    } else {
        for (size_t n = 0; n < bi.size(); ++n) {
            // The number printed as the instance is this position in the list, not the instance's
            // id.
            const int32_t i = int32_t(n);
            const CInstance& x = *bi[n];
            const CInstance& y = *ri[n];
            // The name is taken from the base side and labels the whole pair, even when the object
            // indices differ.
            const char* name = Object_GetName(x.m_objectIndex);
            ReportUnsigned(i, name, "m_Instflags", x.m_instanceFlags, y.m_instanceFlags);
            ReportInt(i, name, "i_objectindex", x.m_objectIndex, y.m_objectIndex);
            ReportInt(i, name, "i_spriteindex", x.m_spriteIndex, y.m_spriteIndex);
            // Tables of member pointers keep label and field together and fix the order of the
            // output, so a new float field needs just one more row.
            const struct {
                const char* label;
                float CInstance::*field;
            } floats[] = {{"i_sequencePos", &CInstance::m_sequenceHead},
                          {"i_lastSequencePos", &CInstance::m_sequenceHeadPrevious},
                          {"i_sequenceDir", &CInstance::m_sequenceSpeed},
                          {"i_imageindex", &CInstance::m_imageIndex},
                          {"i_imagespeed", &CInstance::m_imageSpeed},
                          {"i_imagescalex", &CInstance::m_imageXScale},
                          {"i_imagescaley", &CInstance::m_imageYScale},
                          {"i_imageangle", &CInstance::m_imageAngle},
                          {"i_imagealpha", &CInstance::m_imageAlpha}};
            for (const auto& f : floats) ReportFloat(i, name, f.label, x.*f.field, y.*f.field);
            ReportUnsigned(i, name, "i_imageblend", x.m_imageBlend, y.m_imageBlend);
            ReportInt(i, name, "i_maskindex", x.m_maskIndex, y.m_maskIndex);
            const struct {
                const char* label;
                float CInstance::*field;
            } motion[] = {{"i_depth", &CInstance::m_depth},
                          {"i_currentdepth", &CInstance::m_sortDepth},
                          {"i_x", &CInstance::m_x},
                          {"i_y", &CInstance::m_y},
                          {"i_xstart", &CInstance::m_xstart},
                          {"i_ystart", &CInstance::m_ystart},
                          {"i_xprevious", &CInstance::m_xprevious},
                          {"i_yprevious", &CInstance::m_yprevious},
                          {"i_direction", &CInstance::m_direction},
                          {"i_speed", &CInstance::m_speed},
                          {"i_friction", &CInstance::m_friction},
                          {"i_gravitydir", &CInstance::m_gravityDirection},
                          {"i_gravity", &CInstance::m_gravity},
                          {"i_hspeed", &CInstance::m_hspeed},
                          {"i_vspeed", &CInstance::m_vspeed}};
            for (const auto& f : motion) ReportFloat(i, name, f.label, x.*f.field, y.*f.field);
            // The box is stored as left, top, right, bottom, which is why right is element 2 and
            // top is element 1.
            ReportFloat(i, name, "i_bbox.left", x.m_bbox[0], y.m_bbox[0]);
            ReportFloat(i, name, "i_bbox.right", x.m_bbox[2], y.m_bbox[2]);
            ReportFloat(i, name, "i_bbox.top", x.m_bbox[1], y.m_bbox[1]);
            ReportFloat(i, name, "i_bbox.bottom", x.m_bbox[3], y.m_bbox[3]);
            // This bit is also part of the flags compared above, so a difference in it prints two
            // lines, this one naming the cause.
            ReportInt(i, name, "persistent", (x.m_instanceFlags & INSTANCE_PERSISTENT) != 0,
                      (y.m_instanceFlags & INSTANCE_PERSISTENT) != 0);
            for (int32_t a = 0; a < INSTANCE_ALARM_COUNT; ++a)
                ReportInt(i, name, "timer[]", x.m_alarm[a], y.m_alarm[a]);
            // The record is optional. Its fields are compared when both sides have one; if just
            // one side does, only its presence is reported.
            const PathAndTimeline* xp = x.PathRecordIfAny();
            const PathAndTimeline* yp = y.PathRecordIfAny();
            if (xp && yp) {
                ReportInt(i, name, "pPath->i_pathindex", xp->pathIndex, yp->pathIndex);
                ReportFloat(i, name, "pPath->i_pathposition", xp->pathPosition, yp->pathPosition);
                ReportFloat(i, name, "pPath->i_pathpositionprevious", xp->pathPositionPrevious,
                            yp->pathPositionPrevious);
                ReportFloat(i, name, "pPath->i_pathspeed", xp->pathSpeed, yp->pathSpeed);
                ReportFloat(i, name, "pPath->i_pathscale", xp->pathScale, yp->pathScale);
                ReportFloat(i, name, "pPath->i_pathorientation", xp->pathOrientation, yp->pathOrientation);
                ReportInt(i, name, "pPath->i_pathend", xp->pathEndAction, yp->pathEndAction);
                ReportFloat(i, name, "pPath->i_pathxstart", xp->pathXOrigin, yp->pathXOrigin);
                ReportFloat(i, name, "pPath->i_pathystart", xp->pathYOrigin, yp->pathYOrigin);
                ReportInt(i, name, "pPath->i_timelineindex", xp->timelineIndex, yp->timelineIndex);
                ReportFloat(i, name, "pPath->i_timelineprevposition", xp->timelinePrevious, yp->timelinePrevious);
                ReportFloat(i, name, "pPath->i_timelineposition", xp->timelinePosition, yp->timelinePosition);
                ReportFloat(i, name, "pPath->i_timelinespeed", xp->timelineSpeed, yp->timelineSpeed);
            } else if (xp || yp) {
                g_DebugConsole->Output("Diff in paths %d: orig path exists: %d rollback path exists: %d\n", i,
                                       xp ? 1 : 0, yp ? 1 : 0);
            }
            ReportInt(i, name, "m_nLayerID", x.m_layer, y.m_layer);
            ReportInt(i, name, "m_nMouseOver", int16_t(x.m_mouseOver), int16_t(y.m_mouseOver));
            ReportFloat(i, name, "i_lastImageNumber", x.m_lastFrameCount, y.m_lastFrameCount);
            // The list entries are passed in place of x and y because the walk takes non-const
            // pointers. Maps are entered only when both exist, since UsedSlots reads the map
            // without a check of its own.
            if (x.m_variables && y.m_variables)
                RollbackDiff_Variables(seen, i, name, "varMap", bi[n], ri[n]);
            else if (x.m_variables || y.m_variables)
                g_DebugConsole->Output("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap exists: %u\n", i,
                                       Mark(x.m_variables), Mark(y.m_variables));
        }
    }
    for (CInstance* instance : bi) delete instance;
    for (CInstance* instance : ri) delete instance;
    g_DebugConsole->Output("=========== End Diff ===========\n");
}
