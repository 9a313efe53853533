#pragma once
// Running events by hand: event_inherited, event_perform, event_perform_async, event_user and
// event_perform_object.

// Their rows, first of the miscellaneous group.
void RegisterEventFunctions();
