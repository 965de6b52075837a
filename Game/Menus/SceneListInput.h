#pragma once
// What the two scene list screens share: the touch that opens a hidden
// list, the quit keys of platform 11 and the skin font of their GUI pass.
// Main thread only.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Font;
class GUITexture;
class Texture;
} // namespace KeltoEngine

namespace Game::SceneList
{
using namespace Aotrun;

// The number of this frame's touches that began on the element's screen
// rectangle, whether or not the element is enabled or drawn. With announce,
// each such touch logs the opening and resets the input axes as it is met.
int32_t TouchesBeganOn(Ref<KeltoEngine::GUITexture> element, bool announce);
// Escape or Menu held on platform 11 (the only one with those keys).
bool QuitKeyHeld();
// The skin font, then the loading image over the screen when shown.
void BeginPass(Ref<KeltoEngine::Font> font, bool loadingShown, Ref<KeltoEngine::Texture> loadingImage);
} // namespace Game::SceneList
