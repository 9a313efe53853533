#pragma once
// The instance built-ins: create, copy, change, destroy, exist, find, count, nearest and
// furthest, and activation.

void RegisterInstanceFunctions();
