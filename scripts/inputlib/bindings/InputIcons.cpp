// input_icons: the icon category of that name, made and kept in __input_icons the first time the
// name is asked for.

#include "inputlib/bindings/InputIconsInternal.h"

using namespace twl;
using namespace inputlib;

// 1 function input_icons(_name) {
// 2     __input_initialize();
// 3     var _category = variable_struct_get(global.__input_icons, _name);
// 4     if (!is_struct(_category)) { _category = new __input_class_icon_category(_name); global.__input_icons[$ string(_name)] = _category; }
// 5     return _category;
// 6 }
TWL_SCRIPT(input_icons)
{
    const Value name = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    Value category = Call(f_variable_struct_get, self, other, GetGlobal(n___input_icons), name);
    frame.Line(4);
    if (!Call(f_is_struct, self, other, category)) {
        category = New(twl_Script___input_class_icon_category, self, other, name);
        SetByName(GetGlobal(n___input_icons), Call(f_string, self, other, name), category);
    }
    frame.Line(5);
    return category;
}
