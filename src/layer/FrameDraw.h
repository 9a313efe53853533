#pragma once
// The frame's draw pass: the room drawn through each enabled view (or the whole room when views
// are off) into the application surface, layer by layer, the surface drawn onto the back buffer,
// then the GUI events on top. Also the helpers the pass is made of: one draw event run over every
// instance layer by layer, the views' cameras, the GUI transform and the application surface.
//
// Invariants:
// - A frame leaves the surface stack as it found it: a script's unbalanced surface_set_target is
//   popped by the pass (which then raises its error), so the next frame draws to the screen.
// - view_current is 0 outside the views' loop.
// Main thread only, inside the frame.

#include <cstdint>

#include "core/Hook.h"

class CLayer;
class CRoom;
struct CLayerElement;

// What the pass calls in subsystems it cannot see or that arrive later; every empty Optional hook
// does nothing (no shader, no particles, no sequences).
struct DrawPassServices {
    // The window's colour (0xBBGGRR) for the clears that use it.
    Optional<uint32_t()> windowColour;
    // Where the application surface is shown in the window (left, top, width, height).
    Optional<void(float rect[4])> applicationSurfaceDisplayRect;
    // The cursor: the sprite cursor_sprite names (-1 none) and the mouse in window pixels.
    Optional<int32_t()> cursorSprite;
    Optional<void(float* x, float* y)> mouseWindowPosition;
    // The effect host of a layer: its "layer_begin" / "layer_end" member with the layer id.
    Required<void(CLayer* layer, const char* member)> layerEffectCall;
    // shader_set with a layer's shader, and shader_reset after the layer.
    Optional<void(int32_t shader)> shaderSet;
    Optional<void()> shaderReset;
    // Elements of later subsystems: a particle system drawn automatically, a sequence element (the
    // element itself, as the pass walks its layer: a search for it by id would make a layer of n
    // sequences cost n^2).
    Optional<void(int32_t particleSystem)> drawParticleSystem;
    Optional<void(CLayerElement* element)> drawSequenceElement;
    // Rooms without layers draw particle systems by depth among their instances: the greatest
    // depth of the systems drawn automatically, the greatest below a depth (both -1e9 for none),
    // and the systems at a depth.
    Optional<float()> particleMaxDepth;
    Optional<float(float depth)> particleNextDepthBelow;
    Optional<void(float depth)> drawParticlesAtDepth;

    TWL_HOOK_FIELDS(windowColour, applicationSurfaceDisplayRect, cursorSprite, mouseWindowPosition, layerEffectCall,
                    shaderSet, shaderReset, drawParticleSystem, drawSequenceElement, particleMaxDepth,
                    particleNextDepthBelow, drawParticlesAtDepth)
};
DrawPassServices& DrawPass_Services();

// The pass: fills the frame's drawFrame.
void DrawFrame();
// One draw event (type 8, subtype) on every drawing instance, layer by layer, culled by rect
// (left, top, width, height).
void DrawInstancesEvent(const float rect[4], int32_t subtype);
// The room's layers inside the current view.
void DrawLayers(CRoom* room, const float rect[4]);

// The application surface: on or off (application_surface_enable; switching it off remembers its
// size for when it comes back), its id (-1 when none), drawn automatically after Post-Draw.
void AppSurface_Enable(bool on);
// surface_resize of the application surface: the next frame makes it that size.
void AppSurface_RequestResize(int32_t width, int32_t height);
bool AppSurface_Enabled();
int32_t AppSurface_Id();
void AppSurface_SetDrawAutomatically(bool on);
// Draws the surface stretched into the rectangle, with bars when the aspect is kept.
void DrawApplicationSurface(int32_t surface, float x, float y, float w, float h, bool keepAspect, bool resetState);

// The view being drawn (view_current).
int32_t DrawPass_ViewCurrent();
// Sets the view and projection for a view rectangle through a camera (nothing without one),
// reusing one of 16 cached snapshots of 2D cameras.
void SetViewFromCamera(float x, float y, float w, float h, float angle, int32_t cameraId);
void SetViewFromDefaultCamera(float x, float y, float w, float h, float angle);
// Per frame: every visible view's camera updated.
void UpdateViewCameras();
// Room start and after a load: the render size from the enabled views' ports, or the room.
void UpdateWindowSizeFromViews();
// The GUI transform: view matrix (16 floats) and its inverse, window pixels to GUI coordinates.
void CalcGUITransform(float view[16], float inverse[16], float* scaleX, float* scaleY, float* offsetX, float* offsetY);
void ApplyGUITransform();
// Full back-buffer viewport, the GUI projection and transform (the surface stack returning to the
// screen while the GUI is drawn).
void SetGUIProjection();
// The surface stack's camera hooks: the active camera's view (x, y, width, height, angle) and
// device matrices, false without one (or outside the camera mode); and putting such a view back.
bool DrawPass_CurrentCameraView(float view[5], float viewMatrix[16], float projection[16]);
void DrawPass_RestoreCameraView(const float view[5], const float viewMatrix[16], const float projection[16]);
// Whether the active camera projects in perspective.
bool DrawPass_PerspectiveCamera();
// An offset of the maximised GUI that was not given.
constexpr float kGuiOffsetUnset = 2147483648.0f;
// The GUI's size (display_set_gui_size; -1 follows the application surface): maximise off, its
// scales 1 and offsets unset; the transform applied at once when the device is up.
void DrawPass_SetGuiSize(int32_t width, int32_t height);
// display_set_gui_maximise: the GUI follows the window's top-left pixel at these scales, moved by
// the offsets unless they are kGuiOffsetUnset; the size goes back to -1.
void DrawPass_SetGuiMaximise(float scaleX, float scaleY, float offsetX, float offsetY);
// Window pixels to GUI units (16 floats, row vectors: gx = x m0 + y m4 + m12), as the last GUI
// transform computed it; the identity before any.
const float* DrawPass_GuiInverse();
// The GUI's width and height: the set size, or the application surface's as last created.
void DrawPass_GuiSize(int32_t* width, int32_t* height);
bool DrawPass_InGui();

// The run's pass state back to its start: surface freed, caches emptied, GUI size unset.
void DrawPass_Reset();
