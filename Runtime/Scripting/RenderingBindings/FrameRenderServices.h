#pragma once
// Fills the player's rendering entries with the frame render: renderer
// visibility at frame start, UpdateAllRenderers after the late update and
// after presenting, the texture then screen cameras, and the end-of-frame
// clearing of the global intermediate renderers; the scripts'
// "OnRenderObject" after each camera. Called once at start-up.
void InstallFrameRenderServices();
