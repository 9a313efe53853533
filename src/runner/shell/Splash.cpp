/*
 * Picks a start-up image, turns its PNG bytes into one texture and draws that texture, scaled to
 * fit the back buffer, for a few frames. Splash_Show drives it: LoadSplash chooses the source and
 * fills s_texture, Splash_Draw runs once per frame, and a last call with a negative frame frees
 * the texture. A failure while loading makes Splash_Show return 0 before any frame begins, so
 * start-up goes on without an image.
 */
#include "runner/shell/Splash.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/Console.h"
#include "gfx/DrawPass.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "runner/data/GameData.h"
#include "runner/shell/GameWindow.h"
#include "runner/data/GeneralInfo.h"
#include "sprite/BuiltinImages.h"
#include "sprite/EmbeddedResource.h"
#include "sprite/Image.h"
#include "sprite/ReadPNG.h"

namespace {

constexpr const char* kSplashFile = "splash.png";
// Position (clip space), colour and texture coordinates: the stride-24 built-in format.
constexpr uint32_t kVertexStride = 24;

// Null whenever no splash is loaded; LoadSplash sets it and Splash_Draw with a negative frame
// frees and clears it.
Texture* s_texture = nullptr;

// The splash is optional: a file that cannot be shown is skipped with this message, and the game
// starts all the same.
bool NotShown(const std::string& path, const char* reason)
{
    g_ErrorConsole->Output("%s is not shown: %s\n", path.c_str(), reason);
    return false;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    struct stat info;
    // Tested before the open, because a directory or a pipe of this name must not reach the read
    // below.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return NotShown(path, "it is not a regular file");
    if (uint64_t(info.st_size) > kOutsideImageMaxFileBytes) return NotShown(path, "the file is too large");
    std::ifstream file(path, std::ios::binary);
    if (!file) return NotShown(path, "it cannot be read");
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (bytes->empty()) return NotShown(path, "it is empty");
    // Its size is checked before the decoder asks for memory of the size the header claims.
    int width = 0, height = 0;
    if (!ReadPNG_GetSize(bytes->data(), uint32_t(bytes->size()), &width, &height))
        return NotShown(path, "it is not a PNG image");
    if (!Image_OutsideSizeAllowed(width, height)) return NotShown(path, "its header claims more pixels than allowed");
    return true;
}

std::string SplashPath()
{
    // The name is appended without a separator, so the directory string has to end in a slash
    // itself.
    return GameData_Directory() + kSplashFile;
}

// The PNG bytes of the chosen image; the built-in table is set up on first need.
bool SplashBytes(SplashSource source, std::vector<uint8_t>* bytes)
{
    if (source == SplashSource::File) return ReadFile(SplashPath(), bytes);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // The first lookup fails while the table is not set up; it is then registered and asked once
    // more.
    if (!EmbeddedResource_GetEntry(kBuiltinStartupImage, &data, &size)) {
        EmbeddedResource_Init(BuiltinImages_Table());
        if (!EmbeddedResource_GetEntry(kBuiltinStartupImage, &data, &size)) return false;
    }
    bytes->assign(data, data + size);
    return true;
}

bool LoadSplash()
{
    const SplashSource source = Splash_Choose(g_GeneralInfo.flags, GameData_Directory());
    std::vector<uint8_t> bytes;
    if (source == SplashSource::None || !SplashBytes(source, &bytes)) return false;
    int width = 0, height = 0;
    const uint8_t* pixels = ReadPNG_Decode(bytes.data(), uint32_t(bytes.size()), &width, &height, false);
    if (pixels != nullptr) s_texture = GR_Texture_CreateFromRGBA(pixels, width, height, nullptr);
    // Runs on the failure path too, and only after the texture is made; from here on pixels is
    // compared with null but not read.
    ReadPNG_FreeContext();
    if (pixels == nullptr && source == SplashSource::File) NotShown(SplashPath(), "it could not be decoded");
    return s_texture != nullptr;
}

} // namespace

