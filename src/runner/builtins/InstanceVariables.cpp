#include "runner/builtins/InstanceVariables.h"

#include <cmath>
#include <cstring>

#include "core/ArgumentGetters.h"
#include "core/BuiltinVariables.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "input/Gesture.h"
#include "runner/world/AsyncLoad.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "sequence/SequenceEvents.h"
#include "sim/PhysicsVariables.h"
#include "skeleton/SkeletonEvents.h"
#include "sprite/SpriteQuery.h"

// Getters and setters receive the self of the running code, which need not be an instance (a
// struct's method reading `x`); for anything but an instance they report failure and leave the
// result as the variable access prepared it.

namespace {

using Field = float CInstance::*;

// Ids are reference values: the id in the low word, the reference tag in the high one.
constexpr uint64_t kInstanceRefTag = 0x7FF8000000000000ull;

// The value as a real; a real, the usual case of a write, without a call.
double RealOf(const RValue* value)
{
    return value->Kind() == VALUE_REAL ? value->AsReal() : RValue_ToReal(value);
}

double NearestF32(const RValue* value)
{
    return std::nearbyint(double(float(RealOf(value))));
}

bool HalfKind(const RValue* value)
{
    return std::nearbyint(RealOf(value)) > 0.5;
}

bool Real(RValue* result, double value)
{
    RValue_MakeReal(result, value);
    return true;
}

template <Field F>
bool GetField(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && Real(result, double(instance->*F));
}

// Where a field lies in an instance, found in storage of an instance's size: only addresses
// are formed in it, no instance is made and nothing is read.
alignas(CInstance) unsigned char s_fieldProbe[sizeof(CInstance)];

template <Field F>
uint16_t FieldOffset()
{
    const auto* instance = reinterpret_cast<const CInstance*>(s_fieldProbe);
    return uint16_t(reinterpret_cast<const unsigned char*>(&(instance->*F)) - s_fieldProbe);
}

// The row of a variable that reads field F as it is: compiled code reads it through the offset.
// The row of a variable that reads field F as it is: compiled code reads it through the offset
// (and writes a real through realSetter, when given).
template <Field F>
BuiltinVariableRow FieldRow(const char* name, BuiltinVariableSetter setter,
                            BuiltinVariableRealSetter realSetter = nullptr)
{
    return BuiltinVariableRow{name, GetField<F>, setter, 0, FieldOffset<F>(), realSetter};
}

// Real setters are handed instances only (compiled code tests the kind first).
template <Field F>
void SetFieldReal(PTObjectBase* self, double value)
{
    static_cast<CInstance*>(self)->*F = float(value);
}

template <Field F>
bool SetField(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    SetFieldReal<F>(instance, RealOf(value));
    return true;
}

template <void (CInstance::*Setter)(float)>
void SetThroughReal(PTObjectBase* self, double value)
{
    (static_cast<CInstance*>(self)->*Setter)(float(value));
}

template <void (CInstance::*Setter)(float)>
bool SetThrough(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    SetThroughReal<Setter>(instance, RealOf(value));
    return true;
}

// The field row of a variable written by SetField or SetThrough: both setters given.
template <Field F>
BuiltinVariableRow PlainFieldRow(const char* name)
{
    return FieldRow<F>(name, SetField<F>, SetFieldReal<F>);
}

template <Field F, void (CInstance::*Setter)(float)>
BuiltinVariableRow SetterFieldRow(const char* name)
{
    return FieldRow<F>(name, SetThrough<Setter>, SetThroughReal<Setter>);
}

template <uint32_t Bit>
bool GetFlag(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && Real(result, (instance->m_instanceFlags & Bit) != 0 ? 1.0 : 0.0);
}

template <uint32_t Bit>
bool SetFlagNonzero(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->SetFlag(Bit, NearestF32(value) != 0.0);
    return true;
}

template <uint32_t Bit>
bool SetFlagHalf(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->SetFlag(Bit, HalfKind(value));
    return true;
}

void SetXReal(PTObjectBase* self, double value)
{
    CInstance* instance = static_cast<CInstance*>(self);
    instance->SetPosition(float(value), instance->m_y);
}

void SetYReal(PTObjectBase* self, double value)
{
    CInstance* instance = static_cast<CInstance*>(self);
    instance->SetPosition(instance->m_x, float(value));
}

bool SetX(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    SetXReal(instance, RealOf(value));
    return true;
}

bool SetY(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    SetYReal(instance, RealOf(value));
    return true;
}

bool GetObjectIndex(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && Real(result, instance->m_objectIndex);
}

bool GetId(PTObjectBase* self, int32_t, RValue* result)
{
    if (self != nullptr && self->m_className != nullptr && std::strcmp(self->m_className, "Object") == 0)
        return Real(result, -1.0);
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    result->v64 = int64_t(kInstanceRefTag | uint32_t(instance->m_id));
    result->flags = 0;
    result->kind = VALUE_REF;
    return true;
}

// Out-of-range alarm indices address alarm 0, for reading and writing alike.
uint32_t AlarmIndex(int32_t arrayIndex)
{
    return arrayIndex < 0 || arrayIndex >= INSTANCE_ALARM_COUNT ? 0 : uint32_t(arrayIndex);
}

bool GetAlarm(PTObjectBase* self, int32_t arrayIndex, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && Real(result, instance->GetAlarm(AlarmIndex(arrayIndex)));
}

bool SetAlarm(PTObjectBase* self, int32_t arrayIndex, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->SetAlarm(AlarmIndex(arrayIndex), Convert_TruncToInt32(RealOf(value)));
    return true;
}

bool SetSolid(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->SetSolid(NearestF32(value) != 0.0);
    return true;
}

bool SetDepth(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    const float depth = float(RealOf(value));
    if (depth == instance->m_depth) return true;
    instance->m_depth = depth;
    Instance_QueueDepthChange(instance);
    return true;
}

// A dirty box is recomputed before it is read.
template <int Side>
bool GetBox(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) BoundingBox_Compute(instance);
    return Real(result, instance->m_bbox[Side]);
}

