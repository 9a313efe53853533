#pragma once
// TextureTestSupport: images made in tests, packed onto texture pages by the packer's own
// writer and read back through the texture chunks' readers, and the page state put back after
// each test.

#include "TextureWriter.h"
#include "core/Console.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// An image whose pixel (x, y) is colour(x, y) as 0xAABBGGRR.
PackImage TextureTest_Image(const std::string& name, const std::string& group, int32_t width, int32_t height,
                            const std::function<uint32_t(int32_t, int32_t)>& colour);
// A group with the given page format.
PackTextureGroup TextureTest_Group(const std::string& name, const std::string& format, bool external = false);
// Lays the textures out and writes the texture chunks into a data image.
std::vector<uint8_t> TextureTest_Pack(PackTextures* textures);
// Runs the readers of TGIN, TPAG, EMBI and TXTR over the image's chunks in file order; false
// with the first reader's reason.
bool TextureTest_Load(std::vector<uint8_t>* image, std::string* error);
// The data file's pages, entries, groups and embedded images and every page gone, as after a run.
void TextureTest_Reset();
// The RGBA pixel (x, y) of a decoded page.
uint32_t TextureTest_Pixel(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y);

// Collects what the debug console is given while it lives.
class TextureDebugCapture {
public:
    TextureDebugCapture() : m_redirect(g_DebugConsole, &m_console) {}
    std::string Text() const { return m_console.GetText(); }

private:
    TErrStreamConsole m_console;
    ConsoleRedirect m_redirect;
};
