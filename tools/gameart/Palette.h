#pragma once
// The colours the pictures share: the towers' wood, iron and rope, and each kind's own colour.

#include "Canvas.h"

namespace art::palette {

inline const Colour kWoodLight = Rgb(0xC08A52);
inline const Colour kWood = Rgb(0x94602F);
inline const Colour kWoodDark = Rgb(0x603C1C);
inline const Colour kIron = Rgb(0x6C737B);
inline const Colour kIronLight = Rgb(0xB4BCC4);
inline const Colour kRope = Rgb(0xD9C48E);
inline const Colour kRopeDark = Rgb(0xA8935E);
inline const Colour kStone = Rgb(0x9C978D);
inline const Colour kStoneDark = Rgb(0x6E6A62);
inline const Colour kText = Rgb(0xCDBEAC);
inline const Colour kOutline = Rgb(0x1C130E);

// Each tower kind's colour, on its shield, cloth and pennant.
inline const Colour kScorpion = Rgb(0xC23B2C);
inline const Colour kBallista = Rgb(0x2F6EB8);
inline const Colour kCatapault = Rgb(0x3F9140);
inline const Colour kOnager = Rgb(0x8A3FA6);

} // namespace art::palette
