#pragma once
// The names the text library's tests and their compiled test scripts use beside the library's.

#include "script/Kit.h"
#include "typeset/TypesetInternal.h"

namespace typeset_tests {

TWL_NAME(typeset_test_held);  // global: what a test keeps alive (an array of structs)
TWL_NAME(__buffers);          // a test page's vertex buffers, as a page keeps its records
TWL_NAME(message);            // the message of a caught error
TWL_NAME(typeset_test_count); // global: the calls a counting test script saw

TWL_FUNCTION(ds_map_size);
TWL_FUNCTION(ds_exists);
TWL_FUNCTION(ds_grid_height);
TWL_FUNCTION(sprite_duplicate);
TWL_FUNCTION(sprite_exists);
TWL_FUNCTION(asset_add_tags);
TWL_FUNCTION(asset_remove_tags);
TWL_FUNCTION(math_set_epsilon);
TWL_FUNCTION(vertex_create_buffer);
TWL_FUNCTION(weak_ref_create);
TWL_FUNCTION(variable_struct_names_count);
TWL_FUNCTION(buffer_seek);
TWL_FUNCTION(buffer_tell);
TWL_FUNCTION(buffer_get_size);
TWL_FUNCTION(buffer_poke);
TWL_FUNCTION(buffer_peek);

} // namespace typeset_tests
