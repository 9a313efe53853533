#pragma once
// The font built-ins: queries of the font table's fonts, fonts added at run time from TrueType
// files or from sprites, sprite fonts replaced, fonts deleted, and the anti-aliasing switch of
// the fonts added later; thin layers over what the font folder owns.

void RegisterFontFunctions();
