#pragma once
// The extensions' options for scripts: extension_exists, extension_get_options,
// extension_get_option_count, extension_get_option_names and extension_get_option_value.

// Their rows, last of the miscellaneous group.
void RegisterExtensionOptionFunctions();
