#pragma once
// InstanceIterator: the walk over a target (self, other, all, global, an instance id, or an
// object with its descendants) that with-statements, target access and the instance built-ins
// use.
//
// For an object the walk has stages: the object's family list; then the instances whose object
// changed during this step into the object's family; then those activated during this step that
// still sit in the room's deactivated list; then, only when asked, the room's deactivated list.
// Each stage starts where the previous one ran out.

#include <cstdint>
#include <cstddef>

class CInstance;
class CObject;
class PTObjectBase;

class InstanceIterator {
public:
    void Init(int32_t target, PTObjectBase* self, PTObjectBase* other, bool includeDeactivated);
    // The current instance (or the global object for -5), null when done.
    PTObjectBase* Get() const { return m_current; }
    void Next();

private:
    // 0 to 3 are the stages of an object target.
    enum Stage : int32_t {
        FAMILY = 0,
        OBJECT_CHANGES = 1,
        ACTIVATION_CHANGES = 2,
        DEACTIVATED = 3,
        DONE = 4,
        SINGLE = 5,
        ROOM = 6,
    };

    void SettleObjectStage();
    bool InFamily(const CInstance* instance) const;

    size_t m_node = 0; // the family list position
    CInstance* m_roomInstance = nullptr;
    CInstance* m_deactivatedInstance = nullptr;
    CObject* m_object = nullptr;
    PTObjectBase* m_current = nullptr;
    int32_t m_target = 0;
    int32_t m_stage = DONE;
    int32_t m_position = 0;
    bool m_includeDeactivated = false;
};
