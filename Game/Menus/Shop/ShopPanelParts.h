#pragma once
// What the shop's item panels do alike: their pictures loaded by path, and
// hiding a panel by switching off the GUI elements of its direct children.
// Main thread only.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Texture;
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

namespace ShopPanelParts
{
// The Texture2D resource at path; null when there is none.
Ref<KeltoEngine::Texture> LoadPicture(const Ref<System::String>& path);
// The GUIText and the GUITexture of every direct child of panel, where
// present, enabled or disabled.
void SetChildElementsEnabled(const Ref<KeltoEngine::Transform>& panel, bool enabled);
} // namespace ShopPanelParts
} // namespace Game
