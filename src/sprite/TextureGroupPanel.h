#pragma once
// TextureGroupPanel: the debug overlay's group-info panel, a column of group names beside their
// load status. The runner's own groups ("__PT__") are not listed, but their names still widen
// the column.

#include <functional>
#include <string>
#include <vector>

struct TextureGroupPanelText {
    float x;
    float y;
    std::string text;
};

// The panel's texts, placed with the given text width and line height.
std::vector<TextureGroupPanelText> TextureGroupPanel_Lay(const std::function<int(const char*)>& textWidth,
                                                         int lineHeight);
// Draws the panel in the debug font, white outlined in black; inside the overlay's draw bracket.
void TextureGroupPanel_Draw();
