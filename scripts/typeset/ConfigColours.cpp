// __typeset_config_colours: the library's table of colour names, its configuration point for named
// colours. Colours are 0xBBGGRR numbers (red in the lowest byte); the last four are written in RGB
// order and converted when the table is made. The table is shared: users keep the reference.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

//  1 function __typeset_config_colours() {
//  2     static _colours = {
//  3         c_aqua: c_aqua, c_black: c_black, c_blue: c_blue, c_dkgray: c_dkgray, c_dkgrey: c_dkgrey,
//  4         c_fuchsia: c_fuchsia, c_gray: c_gray, c_green: c_green, c_grey: c_grey, c_lime: c_lime,
//  5         c_ltgray: c_ltgray, c_ltgrey: c_ltgrey, c_maroon: c_maroon, c_navy: c_navy, c_olive: c_olive,
//  6         c_orange: c_orange, c_purple: c_purple, c_red: c_red, c_silver: c_silver, c_teal: c_teal,
//  7         c_white: c_white, c_yellow: c_yellow,
//  8         c_coquelicot: typeset_rgb_to_bgr(0xFF3800),
//  9         c_smaragdine: typeset_rgb_to_bgr(0x50C875),
// 10         c_xanadu:     typeset_rgb_to_bgr(0x738678),
// 11         c_amaranth:   typeset_rgb_to_bgr(0xE52B50),
// 12     };
// 13     return _colours;
// 14 }
TWL_SCRIPT(__typeset_config_colours)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(8);
        const Value coquelicot = Call(twl_Script_typeset_rgb_to_bgr, self, other, Real(0xFF3800));
        frame.Line(9);
        const Value smaragdine = Call(twl_Script_typeset_rgb_to_bgr, self, other, Real(0x50C875));
        frame.Line(10);
        const Value xanadu = Call(twl_Script_typeset_rgb_to_bgr, self, other, Real(0x738678));
        frame.Line(11);
        const Value amaranth = Call(twl_Script_typeset_rgb_to_bgr, self, other, Real(0xE52B50));
        frame.Line(2);
        Set(statics, n__colours,
            Struct({{n_c_aqua, Real(0xFFFF00)},   {n_c_black, Real(0x000000)},  {n_c_blue, Real(0xFF0000)},
                    {n_c_dkgray, Real(0x404040)}, {n_c_dkgrey, Real(0x404040)}, {n_c_fuchsia, Real(0xFF00FF)},
                    {n_c_gray, Real(0x808080)},   {n_c_green, Real(0x008000)},  {n_c_grey, Real(0x808080)},
                    {n_c_lime, Real(0x00FF00)},   {n_c_ltgray, Real(0xC0C0C0)}, {n_c_ltgrey, Real(0xC0C0C0)},
                    {n_c_maroon, Real(0x000080)}, {n_c_navy, Real(0x800000)},   {n_c_olive, Real(0x008080)},
                    {n_c_orange, Real(0x40A0FF)}, {n_c_purple, Real(0x800080)}, {n_c_red, Real(0x0000FF)},
                    {n_c_silver, Real(0xC0C0C0)}, {n_c_teal, Real(0x808000)},   {n_c_white, Real(0xFFFFFF)},
                    {n_c_yellow, Real(0x00FFFF)}, {n_c_coquelicot, coquelicot}, {n_c_smaragdine, smaragdine},
                    {n_c_xanadu, xanadu},         {n_c_amaranth, amaranth}}));
    }
    frame.Line(13);
    return Get(statics, n__colours);
}

// 1 __typeset_config_colours (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_config_colours)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_config_colours, twl_Script___typeset_config_colours}});
    return Undefined();
}
