#pragma once
// RollbackStateWriter: the saved state of the room's managed instances, one record per instance,
// with every value their variables reach written in line; and the same value encoding for one
// value on its own (a player's preferences).
//
// Layout (little-endian, no gaps):
//   state      u64 frame, s32 N, N instance records, the input block, the 72-byte random record
//   id list    u32 N, N u32 instance ids; id i belongs to record i
//   value      u32 kind word, then by kind: real/bool f64, string text + 0, array (below),
//              ptr/int64 u64, undefined/null nothing, object (below), int32 s32, reference s32
//   reference  with the instance mapping on, s32 the instance's position in the id list, or
//              s32 5 alone (undefined) for an instance that is not saved; off, the raw low bits
//   array      u8 3, s32 0 for no array; else a reference block, and for a new array s32 L, L values
//   object     s32 is-null, s32 object kind; an instance is s32 id (-1 the writer's self), s32 its
//              object index; others a reference block, then for a new object its body, s32 M and
//              M members (s32 member key and value, ascending keys, unset members left out; the
//              key of a named variable comes from its name, RollbackMemberKeys.h)
//   reference block  u8 0 s32 RefID (new) | u8 1 s32 RefID (seen before) | u8 2 (self) |
//              u8 3 (new, no RefID: only a missing array)
//
// Invariant: an object is entered in the RefID map before its body is written, so a cycle or a
// shared object is written once in full and referred to by RefID after that; one writer serves a
// whole state, so a RefID is unique across all its records.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/RValue.h"
#include "rollback/RollbackRefTable.h"

class Buffer_Standard;
class CInstance;
class CAnimCurveChannel;
class CCurvePoint;

// Members of an instance that hold a value of this machine alone (whether a player is the local
// one): left out of its record, so the states of every peer, and their checksums, agree.
struct RollbackLocalMember {
    int32_t instanceId;
    int32_t variableId;
    auto operator<=>(const RollbackLocalMember&) const = default;
};

class RollbackStateWriter {
public:
    // The instance mapping is on when the list holds any instance; a later duplicate id wins.
    explicit RollbackStateWriter(const std::vector<CInstance*>& instances);

    // The instances' own members that their records leave out.
    void SetLocalMembers(std::vector<RollbackLocalMember> members);

    bool WriteInstance(Buffer_Standard& buffer, CInstance* instance);
    bool WriteValue(Buffer_Standard& buffer, PTObjectBase* self, const RValue& value, int32_t depth);
    bool WriteObject(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* object, int32_t depth);
    // True when nothing more is to be written for the object (self or seen before).
    bool WriteReference(Buffer_Standard& buffer, PTObjectBase* object);
    // The object's set members in ascending key; *count receives how many were written.
    bool WriteVariables(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* object, int32_t depth,
                        int32_t* count);
    void WriteAnimCurveChannel(Buffer_Standard& buffer, const CAnimCurveChannel& channel);
    void WriteCurvePoint(Buffer_Standard& buffer, const CCurvePoint& point);

    // Room for objects structs, arrays and methods met, and how many were met so far.
    void ReserveObjects(size_t objects) { m_refIds.Reserve(objects); }
    size_t ObjectsMet() const { return m_refIds.Count(); }

    // The errors of values that have no encoding, in the order met; each was also raised.
    const std::vector<std::string>& Errors() const { return m_errors; }

private:
    void Raise(std::string message);

    PTObjectBase* m_self = nullptr;
    int32_t m_selfId = -1;
    // Sorted.
    std::vector<RollbackLocalMember> m_localMembers;
    int32_t m_nextRefId = 0;
    RollbackRefTable m_refIds;
    // (instance id, position in the id list), by id; of equal ids the last is the later one.
    std::vector<std::pair<int32_t, int32_t>> m_positions;
    std::vector<std::string> m_errors;
    // The member lists of the objects being written, one per nesting level (a deque keeps each in
    // place while deeper levels are added): the members as met, their sort keys, and the ids the
    // keys were made for, in the order met (an object whose ids are the same reuses the keys).
    struct MemberList {
        std::vector<std::pair<int32_t, const RValue*>> values;
        std::vector<uint64_t> keys;
        std::vector<int32_t> lastIds;
    };
    std::deque<MemberList> m_memberLists;
    size_t m_listsInUse = 0;
};

// The room's active managed instances (not destroyed, not pending destruction), in room order.
std::vector<CInstance*> RollbackState_SavedInstances();

// s32 N and the N records of the saved instances at the buffer's cursor; *idList becomes the id
// list (4 + 4N bytes) and *count N. Errors of values without an encoding go to *errors when given.
// The members in localMembers are left out of their instances' records.
bool RollbackState_Save(Buffer_Standard& buffer, std::vector<uint8_t>* idList, int32_t* count,
                        std::vector<std::string>* errors = nullptr,
                        const std::vector<RollbackLocalMember>& localMembers = {});

// The whole state buffer: frame, the records, the last frame's input block and the random state.
bool RollbackState_SaveGame(int64_t frame, const uint8_t* inputBlock, int32_t inputBytes, std::vector<uint8_t>* state,
                            std::vector<uint8_t>* idList, std::vector<std::string>* errors = nullptr,
                            const std::vector<RollbackLocalMember>& localMembers = {});
