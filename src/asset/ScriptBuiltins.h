#pragma once
// The script built-ins: script_exists, script_get_name, script_execute and script_execute_ext.

void RegisterScriptFunctions();
