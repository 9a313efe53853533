/*
 * Draws the audio debug panels onto a canvas that records its calls, then checks the recorded
 * texts, positions, widths and colours. The canvas keeps texts and rectangles in one list in call
 * order, and the tests filter that list by kind. The audio states come from the shared fixture,
 * which also sets the player's debug group back to 0 afterwards.
 */
#include "audio/AudioDebugDraw.h"

#include <gtest/gtest.h>

#include "AudioPanelStates.h"

namespace {

// Records what a panel draws: a line height of 10 and 6 pixels a character.
class RecordingCanvas final : public AudioDebugCanvas {
public:
    // One recorded call: a text has width 0, and a rectangle has an empty content.
    struct Item {
        bool text;
        float x, y, width;
        uint32_t colour;
        std::string content;
    };

    int LineHeight() override { return 10; }
    // A fixed width per character lets the expected x positions be worked out by hand.
    int TextWidth(const char* text) override { return int(6 * std::strlen(text)); }
    void Text(float x, float y, uint32_t, uint32_t colour, const char* text) override
    {
        items.push_back({true, x, y, 0.0f, colour, text});
    }
    void FillRect(float x, float y, float width, float, uint32_t colour) override
    {
        items.push_back({false, x, y, width, colour, ""});
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Item& item : items)
            if (item.text) out.push_back(item.content);
        return out;
    }
    std::vector<Item> Rects() const
    {
        std::vector<Item> out;
        for (const Item& item : items)
            if (!item.text) out.push_back(item);
        return out;
    }

    std::vector<Item> items;
};

using AudioDebugPanels = AudioPanelStatesTest;

TEST_F(AudioDebugPanels, WithoutSoundingSourcesOnlyTheTitlesAppear)
{
    RecordingCanvas canvas;
    Audio_DebugDraw(canvas);
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"Audio Debug!", "Active Sources"}));
    EXPECT_TRUE(canvas.Rects().empty());
}

TEST_F(AudioDebugPanels, ASourceWithThreeQueuedBuffersDrawsThreeBarsAndMarksTheCurrentOne)
{
    ASSERT_GE(PlayThreeQueuedBuffers(), 400000);
    RecordingCanvas canvas;
    Audio_DebugDraw(canvas);
    const auto texts = canvas.Texts();
    // Two titles come first, so the source's row starts at index 2 and its seven texts end at
    // index 8.
    ASSERT_EQ(texts.size(), 2u + 7u + 3u);
    // This adds up to 256, so the three bars are expected at x 256, 361 and 466.
    const float barsAt = 10 + 4 * 18 + 30 + 3 * 48;
    const auto rects = canvas.Rects();
    ASSERT_EQ(rects.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The marker is recorded right after the bar it lies on, so rectangle 2 is the marker and
        // the third bar is rectangle 3.
        const auto& bar = rects[i < 2 ? i : 3];
        EXPECT_EQ(bar.x, barsAt + 105 * i);
        EXPECT_EQ(bar.width, 100.0f);
        EXPECT_EQ(bar.colour, 0xFFFFFFFFu) << "a playing source's row";
    }
    // The second buffer is at frame 120 of 480, a quarter of the 100 pixel bar: 256 + 105 + 25 =
    // 386.
    EXPECT_EQ(rects[2].x, barsAt + 105 + 25) << "the marker on the second bar";
    EXPECT_EQ(rects[2].width, 1.0f);
    EXPECT_EQ(texts[2], "1") << "the source id first";
    EXPECT_EQ(texts[4], "1") << "one buffer processed";
    EXPECT_EQ(texts[5], "3") << "three queued";
    // Hexadecimal 78 is 120: 600 frames pumped less the 480 of the first buffer.
    EXPECT_EQ(texts[8], "00000078") << "the sample offset";
}

TEST_F(AudioDebugPanels, TheSyncGroupStatusShowsTheDebugGroup)
{
    RecordingCanvas none;
    Audio_OggPlayer().SetDebugGroup(-1);
    Audio_DebugOggStatus(none);
    EXPECT_TRUE(none.items.empty());

    RecordingCanvas missing;
    // No sync group exists yet, so number 3 finds none and just the count line is drawn.
    Audio_OggPlayer().SetDebugGroup(3);
    Audio_DebugOggStatus(missing);
    EXPECT_EQ(missing.Texts(), (std::vector<std::string>{"Audio Sync Count 0"}));

    const int32_t group = PlaySyncGroupOfTwo();
    RecordingCanvas status;
    Audio_OggPlayer().SetDebugGroup(group);
    Audio_DebugOggStatus(status);
    const auto texts = status.Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Audio Sync Count 1 Debug 0, 2 channels, 0 fails");
    EXPECT_EQ(texts[1], "2 buffers queued");
    EXPECT_EQ(texts[2], "Channel 0 : snd_music : 22050 bytes 1 channels 22050 hz synclen 22050 (16384)");
    // Searches the items and not Texts(), because the line's colour is needed and Texts() drops
    // it.
    const auto line = std::find_if(status.items.begin(), status.items.end(), [](const RecordingCanvas::Item& item) {
        return item.content == "Channel 1 : snd_music : 22050 bytes 1 channels 22050 hz synclen 22050 (16384)";
    });
    ASSERT_NE(line, status.items.end());
    EXPECT_EQ(line->colour, 0xFF00FF00u) << "a playing member with gain";
    EXPECT_EQ(status.Rects().size(), 3u) << "two bars and the marker";
}

} // namespace
