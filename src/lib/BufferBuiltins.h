#pragma once
// The buffer_* built-ins that scripts call.

// Creates the two buffer locks and registers the 41 buffer built-ins, in their fixed order.
void RegisterBufferFunctions();
