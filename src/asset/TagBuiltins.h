#pragma once
// The tag built-ins (asset_get_tags .. tag_get_asset_ids), on the asset tag database.

void RegisterTagFunctions();