SplashSource Splash_Choose(uint32_t generalFlags, const std::string& gameDirectory)
{
    // The flag wins even when a splash.png exists. Otherwise only the file's presence counts here;
    // ReadFile judges its contents later.
    if ((generalFlags & GENERAL_FLAG_SPLASH) != 0) return SplashSource::Builtin;
    struct stat info;
    const std::string path = gameDirectory + kSplashFile;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? SplashSource::File : SplashSource::None;
}

SplashRect Splash_FitRect(int windowWidth, int windowHeight, int imageWidth, int imageHeight)
{
    // An all-zero rectangle stands for nothing to draw, and the divisions below never see a zero.
    if (windowWidth <= 0 || windowHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) return {};
    const float window = float(windowWidth) / float(windowHeight);
    const float image = float(imageWidth) / float(imageHeight);
    SplashRect rect;
    // A window wider than the image gets bars left and right: 640x480 in 1920x1080 becomes 1440
    // wide, from 240 to 1680. Equal shapes take the other branch, with an offset of about zero.
    if (window > image) {
        const float width = float(windowHeight) * image;
        rect.left = (float(windowWidth) - width) * 0.5f;
        rect.right = rect.left + width;
        rect.bottom = float(windowHeight);
    } else {
        const float height = float(windowWidth) / image;
        rect.top = (float(windowHeight) - height) * 0.5f;
        rect.bottom = rect.top + height;
        rect.right = float(windowWidth);
    }
    return rect;
}

void Splash_Draw(int frame)
{
    if (frame < 0) {
        GR_Texture_Free(s_texture);
        s_texture = nullptr;
        return;
    }
    if (s_texture == nullptr) return;
    const int width = g_GraphicsDevice.backBufferWidth;
    const int height = g_GraphicsDevice.backBufferHeight;
    const SplashRect rect = Splash_FitRect(width, height, int(s_texture->width), int(s_texture->height));
    // Also catches a back buffer without width or height, before the divisions by them.
    if (rect.right <= rect.left) return;
    // Drawn in clip space, so the matrices stand aside for it.
    const ClipSpaceMatrices clipSpace;
    GR_SetViewport(0, 0, width, height);
    // Pixels become the range -1 to 1, with y turned upwards: in a 1920-wide window, 240 becomes
    // -0.75 and 1680 becomes 0.75.
    const float left = rect.left / float(width) * 2.0f - 1.0f;
    const float right = rect.right / float(width) * 2.0f - 1.0f;
    const float top = 1.0f - rect.top / float(height) * 2.0f;
    const float bottom = 1.0f - rect.bottom / float(height) * 2.0f;
    if (auto* vertices = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleStrip, s_texture, kVertexStride, 4))) {
        WriteVertex24(vertices, left, bottom, 0, 1);
        WriteVertex24(vertices + kVertexStride, left, top, 0, 0);
        WriteVertex24(vertices + 2 * kVertexStride, right, bottom, 1, 1);
        WriteVertex24(vertices + 3 * kVertexStride, right, top, 1, 0);
    }
    // Flushed while clipSpace is still in scope, so that the quad is drawn under its matrices.
    GR_VB_Flush();
}

int Splash_Show()
{
    if (!LoadSplash()) return 0;
    const bool interpolation = GR_GetTextureInterpolation();
    GR_SetTextureInterpolation(true);
    int shown = 0;
    for (int frame = 0; frame < kSplashFrames; ++frame) {
        // Leaves by break, not return, so the interpolation setting is still restored and the
        // texture freed.
        if (!GR_BeginFrame()) break;
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, kClearTarget);
        Splash_Draw(frame);
        GR_EndFrame(true);
        ProcessMessages();
        GR_VB_Flush();
        ++shown;
    }
    GR_SetTextureInterpolation(interpolation);
    Splash_Draw(-1);
    return shown;
}
