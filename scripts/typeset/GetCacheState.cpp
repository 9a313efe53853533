// __typeset_get_cache_state: TypesetCacheState, the registries of cached text elements, models and
// vertex buffers. Its first user makes it; its containers are emptied in place, never replaced.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

// 1 function __typeset_get_cache_state() {
// 2     static _struct = {
// 3         __mcache_dict: {}, __mcache_name_array: [],
// 4         __ecache_dict: {}, __ecache_array: [], __ecache_name_array: [],
// 5         __gc_vbuff_refs: [], __gc_vbuff_ids: [],
// 6     };
// 7     return _struct;
// 8 }
TWL_SCRIPT(__typeset_get_cache_state)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__struct,
            Struct({{n___mcache_dict, Struct({})},
                    {n___mcache_name_array, Array()},
                    {n___ecache_dict, Struct({})},
                    {n___ecache_array, Array()},
                    {n___ecache_name_array, Array()},
                    {n___gc_vbuff_refs, Array()},
                    {n___gc_vbuff_ids, Array()}}));
    }
    frame.Line(7);
    return Get(statics, n__struct);
}

// 1 __typeset_get_cache_state (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_get_cache_state)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_get_cache_state, twl_Script___typeset_get_cache_state}});
    return Undefined();
}
