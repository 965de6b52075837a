#pragma once
// What the render loops of this directory share.

#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/GraphicsDevice/GfxPreparedDraw.h"
#include "Runtime/GraphicsDevice/RenderSurface.h"

#include "Runtime/Rendering/RenderLoops/RenderLoop.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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

// Sorts a loop's pass entries by less, a strict total order (its last key
// is the object index), so the sorted order is unique: when the entries are
// made as in the last frame and the last frame's order still holds for the
// objects' keys now, that order is the sort's, checked with one comparison
// per entry instead of a sort. last null: a plain sort.
template <class Less>
void SortEntriesReusingOrder(std::vector<uint64_t>& entries, RenderLoop::EntryOrder* last, const Less& less)
{
    if (last && entries.size() > 1 && entries == last->made &&
        std::is_sorted(last->sorted.begin(), last->sorted.end(), less))
    {
        entries = last->sorted;
        return;
    }
    if (last)
        last->made = entries;
    std::sort(entries.begin(), entries.end(), less);
    if (last)
        last->sorted = entries;
}

// The loop's entry order of the opaque or transparent list (null when the
// loop does not reuse orders).
inline RenderLoop::EntryOrder* GetEntryOrder(RenderLoop& loop, bool opaque)
{
    return loop.reuseEntryOrder ? &loop.entryOrders[opaque ? 1 : 0] : nullptr;
}

class BaseRenderer;
class BatchCollector;
class GfxDevice;
struct ChannelBindings;

// The prepared-draw side of the forward and vertex-lit loops. Under a pass
// that is fixed-function (no program: its fog, lighting, material colours,
// combiners, raster and stencil states stay as the pass left them, the block
// repeats its blend and depth) and reads no lightmap, an object whose draw is
// plain - a renderer drawing nothing but a mesh's sub-mesh, without custom
// properties, not statically batched, one the batch renderer would not batch
// dynamically, the sub-mesh starting at vertex 0 - becomes a record; a run of
// two or more records goes to the device in one DrawPrepared (a lone record
// is drawn as the per-object path draws). Every other draw keeps the
// per-object path through the batch collector.
//
// Records go out exactly where the collector's draws would, so they draw with
// the same values: draws the collector collects (mesh renderers) at the
// loop's flushes, draws it makes at once (intermediate renderers) before the
// next object's values differ.
class PreparedPassRun
{
public:
    // records: the loop's storage, kept across frames. enabled false: every
    // draw takes the per-object path.
    PreparedPassRun(GfxDevice& device, std::vector<GfxPreparedDraw>& records, bool enabled);
    ~PreparedPassRun() { Flush(); }
    PreparedPassRun(const PreparedPassRun&) = delete;
    PreparedPassRun& operator=(const PreparedPassRun&) = delete;

    // After the loop applied subShader's pass of shader for material, which
    // gave channels; lightmapped: the run's objects read a lightmap.
    void BeginPass(Kelto::Material& material, const Shader* shader, int subShader, int pass,
                   const ChannelBindings* channels, bool lightmapped);
    // The device's state may have moved (renderables ran): no records until
    // the next BeginPass.
    void EndPass() { m_Block = nullptr; }
    // Before the loop sets the next object's LOD fade and inverse scale.
    void BeforeObjectValues(float lodFade, float inverseScale);
    // The object's draw under the current pass: a record, or batch.Add
    // (whichever side held draws before the other is flushed first).
    void Draw(BatchCollector& batch, BaseRenderer& renderer, int subsetIndex, const ChannelBindings& channels,
              const Matrix4x4f& world, int transformType, bool staticBatched, float lodFade, float inverseScale);
    // Sends the pending records.
    void Flush();
    // Both sides, where the loop flushed its collector.
    void FlushAll(BatchCollector& batch);

    // Records sent in prepared lists by this run so far (for tests and statistics).
    size_t GetPreparedDrawCount() const { return m_Sent; }

private:
    GfxDevice& m_Device;
    std::vector<GfxPreparedDraw>& m_Records;
    const GfxDrawStateBlock* m_Block = nullptr; // null: the current pass takes no records
    // The last pass made into a block, and its block.
    const GfxDrawStateBlock* m_LastBlock = nullptr;
    const void* m_LastPass = nullptr;
    const ChannelBindings* m_LastChannels = nullptr;
    float m_LastAlphaRef = 0;
    bool m_Enabled;
    bool m_AtOnce = false; // the pending records are draws the collector makes at once
    int m_TransformType = 0;
    float m_LodFade = 0;
    float m_InverseScale = 0;
    size_t m_Sent = 0;
};
