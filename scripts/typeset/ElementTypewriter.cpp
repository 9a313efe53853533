// The text element's older typewriter methods: the timed reveal is a typist's now, handed to the
// element's draw, and these stay on the element only to say so. While the legacy warning is on
// (it is, as compiled) each raises the one library error and does nothing else.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

Value Deprecated(Frame& frame, PTObjectBase* self, PTObjectBase* other)
{
    frame.Line(2);
    if (TYPESET_WARNING_LEGACY_TYPEWRITER)
        ReportError(self, other, kTypewriterDeprecated, kDocumentationAddress, kTypewriterWarningSwitch);
    return Undefined();
}

} // namespace

// 1 static typewriter_off = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_typewriter_off)
{
    return Deprecated(frame, self, other);
}

// 1 static typewriter_reset = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_typewriter_reset)
{
    return Deprecated(frame, self, other);
}

// 1 static typewriter_in = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_typewriter_in)
{
    return Deprecated(frame, self, other);
}

// 1 static typewriter_out = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_typewriter_out)
{
    return Deprecated(frame, self, other);
}

// 1 static typewriter_skip = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_typewriter_skip)
{
    return Deprecated(frame, self, other);
}

// 1 static typewriter_sound = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_typewriter_sound)
{
    return Deprecated(frame, self, other);
}

// 1 static typewriter_sound_per_char = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_typewriter_sound_per_char)
{
    return Deprecated(frame, self, other);
}

// 1 static typewriter_function = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_typewriter_function)
{
    return Deprecated(frame, self, other);
}

// 1 static typewriter_pause = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_typewriter_pause)
{
    return Deprecated(frame, self, other);
}

// 1 static typewriter_unpause = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_typewriter_unpause)
{
    return Deprecated(frame, self, other);
}

// 1 static typewriter_ease = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_typewriter_ease)
{
    return Deprecated(frame, self, other);
}

// 1 static get_typewriter_state = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_get_typewriter_state)
{
    return Deprecated(frame, self, other);
}

// 1 static get_typewriter_paused = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_get_typewriter_paused)
{
    return Deprecated(frame, self, other);
}

// 1 static get_typewriter_pos = function() {
// 2     if (TYPESET_WARNING_LEGACY_TYPEWRITER) __typeset_error(".typewriter_*() methods have been deprecated ...");
// 3 };
TWL_SCRIPT(__typeset_class_element_get_typewriter_pos)
{
    return Deprecated(frame, self, other);
}
