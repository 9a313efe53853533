#pragma once
// The asset information family of the graphics group: where sprites', fonts' and textures'
// images lie on the texture pages, fonts' glyph tables, and the texture switches. Its rows
// interleave fonts and sprites, so the family's table lives here, above both.

void RegisterAssetInformationFunctions();
