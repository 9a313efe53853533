#pragma once
// Surface: run-time render surfaces (only what the device core calls so far).

// Frees every surface's GPU objects; their contents are lost.
void Surface_FreeAll();
