#pragma once
// The asset built-ins' registration, one table per family in the families' fixed order, the
// newer families only for data files of the current runtime.

void RegisterResourceFunctions();
