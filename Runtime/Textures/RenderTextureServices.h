#pragma once
// Connects render textures and the temporary pool to the areas that reach
// them through service tables: the shader runtime (grab passes: the active
// render texture, temporary textures, grabs, texel-size sign) and the
// graphics device (releasing every render texture after a context loss).
//
// Main thread, at start-up (or a test's set-up).
void InstallRenderTextureServices();
