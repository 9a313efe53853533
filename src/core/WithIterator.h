#pragma once
// `with` loops: the instances or structs that a target names, visited one by one as self, with
// the caller's self as other.
//
// Invariants: list is null (nothing waits: a walk of one element has none) or a heap block
// whose first element is a null sentinel; cursor points one past the next element to visit,
// and the walk runs from the end towards the sentinel. Self and other are what they were before the loop once WithIterator_End has run,
// which WithLoop guarantees however the loop ends.

#include <cstdint>

struct RValue;
class PTObjectBase;

struct WithIterator {
    PTObjectBase* savedSelf;
    PTObjectBase* savedOther;
    PTObjectBase** list;
    PTObjectBase** cursor;
};

// Returns the number of instances to visit (0 or -1: none) and sets self and other for the
// first. Raises "invalid with reference" for arrays, pointers, vectors, accessors, null values
// and iterators (0 where the raise returns).
int32_t WithIterator_Begin(WithIterator* it, PTObjectBase** self, PTObjectBase** other, const RValue* target);
// Steps to the next element; false at the end. Inline: a loop over an object's instances takes
// one step per instance, and the step is a pointer decrement.
inline bool WithIterator_Next(WithIterator* it, PTObjectBase** self, PTObjectBase** /*other*/)
{
    if (it->list == nullptr || it->cursor == it->list) return false;
    --it->cursor;
    if (*it->cursor == nullptr) return false;
    *self = *it->cursor;
    return true;
}
// Frees the list and restores self and other.
void WithIterator_End(WithIterator* it, PTObjectBase** self, PTObjectBase** other);
// The instances of an object index (own list, then both pending lists), last collected first.
int32_t WithIterator_BeginObject(WithIterator* it, PTObjectBase** self, int32_t objectIndex);

// One `with` loop over self and other, ended by the destructor:
//   for (WithLoop loop(&self, &other, &target); loop.Valid(); loop.Next()) { body }
class WithLoop {
public:
    WithLoop(PTObjectBase** self, PTObjectBase** other, const RValue* target);
    ~WithLoop();
    WithLoop(const WithLoop&) = delete;
    WithLoop& operator=(const WithLoop&) = delete;

    bool Valid() const { return m_valid; }
    void Next() { m_valid = WithIterator_Next(&m_it, m_self, m_other); }
    int32_t Count() const { return m_count; }

private:
    WithIterator m_it;
    PTObjectBase** m_self;
    PTObjectBase** m_other;
    int32_t m_count;
    bool m_valid;
};
