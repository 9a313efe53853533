// __typeset_get_buffer_a and __typeset_get_buffer_b: the two growing scratch buffers the library
// reuses for the text it moves through buffers, made once and never freed.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// static _buffer = buffer_create(1024, buffer_grow, 1); return _buffer;
Value ScratchBuffer(Frame& frame, PTObjectBase* self, PTObjectBase* other)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__buffer, Call(f_buffer_create, self, other, Real(1024), Real(buffer_grow), Real(1)));
    }
    frame.Line(3);
    return Get(statics, n__buffer);
}

} // namespace

// 1 function __typeset_get_buffer_a() {
// 2     static _buffer = buffer_create(1024, buffer_grow, 1);
// 3     return _buffer;
// 4 }
TWL_SCRIPT(__typeset_get_buffer_a)
{
    return ScratchBuffer(frame, self, other);
}

// 1 function __typeset_get_buffer_b() {
// 2     static _buffer = buffer_create(1024, buffer_grow, 1);
// 3     return _buffer;
// 4 }
TWL_SCRIPT(__typeset_get_buffer_b)
{
    return ScratchBuffer(frame, self, other);
}

// 1 __typeset_get_buffer_a, __typeset_get_buffer_b (the functions above, as global method values)
TWL_GLOBAL_SCRIPT(__typeset_scratch_buffers)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_get_buffer_a, twl_Script___typeset_get_buffer_a},
                       {n___typeset_get_buffer_b, twl_Script___typeset_get_buffer_b}});
    return Undefined();
}