bool GetSpriteIndex(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && Real(result, instance->m_spriteIndex);
}

bool SetSpriteIndex(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->SetSpriteIndex(Convert_TruncToInt32(RealOf(value)));
    return true;
}

bool GetImageSingle(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && Real(result, instance->m_imageSpeed == 0.0f ? instance->GetImageIndex() : -1.0);
}

bool SetImageSingle(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    const double frame = RealOf(value);
    if (frame < 0.0) {
        instance->m_imageSpeed = 1.0f;
    } else {
        instance->m_imageIndex = float(frame);
        instance->m_imageSpeed = 0.0f;
    }
    return true;
}

bool GetImageNumber(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && Real(result, instance->GetImageNumber());
}

// Sprite size and origin, scaled; 0 without a sprite.
template <int32_t SpriteFacts::*Measure, Field Scale>
bool GetSpriteMeasure(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    SpriteFacts facts;
    if (!SpriteQuery_Get(instance->m_spriteIndex, &facts)) return Real(result, 0.0);
    return Real(result, double(facts.*Measure) * double(instance->*Scale));
}

bool SetImageAlpha(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->m_imageAlpha = float(RealOf(value));
    instance->UpdateUntransformedFlag();
    return true;
}

bool GetImageBlend(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && Real(result, double(instance->m_imageBlend));
}

bool SetImageBlend(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->m_imageBlend = PTGetUint32(value, 0);
    instance->UpdateUntransformedFlag();
    return true;
}

bool GetMaskIndex(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && Real(result, instance->m_maskIndex);
}

bool SetMaskIndex(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->SetMaskIndex(Convert_ClampToInt32(NearestF32(value)));
    return true;
}

// Path and timeline record fields: what an instance without a record reads, and how a write
// stores into the record (made when absent).
template <class T, T PathAndTimeline::*Member, int Absent>
bool GetRecord(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    const PathAndTimeline* record = instance->PathRecordIfAny();
    return Real(result, record != nullptr ? double(record->*Member) : double(Absent));
}

