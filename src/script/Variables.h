#pragma once
// Variables from compiled code: reads and writes of a named member on a struct, an instance,
// the instances that a target number names (-3 all, an object index, an instance id), or the
// global object, whole or one element of the array it holds.
//
// Reads raise when the variable cannot be read, in the runtime's words. The runtime's variable
// access brackets every write to an object with a push and pop of that object on the collector's
// parent stack (popped however the write ends), and the store copies through the write barrier.

#include <cstdint>

#include "script/Links.h"
#include "script/Value.h"

class PTObjectBase;

namespace twl {

// What a member access reads from: self or other, or a value (a struct or instance, or a
// number naming instances).
class Target {
public:
    Target(PTObjectBase* object) : m_object(object), m_value(nullptr) {} // NOLINT: implicit by design
    Target(const Value& value) : m_object(nullptr), m_value(value.raw()) {} // NOLINT: implicit by design

    // The object itself, or the object a value holds; null for number targets.
    PTObjectBase* Object() const;
    // The target as the runtime's variable access takes it; scratch holds an object's value.
    const RValue* AsValue(RValue* scratch) const;

private:
    PTObjectBase* m_object;
    const RValue* m_value;
};

Value get(Target target, const Name& name);
// Element index of the array that the member holds.
Value get(Target target, const Name& name, const Value& index);
void set(Target target, const Name& name, const Value& value);
void set(Target target, const Name& name, const Value& index, const Value& value);

// global.<name>
Value getGlobal(const Name& name);
void setGlobal(const Name& name, const Value& value);

} // namespace twl
