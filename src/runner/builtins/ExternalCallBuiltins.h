#pragma once
// Native library calls for scripts: external_define, external_call and external_free.

// Their rows of the miscellaneous group, after the events.
void RegisterExternalCallFunctions();
