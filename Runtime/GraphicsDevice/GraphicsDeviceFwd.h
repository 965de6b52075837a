#pragma once
// Types the graphics device only points at. Those of this area are defined in
// its own headers; the others belong to the areas named beside them, and the
// device interface passes them through by pointer or reference only.

struct ColorRGBA;
struct ImageReference;
class Matrix4x4f;
struct RectInt;
struct Vector4f;

// This area.
class GfxDevice;
class GfxThreadableDevice;
class GfxDeviceStats;
struct GraphicsCaps;
struct GfxBlendDesc;
struct GfxDepthDesc;
struct GfxStencilDesc;
struct GfxRasterDesc;
struct GfxBlendState;
struct GfxDepthState;
struct GfxStencilState;
struct GfxRasterState;
struct GfxFogParams;
struct VertexLightRecord;
struct RenderSurfaceBase;
struct TextureCombiners;
struct PropertyBlockEntry;
struct PropertyBlockView;
class GpuProgram;

// GPU programs, parameter lists and vertex buffers (device creation and
// programs, vertex buffer interface).
class GpuProgramParameters;
struct ChannelBindings;
class GpuProgramCreateOutput;
class VBO;
class DynamicVBO;
class GPUSkinningInfo;
struct BoneInfluence;

struct SkinMeshInfo;
struct VertexBufferData;
struct IndexBufferData;

// Shaders and materials: property sheets, texture environments, passes.
namespace Shadewright
{
class PropertySheet;
class TexEnv;
class SubProgram;
struct TextureStage;
struct FloatValue;
struct VectorValue;
} // namespace Shadewright
// The per-draw texture record a texture environment prepares for one unit
// (defined here, filled by the materials).
struct TextureBindingRecord;

// The app shell's description of where a frame is presented.
struct PresentTargetDescription;
