#pragma once
// What the default drawing of an instance needs of it: the instance (its type is the world's,
// so sprites only pass it on) and its image settings, filled by the caller that owns instances.
// Draw_CurrentInstance names the instance on whose behalf a sprite is being drawn or tested.

#include <cstdint>

class CInstance;

struct SpriteInstanceView {
    CInstance* instance = nullptr;
    float imageIndex = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float xscale = 1.0f;
    float yscale = 1.0f;
    // Degrees.
    float angle = 0.0f;
    // 0xBBGGRR.
    uint32_t colour = 0xFFFFFF;
    float alpha = 1.0f;
};

// Null while no sprite is being drawn or tested for an instance.
extern CInstance* Draw_CurrentInstance;

// Sets Draw_CurrentInstance for its lifetime and puts back the one before (a collision test
// that poses a skeleton may run while another instance is being drawn).
class CurrentInstanceScope {
public:
    explicit CurrentInstanceScope(CInstance* instance) : m_saved(Draw_CurrentInstance)
    {
        Draw_CurrentInstance = instance;
    }
    ~CurrentInstanceScope() { Draw_CurrentInstance = m_saved; }
    CurrentInstanceScope(const CurrentInstanceScope&) = delete;
    CurrentInstanceScope& operator=(const CurrentInstanceScope&) = delete;

private:
    CInstance* m_saved;
};
