#pragma once
// The texture and texture-group built-ins: whether a page or a group is in video memory, loading
// ahead of use and releasing, group loads and unloads through the texture load manager, the
// loading mode, the lists of what a group holds, and the texture debug level. A string argument
// names a group, anything else is a page index.

// Registered only for data files of the current runtime.
void RegisterTextureFunctions();
