#pragma once
// The render of one camera (Camera::Render and its steps, Camera_Render.cpp)
// and what the render loops share of it: the request flags, the camera's
// clear and skybox, and the camera's clip planes for shaders.
//
// Main thread only.

class Camera;
class GfxDevice;

// Bits of a render request.
enum RenderFlags : int
{
    kRenderFlagStandalone = 1,        // render even when the camera is disabled
    kRenderFlagSetTargets = 2,        // set the render targets and viewport
    kRenderFlagPrepareFilters = 4,    // prepare image filters (Camera::Render adds it)
    kRenderFlagDontRestore = 8,       // stand-alone: do not save and restore the device state
    kRenderFlagSecondFilterTarget = 0x10,
    kRenderFlagReplacement = 0x20,    // no "OnPreRender"/"OnPostRender", no GUI layer
    kRenderFlagKeepIntermediates = 0x40,
};

// Clears the camera's viewport by its clear flags (the background colour
// linearised in a linear colour space; depth 1, stencil 0).
void ClearCamera(Camera& camera);
// The skybox of a camera that clears with it (the render settings' material).
void RenderCameraSkybox(Camera& camera);
// The six planes of projection x view into "kelto_CameraWorldClipPlanes0..5".
void SetCameraWorldClipPlanes(GfxDevice& device);
