// Stand-in of the player's binding scan: the step does nothing; the two ends stop the scan and
// hand their result to the game's callback, which is what the source methods rely on when a
// player's sources change under a scan (failure -11). The callback is a method, the index of a
// script or undefined (skipped); anything else is refused.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// __rebind_state = 0, then the callback with the one argument.
void EndScan(PTObjectBase* self, PTObjectBase* other, const Name& callbackMember, const Value& illegal,
             const Value& argument)
{
    Set(self, n___rebind_state, Real(0));
    const Value callback = Get(self, callbackMember);
    if (Call(f_is_method, self, other, callback)) {
        CallMethod(callback, self, other, argument);
    } else if (Call(f_is_numeric, self, other, callback) && Call(f_script_exists, self, other, callback)) {
        Call(f_script_execute, self, other, callback, argument);
    } else if (!callback.IsUndefined()) {
        ReportError(self, other, illegal, Call(f_typeof, self, other, callback), kCloseBracket);
    }
}

} // namespace

//  1 static __tick_binding_scan = function() {};
TWL_SCRIPT(__input_class_player___tick_binding_scan)
{
    return Undefined();
}

//  1 static __binding_scan_success = function(_binding) {
//  2     __rebind_state = 0;
//  3     <call __rebind_success_callback with _binding>
//  4 };
TWL_SCRIPT(__input_class_player___binding_scan_success)
{
    frame.Line(2);
    EndScan(self, other, n___rebind_success_callback, kScanSuccessIllegal, frame.Arg(0));
    return Undefined();
}

//  1 static __binding_scan_failure = function(_error_code) {
//  2     __rebind_state = 0;
//  3     <call __rebind_failure_callback with _error_code>
//  4 };
TWL_SCRIPT(__input_class_player___binding_scan_failure)
{
    frame.Line(2);
    EndScan(self, other, n___rebind_failure_callback, kScanFailureIllegal, frame.Arg(0));
    return Undefined();
}
