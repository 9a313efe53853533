#pragma once
// OwnedValue: the one holder that owns an RValue for the life of a scope.
//
// It starts undefined (a fresh result slot), or as a referenced copy of a value, and releases
// what it holds however the scope ends, a raise included. get() is the slot to hand to
// built-ins, conversions and calls that write a result; MoveTo hands the value and its
// references on instead. Not copyable: two holders of one value would release it twice.

#include "core/RValue.h"

class OwnedValue {
public:
    OwnedValue() { RValue_MakeUndefined(&m_value); }
    // A copy of value that takes the references it needs, so the holder outlives value's slot.
    explicit OwnedValue(const RValue* value) { RValue_CopyWithRef(&m_value, value); }
    ~OwnedValue() { RValue_Free(&m_value); }
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;

    RValue* get() { return &m_value; }
    const RValue* get() const { return &m_value; }

    // Hands the value and its references to dst, whose old content the caller has released;
    // this holder ends undefined.
    void MoveTo(RValue* dst)
    {
        *dst = m_value;
        RValue_MakeUndefined(&m_value);
    }

private:
    RValue m_value;
};
