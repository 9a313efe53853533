#pragma once
// The vertex built-ins' registration: the table, then each checked and plain pair given to the
// release-mode switch.

void RegisterVertexBufferFunctions();
