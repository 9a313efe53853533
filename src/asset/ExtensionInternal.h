#pragma once
// What the extension files share: the reset of the id tables, which the run's reset calls with
// the packages'.

// Forgets the id tables (the highest id becomes -1).
void ExtensionIds_Reset();
