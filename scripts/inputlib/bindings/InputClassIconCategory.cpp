// An icon category (__input_class_icon_category): its name and its table from label text to icon,
// which add fills (an existing label overwritten) and chains.

#include "inputlib/bindings/InputIconsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 static add = function(_label, _icon) {
//  2     __dictionary[$ _label] = _icon;
//  3     return self;
//  4 };
TWL_SCRIPT(__input_class_icon_category_add)
{
    frame.Line(2);
    SetByName(Get(self, n___dictionary), frame.Arg(0), frame.Arg(1));
    frame.Line(3);
    return Object(self);
}

namespace {

const MethodMember kMethods[] = {
    {n_add, twl_Script___input_class_icon_category_add},
};

} // namespace

// 1 function __input_class_icon_category(_name) constructor {
// 2     static add = function(_label, _icon) { ... };
// 3     __name = _name;
// 4     __dictionary = {};
// 5 }
TWL_CONSTRUCTOR(__input_class_icon_category)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    frame.Line(3);
    Set(self, n___name, frame.Arg(0));
    frame.Line(4);
    Set(self, n___dictionary, Struct({}));
    return Undefined();
}
