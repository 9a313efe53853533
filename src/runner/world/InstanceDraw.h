#pragma once
// An instance's default drawing: its sprite with its own image settings, for an instance whose
// object has no Draw event.

class CInstance;
struct SpriteInstanceView;

// The instance's image settings as the sprite drawing reads them.
SpriteInstanceView Instance_SpriteView(CInstance* instance);

// Draws the instance's sprite (nothing without one): the simple entry while the instance is
// untransformed, else the full one; Draw_CurrentInstance names the instance meanwhile.
void Instance_DrawDefault(CInstance* instance);
