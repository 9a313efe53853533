// input_system_verify: whether a settings document would import. The import's checking pass runs
// alone, so nothing changes: the trial import and the restore of a snapshot reset every player,
// which took a created current profile away, restarted the capture frame and left the gamepad
// index the trial gave a binding.

#include "inputlib/profiles/SettingsDocument.h"

using namespace twl;
using namespace inputlib;

namespace {

inline const Value& kSystemVerifyFailed = "input_system_verify() failed with the following error: "_s;

} // namespace

//  1 function input_system_verify(_json) {
//  2     var _error = undefined;
//  3     try {
//  4         <the system import's checks of _json>
//  5     } catch(_e) {
//  6         _error = _e;
//  7         __input_trace("input_system_verify() failed with the following error: ", _error);
//  8     }
//  9     return (_error == undefined);
// 10 }
TWL_SCRIPT(input_system_verify)
{
    const Value json = frame.Arg(0);
    frame.Line(2);
    bool failed = false;
    Try(
        [&] {
            frame.Line(4);
            CheckedSettingsDocument(self, other, json);
        },
        [&](const Value& caught) {
            frame.Line(6);
            failed = true;
            frame.Line(7);
            ReportTrace(self, other, kSystemVerifyFailed, caught);
        });
    frame.Line(9);
    return Real(failed ? 0 : 1);
}
