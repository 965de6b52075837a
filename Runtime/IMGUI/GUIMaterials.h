#pragma once
// The GUI's texture materials, made once from the built-in shaders
// "Internal-GUITextureBlit.shader" (no blending) and
// "Internal-GUITextureClip.shader" (alpha blending) and fitted with the clip
// texture; the same material on every call, null when the shader is missing
// or there is no graphics device. Main thread only.

namespace Kelto
{
class Material;
}

Kelto::Material* GetGUIBlitMaterial();
Kelto::Material* GetGUIBlendMaterial();