template <float PathAndTimeline::*Member>
bool SetRecordClamped(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    const float position = float(RealOf(value));
    instance->PathRecord().*Member = position < 0.0f ? 0.0f : (position > 1.0f ? 1.0f : position);
    return true;
}

template <float PathAndTimeline::*Member>
bool SetRecordReal(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->PathRecord().*Member = float(RealOf(value));
    return true;
}

template <int32_t PathAndTimeline::*Member>
bool SetRecordNearest(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->PathRecord().*Member = Convert_ClampToInt32(NearestF32(value));
    return true;
}

// No room has layers until they arrive, so no instance can be on a live layer.
bool GetLayer(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && Real(result, -1.0);
}

bool SetLayer(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->SetFlag(INSTANCE_ON_LAYER, false);
    instance->m_layer = Convert_TruncToInt32(RealOf(value));
    return true;
}

bool SetDrawnBySequence(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    instance->SetFlag(INSTANCE_DRAWN_BY_SEQUENCE, PTGetBool(value, 0));
    return true;
}

bool GetSequenceInstance(PTObjectBase* self, int32_t, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) return false;
    if (instance->m_sequenceInstance == nullptr) {
        RValue_MakeUndefined(result);
        return true;
    }
    result->pObj = instance->m_sequenceInstance;
    result->flags = 0;
    result->kind = VALUE_OBJECT;
    return true;
}

template <int Value>
bool GetConstant(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, Value);
}

// The time the main loop measured between the last two frame bodies, in microseconds.
bool GetDeltaTime(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, double(g_FrameClock.deltaTime));
}

bool GetAsyncLoad(PTObjectBase*, int32_t, RValue* result)
{
    return Real(result, g_AsyncLoad);
}

// The map of the skeleton animation event being delivered, else that of the gesture event being
// raised (an animation event inside a gesture event is the inner one), else that of the sequence
// broadcast being delivered, else -1.
bool GetEventData(PTObjectBase*, int32_t, RValue* result)
{
    const int32_t animation = SkeletonEvents_EventData();
    if (animation != -1) return Real(result, animation);
    const int32_t gesture = Gesture_EventData();
    return Real(result, gesture != -1 ? gesture : Sequence_EventData());
}

// The phy_* variables answer from the instance's body (sim/PhysicsVariables.h).
template <PhysicsVariable V>
bool GetPhysics(PTObjectBase* self, int32_t arrayIndex, RValue* result)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && PhysicsVariable_Get(instance, V, arrayIndex, result);
}

template <PhysicsVariable V>
bool SetPhysics(PTObjectBase* self, int32_t, RValue* value)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr && PhysicsVariable_Set(instance, V, RealOf(value));
}

using I = CInstance;
using P = PathAndTimeline;

