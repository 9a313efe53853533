#pragma once
// The registration of every built-in group with the function table, which the header pass runs
// once it has read the general information.

// Registers every group once per pass of the relaunch loop, in the fixed order that gives the
// function ids, writing each group's label to the runner log before it and "Fini\n" after the
// last; later calls do nothing until Builtins_Free. The built-in variables, instance then
// global, are registered first. Test builds report on the error console every name registered
// twice.
void RegisterAllFunctions();
// Empties the function table (shutdown, and a relaunch that registers again).
void Builtins_Free();
