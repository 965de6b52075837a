#pragma once
// Grab passes: copying the current camera's screen area into a texture and
// publishing it as a global texture property ("_GrabTexture", or the pass's
// own name). The shared texture is taken anew for every shared grab; a named
// texture is grabbed once per camera render and reused by later passes naming
// it, until ReleaseGrabTextures.
//
// Main thread only.

#include "Runtime/Shaders/ShadersFwd.h"

namespace Shadewright
{
// Registers the "_GrabTexture" name (shader runtime start-up).
void InitializeGrabPasses();
// The name ID of "_GrabTexture".
int GetSharedGrabTextureName();
// Grabs for a pass of kind 2. Without a current camera, or when the pool has
// no texture, nothing is bound (a named grab is then tried again next time).
void GrabPass(const Pass& pass);
// Gives the shared and every named grab texture back to the pool (after a
// camera rendered).
void ReleaseGrabTextures();
// Forgets them without giving anything back (the pool was emptied).
void ForgetGrabTextures();
// The named grab textures held now.
int GetNamedGrabTextureCount();
} // namespace Shadewright
