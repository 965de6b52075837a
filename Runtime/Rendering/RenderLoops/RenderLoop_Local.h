#pragma once
// What the render loops of this directory share.

#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/GraphicsDevice/RenderSurface.h"

#include <cstdint>

struct CullResults;

// Runs the renderables from next on up to last (inclusive) or below last
// (exclusive), skipping those below first; next remembers what ran.
void RunLoopRenderables(RenderManager::Renderables::const_iterator& next,
                        RenderManager::Renderables::const_iterator end, int first, int last, bool inclusive,
                        const CullResults& results);

class Camera;
class RenderTexture;
class Shader;
namespace Kelto
{
class Material;
}

// The camera's current target texture (null: the back buffer).
RenderTexture* GetCameraTargetTexture(Camera& camera);
// Its depth surface (the back buffer's without a texture).
RenderSurfaceHandle GetCameraTargetDepthSurface(Camera& camera);
// The light pre-pass gives its normals texture a depth-stencil buffer of its
// own when the camera draws to the back buffer of an OpenGL ES device.
bool PrePassNeedsOwnDepth(Camera& camera);
// The depth surface the pre-pass phases draw with: the normals texture's own,
// else the camera target's.
RenderSurfaceHandle GetPrePassDepthSurface(Camera& camera, RenderTexture* normals);
// Makes texture's colour surface active with depth (the camera's, usually).
void SetColorWithDepthActive(RenderTexture* texture, RenderSurfaceHandle depth, uint32_t flags);
// A built-in hidden shader: through the script mapper, else by its built-in
// file name.
Shader* FindHiddenShader(const char* name, const char* builtinFile);
// One kept material per hidden shader (hide flags 13); null without the shader.
Kelto::Material* GetHiddenShaderMaterial(int32_t& keptID, const char* name, const char* builtinFile);
// A screen-sized temporary render texture, point filtered.
RenderTexture* GetScreenTemporary(Camera& camera, int depthFormat, int colorFormat);

class Matrix4x4f;
// Projection 0..1 x 0..1 (near, far), identity view and world; the device's
// view and projection are the caller's to save.
void LoadFullScreenOrtho(float nearPlane, float farPlane);
// pass of material over the whole target, texture coordinates 0..1.
void DrawFullScreenPass(Kelto::Material& material, int pass);
