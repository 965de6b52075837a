#pragma once
// The rendering core's one-draw helpers shared by the render loops, the
// renderers and the batchers: mesh drawing with the pass that is applied,
// clearing the current viewport, and the quality level's pass options.

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>

class GfxDevice;
class Mesh;
struct ChannelBindings;
struct Quaternionf;
namespace Kelto
{
class Material;
}

// The device's world matrix and its normalisation and backface mode for the
// transform type (TransformType bits).
void SetObjectMatrix(const Matrix4x4f& matrix, int transformType);

// Draws one sub-mesh of mesh from its shared device buffer for the channels
// the pass wants. An index beyond the last sub-mesh draws the last one (a
// negative one the first); nothing without sub-meshes or a device buffer.
void DrawMeshSubset(Mesh& mesh, const ChannelBindings& channels, int subsetIndex);
// The same (the mesh's buffer is prepared for the channels first).
void DrawMeshRaw(const ChannelBindings& channels, Mesh& mesh, int subsetIndex);
// Draws at matrix with the current camera's view (the device's view when no
// camera renders), restoring the device's view and world matrices after.
// subsetIndex -1 draws every sub-mesh in order.
void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex,
                 int transformType);
void DrawMeshNowTRS(const ChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                    const Quaternionf& rotation, int subsetIndex);

// The active render texture's size, else the window's (the back buffer).
void GetCurrentTargetSize(int& width, int& height);

// Clears the device viewport: the device clear when the viewport covers the
// whole target (or the device forces native clears), else ClearWithShader.
void ClearCurrentViewport(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil);
// Draws a viewport quad in color with pass (flags & 7) of the built-in clear
// shader; nothing without the shader or unless its subshader has 8 passes.
void ClearWithShader(uint32_t clearFlags, const ColorRGBA& color);

// The quality level's satisfied pass options (bit 0: soft vegetation); 0
// without a source.
int GetQualityPassOptions();
void SetQualityPassOptionsSource(int (*source)());
// Whether the pass of the material's active subshader requires no option
// outside GetQualityPassOptions.
bool IsPassAllowedByQuality(int passIndex, Kelto::Material& material);
// The same test on a pass's light mode word.
inline bool ArePassOptionsSatisfied(uint32_t lightModeWord, int options)
{
    return (lightModeWord & ~uint32_t(options) & 0xFFFFu) == 0;
}

// Saves the device's world, view and projection matrices and loads the
// unit-square orthographic projection (x and y 0..1, near -1, far 100) with
// identity view and world; the destructor puts the saved matrices back.
class ScopedFullScreenOrtho
{
public:
    explicit ScopedFullScreenOrtho(GfxDevice& device);
    ~ScopedFullScreenOrtho();
    ScopedFullScreenOrtho(const ScopedFullScreenOrtho&) = delete;
    ScopedFullScreenOrtho& operator=(const ScopedFullScreenOrtho&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The hidden material of a built-in shader found through the script mapper,
// made on first use (hide flags 13) and remembered by instance ID in cache;
// null while the shader cannot be found.
Kelto::Material* GetBuiltinShaderMaterial(int32_t& cache, const char* shaderName);

// One vertex of the position, colour and first texture-coordinate channels
// as the dynamic vertex buffer lays them out (24 bytes).
struct PositionColorUVVertex
{
    Vector3f position;
    Color32 color;
    float u, v;
};
