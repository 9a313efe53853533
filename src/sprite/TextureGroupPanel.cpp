/*
 * Lays the texture groups out as positioned texts and prints them with the debug font. Layout is
 * apart from drawing and takes the text measure as a parameter, so positions can be worked out
 * without the font. Group data and load requests are read afresh on each call.
 */
#include "sprite/TextureGroupPanel.h"

#include <algorithm>

#include "gfx/DebugDraw.h"
#include "sprite/TextureGroup.h"
#include "sprite/TextureLoadManager.h"

namespace {

constexpr float kLeft = 10.0f;
constexpr float kTop = 100.0f;
constexpr int kNarrowestColumn = 200;
constexpr int kColumnGap = 20;
constexpr uint32_t kOutline = 0xFF000000u;
constexpr uint32_t kText = 0xFFFFFFFFu;

const char* StatusText(int32_t index, const TextureGroupInfo& group)
{
    if (group.fetched != 0) return "Fetched";
    // A pending request shows the load as it goes; without one the group is simply in or out.
    const bool pending = TextureLoadManager_Get().FindGroupRequest(index, false) >= 0;
    // Loaded under a pending request means the textures are there but not all their device objects
    // yet.
    if (pending) return group.loaded != 0 ? "Loaded" : "Loading";
    return group.loaded != 0 ? "Loaded" : "Unloaded";
}

} // namespace

std::vector<TextureGroupPanelText> TextureGroupPanel_Lay(const std::function<int(const char*)>& textWidth,
                                                         int lineHeight)
{
    const int32_t count = TextureGroup_Count();
    int column = kNarrowestColumn;
    // A widest name of 230 makes the column 250 and puts the status at x 260; short names leave it
    // at 200 and 210.
    for (int32_t i = 0; i < count; ++i) column = std::max(column, textWidth(TextureGroup_Get(i)->name) + kColumnGap);
    const float statusX = float(column) + kLeft;
    const float line = float(lineHeight);

    std::vector<TextureGroupPanelText> texts;
    texts.push_back({kLeft, kTop, "Texture Group Info"});
    // One blank line follows the title: at a line height of 16 the headings sit at 132 and the
    // first group at 148.
    float y = kTop + 2.0f * line;
    texts.push_back({kLeft, y, "Name:"});
    texts.push_back({statusX, y, "Status:"});
    for (int32_t i = 0; i < count; ++i) {
        const TextureGroupInfo& group = *TextureGroup_Get(i);
        if (TextureGroup_IsInternalName(group.name)) continue;
        // Advanced after the skip, so an unlisted group leaves no gap.
        y += line;
        texts.push_back({kLeft, y, group.name});
        texts.push_back({statusX, y, StatusText(i, group)});
    }
    return texts;
}

void TextureGroupPanel_Draw()
{
    const auto width = [](const char* text) { return DebugFont_TextWidth(text); };
    // The text goes through "%s", so a percent sign in a group name is printed as it is.
    for (const TextureGroupPanelText& text : TextureGroupPanel_Lay(width, DebugFont_LineHeight()))
        DebugFont_PrintfOutlined(text.x, text.y, kOutline, kText, "%s", text.text.c_str());
}