const BuiltinVariableRow kInstanceVariables[] = {
    FieldRow<&I::m_x>("x", SetX, SetXReal),
    FieldRow<&I::m_y>("y", SetY, SetYReal),
    PlainFieldRow<&I::m_xprevious>("xprevious"),
    PlainFieldRow<&I::m_yprevious>("yprevious"),
    PlainFieldRow<&I::m_xstart>("xstart"),
    PlainFieldRow<&I::m_ystart>("ystart"),
    SetterFieldRow<&I::m_hspeed, &I::SetHspeed>("hspeed"),
    SetterFieldRow<&I::m_vspeed, &I::SetVspeed>("vspeed"),
    SetterFieldRow<&I::m_direction, &I::SetDirection>("direction"),
    SetterFieldRow<&I::m_speed, &I::SetSpeed>("speed"),
    PlainFieldRow<&I::m_friction>("friction"),
    PlainFieldRow<&I::m_gravity>("gravity"),
    PlainFieldRow<&I::m_gravityDirection>("gravity_direction"),
    {"in_collision_tree", GetFlag<INSTANCE_IN_SPATIAL_INDEX>, nullptr, 0},
    {"object_index", GetObjectIndex, nullptr, 0},
    {"id", GetId, nullptr, 0},
    {"alarm", GetAlarm, SetAlarm, 0},
    {"solid", GetFlag<INSTANCE_SOLID>, SetSolid, 0},
    {"visible", GetFlag<INSTANCE_VISIBLE>, SetFlagNonzero<INSTANCE_VISIBLE>, 0},
    {"managed", GetFlag<INSTANCE_MANAGED>, nullptr, 0},
    {"persistent", GetFlag<INSTANCE_PERSISTENT>, SetFlagNonzero<INSTANCE_PERSISTENT>, 0},
    FieldRow<&I::m_depth>("depth", SetDepth),
    {"bbox_left", GetBox<0>, nullptr, 0},
    {"bbox_right", GetBox<2>, nullptr, 0},
    {"bbox_top", GetBox<1>, nullptr, 0},
    {"bbox_bottom", GetBox<3>, nullptr, 0},
    {"sprite_index", GetSpriteIndex, SetSpriteIndex, 0},
    PlainFieldRow<&I::m_imageIndex>("image_index"),
    {"image_single", GetImageSingle, SetImageSingle, 0},
    {"image_number", GetImageNumber, nullptr, 0},
    {"sprite_width", GetSpriteMeasure<&SpriteFacts::width, &I::m_imageXScale>, nullptr, 0},
    {"sprite_height", GetSpriteMeasure<&SpriteFacts::height, &I::m_imageYScale>, nullptr, 0},
    {"sprite_xoffset", GetSpriteMeasure<&SpriteFacts::xorigin, &I::m_imageXScale>, nullptr, 0},
    {"sprite_yoffset", GetSpriteMeasure<&SpriteFacts::yorigin, &I::m_imageYScale>, nullptr, 0},
    SetterFieldRow<&I::m_imageXScale, &I::SetImageXScale>("image_xscale"),
    SetterFieldRow<&I::m_imageYScale, &I::SetImageYScale>("image_yscale"),
    SetterFieldRow<&I::m_imageAngle, &I::SetImageAngle>("image_angle"),
    FieldRow<&I::m_imageAlpha>("image_alpha", SetImageAlpha),
    {"image_blend", GetImageBlend, SetImageBlend, 0},
    PlainFieldRow<&I::m_imageSpeed>("image_speed"),
    {"mask_index", GetMaskIndex, SetMaskIndex, 0},
    {"path_index", GetRecord<int32_t, &P::pathIndex, -1>, nullptr, 0},
    {"path_position", GetRecord<float, &P::pathPosition, 0>, SetRecordClamped<&P::pathPosition>, 0},
    {"path_positionprevious", GetRecord<float, &P::pathPositionPrevious, 0>, SetRecordClamped<&P::pathPositionPrevious>,
     0},
    {"path_speed", GetRecord<float, &P::pathSpeed, 0>, SetRecordReal<&P::pathSpeed>, 0},
    {"path_scale", GetRecord<float, &P::pathScale, 0>, SetRecordReal<&P::pathScale>, 0},
    {"path_orientation", GetRecord<float, &P::pathOrientation, 0>, SetRecordReal<&P::pathOrientation>, 0},
    {"path_endaction", GetRecord<int32_t, &P::pathEndAction, 0>, SetRecordNearest<&P::pathEndAction>, 0},
    {"timeline_index", GetRecord<int32_t, &P::timelineIndex, -1>, SetRecordNearest<&P::timelineIndex>, 0},
    {"timeline_position", GetRecord<float, &P::timelinePosition, -1>, SetRecordReal<&P::timelinePosition>, 0},
    {"timeline_speed", GetRecord<float, &P::timelineSpeed, -1>, SetRecordReal<&P::timelineSpeed>, 0},
    {"timeline_running", GetFlag<INSTANCE_TIMELINE_RUNNING>, SetFlagHalf<INSTANCE_TIMELINE_RUNNING>, 0},
    {"timeline_loop", GetFlag<INSTANCE_TIMELINE_LOOP>, SetFlagHalf<INSTANCE_TIMELINE_LOOP>, 0},
    {"async_load", GetAsyncLoad, nullptr, 0},
    {"event_data", GetEventData, nullptr, 0},
    {"phy_rotation", GetPhysics<kPhyRotation>, SetPhysics<kPhyRotation>, 0},
    {"phy_position_x", GetPhysics<kPhyPositionX>, SetPhysics<kPhyPositionX>, 0},
    {"phy_position_y", GetPhysics<kPhyPositionY>, SetPhysics<kPhyPositionY>, 0},
    {"phy_angular_velocity", GetPhysics<kPhyAngularVelocity>, SetPhysics<kPhyAngularVelocity>, 0},
    {"phy_linear_velocity_x", GetPhysics<kPhyLinearVelocityX>, SetPhysics<kPhyLinearVelocityX>, 0},
    {"phy_linear_velocity_y", GetPhysics<kPhyLinearVelocityY>, SetPhysics<kPhyLinearVelocityY>, 0},
    {"phy_speed_x", GetPhysics<kPhySpeedX>, SetPhysics<kPhySpeedX>, 0},
    {"phy_speed_y", GetPhysics<kPhySpeedY>, SetPhysics<kPhySpeedY>, 0},
    {"phy_angular_damping", GetPhysics<kPhyAngularDamping>, SetPhysics<kPhyAngularDamping>, 0},
    {"phy_linear_damping", GetPhysics<kPhyLinearDamping>, SetPhysics<kPhyLinearDamping>, 0},
    {"phy_bullet", GetPhysics<kPhyBullet>, SetPhysics<kPhyBullet>, 0},
    {"phy_fixed_rotation", GetPhysics<kPhyFixedRotation>, SetPhysics<kPhyFixedRotation>, 0},
    {"phy_active", GetPhysics<kPhyActive>, SetPhysics<kPhyActive>, 0},
    {"phy_mass", GetPhysics<kPhyMass>, nullptr, 0},
    {"phy_inertia", GetPhysics<kPhyInertia>, nullptr, 0},
    {"phy_com_x", GetPhysics<kPhyComX>, nullptr, 0},
    {"phy_com_y", GetPhysics<kPhyComY>, nullptr, 0},
    {"phy_speed", GetPhysics<kPhySpeed>, nullptr, 0},
    {"phy_dynamic", GetPhysics<kPhyDynamic>, nullptr, 0},
    {"phy_kinematic", GetPhysics<kPhyKinematic>, nullptr, 0},
    {"phy_sleeping", GetPhysics<kPhySleeping>, nullptr, 0},
    {"phy_position_xprevious", GetPhysics<kPhyPositionXPrevious>, nullptr, 0},
    {"phy_position_yprevious", GetPhysics<kPhyPositionYPrevious>, nullptr, 0},
    {"phy_collision_points", GetPhysics<kPhyCollisionPoints>, nullptr, 0},
    {"phy_collision_x", GetPhysics<kPhyCollisionX>, nullptr, 0},
    {"phy_collision_y", GetPhysics<kPhyCollisionY>, nullptr, 0},
    {"phy_col_normal_x", GetPhysics<kPhyNormalX>, nullptr, 0},
    {"phy_col_normal_y", GetPhysics<kPhyNormalY>, nullptr, 0},
    {"display_aa", GetConstant<0>, nullptr, 0},
    {"delta_time", GetDeltaTime, nullptr, 0},
    {"webgl_enabled", GetConstant<1>, nullptr, 0},
    {"layer", GetLayer, SetLayer, 0},
    {"in_sequence", GetFlag<INSTANCE_IN_SEQUENCE>, nullptr, 0},
    {"sequence_instance", GetSequenceInstance, nullptr, 0},
    {"drawn_by_sequence", GetFlag<INSTANCE_DRAWN_BY_SEQUENCE>, SetDrawnBySequence, 0},
};

} // namespace

void InstanceVariables_Register()
{
    BuiltinVariable_AddTable(kInstanceVariables, sizeof(kInstanceVariables) / sizeof(kInstanceVariables[0]));
    BuiltinVariable_EndInstanceGroup();
}
