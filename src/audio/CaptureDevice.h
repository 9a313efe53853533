#pragma once
// Capture devices: the list of capture endpoints that alcGetString hands out.

#include "audio/PTOpenAL.h"

// The endpoint names one after the other, each ending in a zero byte, the list ending in an
// empty name. Rebuilt on every call; valid until the next one.
const ALCchar* CaptureDevice_GetList();
