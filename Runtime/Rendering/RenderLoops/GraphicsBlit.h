#pragma once
// Blit: draws a full-target quad with a material (one pass or all of them)
// from a source texture into a render texture or the active target. The
// quad's texture coordinates follow the source: flipped for a texture stored
// upside down (negative texel height), reduced to the image part of a padded
// one (mode 6). Begins and ends a device frame when none is open.
//
// Thread: main thread only.

namespace Kelto
{
class Material;
}
class RenderTexture;
class Texture;

// pass -1: every pass of the active subshader; another value outside the
// material's passes logs "Invalid pass number for Graphics.Blit" and draws
// nothing. setTarget (or a multisampled active target) makes destination the
// render target first.
void Blit(Texture* source, RenderTexture* destination, Kelto::Material& material, int pass, bool setTarget);
// Blit with the built-in copy material ("Hidden/BlitCopy"), every pass, target
// set. Nothing when the copy shader cannot be found.
void BlitCopy(Texture* source, RenderTexture* destination);
