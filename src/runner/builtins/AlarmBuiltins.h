#pragma once
// The calling instance's alarms: alarm_set and alarm_get.

// Their rows of the miscellaneous group, after the debug output.
void RegisterAlarmFunctions();
