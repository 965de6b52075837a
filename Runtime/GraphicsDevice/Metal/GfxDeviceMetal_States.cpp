// State objects of the Metal device and the two caches that turn the current
// state into pipeline and depth-stencil states for a draw.

#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/GraphicsDevice/Metal/PipelineKeyMetal.h"

#include <algorithm>
#include <cstring>

namespace
{
// These tables are indexed by the engine's enum values, so their order must follow those enums;
// blend mode 2, for example, becomes 6. A new enum value needs a new entry at the matching place.
const int kMetalBlendFactors[kBlendModeCount] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
// Entries 0 and 8 both give 7, the same value MetalCompare returns for a function out of range.
const int kMetalCompareFunctions[kFuncCount] = {7, 0, 1, 2, 3, 4, 5, 6, 7};
const int kMetalCullModes[kCullModeCount] = {0, 1, 2};
const int kWindingClockwise = 0;
const int kWindingCounterClockwise = 1;

// Operations in range are passed on with their number unchanged, so the engine's values have to
// agree with Metal's; anything else becomes 0.
int MetalBlendOperation(int op)
{
    return op >= kBlendOpAdd && op <= kBlendOpMax ? op : 0;
}

int MetalBlendFactor(int factor)
{
    return factor >= 0 && factor < kBlendModeCount ? kMetalBlendFactors[factor] : 0;
}

int MetalCompare(int function)
{
    return function >= 0 && function < kFuncCount ? kMetalCompareFunctions[function] : 7;
}

// Turns a key into its raw bytes for cache lookup. Padding bytes are included and pointers count
// by address, so a key must be zeroed with memset before it is filled, or equal keys could miss
// each other. The key type must be plain data.
template<class Key>
std::vector<uint8_t> KeyBytes(const Key& key)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&key);
    return std::vector<uint8_t>(bytes, bytes + sizeof(Key));
}

// Zero stands for no attachment: a missing surface, one flagged as never used, or one without a
// texture. GetPipelineStateMetal then leaves blending alone for that slot.
int SurfaceFormat(const RenderSurfaceMetal* surface)
{
    if (!surface || (surface->flags & kSurfaceCreateNeverUsed) || !surface->texture)
        return 0;
    return surface->texture->GetPixelFormat();
}

// Blending is off only for the exact replace state with a full write mask.
bool NeedsBlending(const GfxBlendDesc& d)
{
    // The write mask belongs in this test because the pipeline descriptor receives the mask only
    // when blending is enabled. One/zero factors with a partial mask therefore turn blending on,
    // which gives the same colour but lets the mask take effect.
    return !(d.srcBlend == kBlendOne && d.dstBlend == kBlendZero && d.srcBlendAlpha == kBlendOne &&
             d.dstBlendAlpha == kBlendZero && d.blendOp == kBlendOpAdd && d.blendOpAlpha == kBlendOpAdd &&
             d.renderTargetWriteMask == kColorWriteAll);
}

// Both faces take their read and write masks from the same description; only the compare function
// and the operations differ. The operations are passed on without a table.
Mtl::Strong<Mtl::StencilDescriptor> MakeStencilFace(int compare, int pass, int fail, int depthFail,
                                                    const GfxStencilDesc& d)
{
    auto s = NewMetalObject<Mtl::StencilDescriptor>(kMtlStencilDescriptor);
    s->stencilCompareFunction = MetalCompare(compare);
    s->stencilFailureOperation = fail;
    s->depthFailureOperation = depthFail;
    s->depthStencilPassOperation = pass;
    s->readMask = d.readMask;
    s->writeMask = d.writeMask;
    return s;
}
} // namespace

// Forgets everything believed to be bound on the encoder, so that later calls set it again. It
// leaves the pipeline and depth-stencil caches alone, since those objects do not depend on an
// encoder. Blend, raster, depth and stencil states become null, so callers have to set them again
// before drawing.
void GfxDeviceMetal::InvalidateState()
{
    m_ImmediateVertices.clear();
    m_ImmediateCurrent = ImmediateVertexMetal();
    m_CurrentBlend = nullptr;
    m_CurrentRaster = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        m_CallerProgram[stage] = nullptr;
        // An id of all ones serves as a mark for an unknown binding, so that a real texture id, or
        // a cleared one, differs from it and is bound again. The stream offsets use -1 in the same
        // way.
        for (TextureID& bound : m_BoundTextures[stage])
            bound = TextureID(0xffffffffu);
    }
    // With no current pipeline, the next successful ApplyMetalStates must set one on the encoder,
    // even if it is the one used before.
    m_CurrentPipeline = nullptr;
    m_StencilRef = -1;
    for (GpuProgramMetal*& program : m_CurrentProgram)
        program = nullptr;
    for (int stream = 0; stream < int(kMaxVertexStreams); ++stream)
    {
        m_StreamBuffers[stream] = nullptr;
        m_StreamOffsets[stream] = -1;
    }
    m_FF.ResetUnits();
}

// The flip takes part in both the winding choice and the depth-stencil key, so both have to be
// applied again.
void GfxDeviceMetal::SetFlipProjectionY(bool flip)
{
    if (flip == m_FlipProjectionY)
        return;
    GfxDevice::SetFlipProjectionY(flip);
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

// The setters compare states by pointer, and the cache keys hold blend, depth and stencil
// pointers. Sharing one object per description lets equal states match there.
GfxBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendDesc& desc)
{
    return m_BlendStates.FindOrCreate(desc, [](const GfxBlendDesc& d) { return new GfxBlendState{d}; });
}

GfxDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthDesc& desc)
{
    return m_DepthStates.FindOrCreate(desc, [](const GfxDepthDesc& d) { return new GfxDepthState{d}; });
}

GfxStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilDesc& desc)
{
    return m_StencilStates.FindOrCreate(desc, [](const GfxStencilDesc& d) { return new GfxStencilState{d}; });
}

GfxRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterDesc& desc)
{
    return m_RasterStates.FindOrCreate(desc, [](const GfxRasterDesc& d) { return new GfxRasterState{d}; });
}

// There is no early return, because the alpha reference can change while the state stays the same.
// No dirty flag is needed either: the blend state is part of the pipeline key, which is built for
// each draw.
void GfxDeviceMetal::SetBlendState(const GfxBlendState* state, float alphaRef)
{
    m_CurrentBlend = state;
    m_BuiltinParamValues.vectors[kShaderVecFFAlphaTestRef] = Vector4f(alphaRef, alphaRef, alphaRef, alphaRef);
}

void GfxDeviceMetal::SetRasterState(const GfxRasterState* state)
{
    if (state == m_CurrentRaster)
        return;
    m_CurrentRaster = state;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetDepthState(const GfxDepthState* state)
{
    if (state == m_CurrentDepth)
        return;
    m_CurrentDepth = state;
    m_DepthStencilDirty = true;
}

// The reference value is set on the encoder and is not part of the depth-stencil key. A change of
// the reference alone applies again but finds the same cached state object.
void GfxDeviceMetal::SetStencilState(const GfxStencilState* state, int stencilRef)
{
    if (state == m_CurrentStencil && stencilRef == m_StencilRef)
        return;
    m_CurrentStencil = state;
    m_StencilRef = stencilRef;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackface)
        return;
    m_UserBackface = enable;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (wire == m_Wireframe)
        return;
    m_Wireframe = wire;
    m_RasterDirty = true;
}

// The mode is stored before the early return, so a change of mode is kept even when the backface
// flag stays the same.
void GfxDeviceMetal::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    m_NormalizationMode = mode;
    if (backface == m_Backface)
        return;
    m_Backface = backface;
    m_RasterDirty = true;
}

// Builds the pipeline key from the current state and pass, then sends the encoder what has
// changed. A false result means the draw must be skipped. The pipeline is looked up before the
// render pass is ensured, so a failed pipeline does not open a pass for nothing.
bool GfxDeviceMetal::ApplyMetalStates(GpuProgramMetal* vertexProgram, GpuProgramMetal* fragmentProgram,
                                      const VertexDescriptorEntryMetal* vertexDescriptor)
{
    MetalModuleState& m = GetMetalModule();
    PipelineKeyMetal key;
    // Clears padding as well as fields, because KeyBytes compares the whole struct byte by byte.
    std::memset(&key, 0, sizeof(key));
    key.vertexProgram = vertexProgram;
    key.fragmentProgram = fragmentProgram;
    key.vertexDescriptor = vertexDescriptor;
    key.blendState = m_CurrentBlend;
    for (int i = 0; i < m.pass.colorCount && i < 4; ++i)
        key.colorFormats[i] = SurfaceFormat(m.pass.color[i]);
    const RenderSurfaceMetal* depth = m.pass.depth;
    key.depthFormat = SurfaceFormat(depth);
    // A depth surface keeps its stencil texture in resolveTexture, so here that field says whether
    // there is stencil and in which format.
    key.stencilFormat = depth && depth->resolveTexture && !(depth->flags & kSurfaceCreateNeverUsed)
                            ? depth->resolveTexture->GetPixelFormat()
                            : 0;
    // Fog is used only when the caller has set a vertex program; a mode of -1 also counts as none
    // and becomes 0.
    key.fogMode = m_CallerProgram[kShaderVertex] && m_FogMode != -1 ? m_FogMode : 0;
    key.sampleCount = m.pass.color[0] ? m.pass.color[0]->samples : 1;
    key.depthWrite = m_CurrentDepth && m_CurrentDepth->description.depthWrite ? 1 : 0;
    key.hasStencil = depth && depth->resolveTexture ? 1 : 0;

    Mtl::RenderPipelineState* pipeline = GetPipelineStateMetal(key);
    if (!pipeline)
        return false; // a draw without a pipeline would render garbage: skipped
    BeforeDrawCall(false);
    // This may begin a new pass, so the encoder has to be fetched after it and not kept from
    // before.
    MetalEnsureRenderPass();
    Mtl::RenderCommandEncoder* encoder = m.encoder.get();
    if (!encoder)
        return false;
    if (pipeline != m_CurrentPipeline)
    {
        encoder->SetRenderPipelineState(pipeline);
        m_CurrentPipeline = pipeline;
    }
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        DepthStencilKeyMetal dsKey;
        std::memset(&dsKey, 0, sizeof(dsKey));
        dsKey.depthState = m_CurrentDepth;
        dsKey.stencilState = m_CurrentStencil;
        dsKey.flipped = m_FlipProjectionY ? 1 : 0;
        encoder->SetDepthStencilState(GetDepthStencilStateMetal(dsKey));
        encoder->SetStencilReferenceValue(uint32_t(m_StencilRef));
    }
    // Without a raster state the flag stays set, so the work is only put off until SetRasterState
    // has supplied one.
    if (m_RasterDirty && m_CurrentRaster)
    {
        m_RasterDirty = false;
        const GfxRasterDesc& r = m_CurrentRaster->description;
        const int cull = r.cullMode >= 0 && r.cullMode < kCullModeCount ? r.cullMode : kCullOff;
        encoder->SetCullMode(kMetalCullModes[cull]);
        // Each of the three flags reverses the winding. With all of them off, the inner comparison
        // is true and the outer one false, so the winding is clockwise. Turning on just one makes
        // it counter-clockwise, and setting both backface flags cancels out. With culling off it
        // stays clockwise.
        const bool counterClockwise = cull != kCullOff && ((m_Backface == m_UserBackface) == m_FlipProjectionY);
        encoder->SetFrontFacingWinding(counterClockwise ? kWindingCounterClockwise : kWindingClockwise);
        encoder->SetDepthBias(float(r.depthBias), r.slopeScaledDepthBias, 0.0f);
        encoder->SetTriangleFillMode(m_Wireframe ? 1 : 0);
    }
    // The fragment stage reads the same fog data starting 16 bytes further on. Both bindings are
    // made for each fogged draw, so they follow a changed m_FogOffset.
    if (key.fogMode > 0)
    {
        encoder->SetVertexBuffer(m_FogBuffer.get(), m_FogOffset, 6);
        encoder->SetFragmentBuffer(m_FogBuffer.get(), m_FogOffset + 16, 1);
    }
    return true;
}

// Cache keys hold program addresses. A program must be forgotten before its memory is reused, or a
// new program at the same address would find the old pipeline. Each pipeline using the program in
// either stage is dropped.
void GfxDeviceMetal::ForgetProgramMetal(const GpuProgramMetal* program)
{
    for (auto it = m_PipelineCache.begin(); it != m_PipelineCache.end();)
    {
        PipelineKeyMetal key;
        // The key was stored as raw bytes, so it is copied into a proper struct and not read in
        // place through a cast.
        std::memcpy(&key, it->first.data(), sizeof(key));
        if (key.vertexProgram != program && key.fragmentProgram != program)
        {
            ++it;
            continue;
        }
        // Checked before the erase, which may release the pipeline and leave m_CurrentPipeline
        // pointing at nothing valid.
        if (it->second.get() == m_CurrentPipeline)
            m_CurrentPipeline = nullptr;
        it = m_PipelineCache.erase(it);
    }
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (m_CurrentProgram[stage] == program)
            m_CurrentProgram[stage] = nullptr;
        if (m_CallerProgram[stage] == program)
            m_CallerProgram[stage] = nullptr;
    }
}

// Finds or builds the pipeline for a key. The number of colour attachments comes from the current
// pass and not from the key, so call it while the pass that the key was built from is still set.
Mtl::RenderPipelineState* GfxDeviceMetal::GetPipelineStateMetal(const PipelineKeyMetal& key)
{
    const std::vector<uint8_t> bytes = KeyBytes(key);
    auto found = m_PipelineCache.find(bytes);
    if (found != m_PipelineCache.end())
        return found->second.get();

    const MetalModuleState& m = GetMetalModule();
    auto d = NewMetalObject<Mtl::RenderPipelineDescriptor>(kMtlRenderPipelineDescriptor);
    d->depthAttachmentPixelFormat = int(key.depthFormat);
    d->stencilAttachmentPixelFormat = int(key.stencilFormat);
    d->sampleCount = key.sampleCount;
    for (int i = 0; i < m.pass.colorCount && i < 4; ++i)
    {
        auto a = NewMetalObject<Mtl::RenderPipelineColorAttachmentDescriptor>(
            kMtlRenderPipelineColorAttachmentDescriptor);
        a->pixelFormat = int(key.colorFormats[i]);
        if (key.blendState && key.colorFormats[i] != 0)
        {
            const GfxBlendDesc& b = key.blendState->description;
            a->blendingEnabled = NeedsBlending(b);
            // When blending is off, the operations, factors and write mask keep the descriptor's
            // defaults; NeedsBlending makes sure the mask is then the full one.
            if (a->blendingEnabled)
            {
                a->rgbBlendOperation = MetalBlendOperation(b.blendOp);
                a->alphaBlendOperation = MetalBlendOperation(b.blendOpAlpha);
                a->sourceRGBBlendFactor = MetalBlendFactor(b.srcBlend);
                a->sourceAlphaBlendFactor = MetalBlendFactor(b.srcBlendAlpha);
                a->destinationRGBBlendFactor = MetalBlendFactor(b.dstBlend);
                a->destinationAlphaBlendFactor = MetalBlendFactor(b.dstBlendAlpha);
                a->writeMask = b.renderTargetWriteMask;
            }
        }
        d->colorAttachments[i] = a;
    }
    // The programs supply a function per fog mode, which is why the mode is part of the key. A
    // missing program leaves its function unset.
    if (key.vertexProgram)
        d->vertexFunction = key.vertexProgram->GetFunctionForFog(key.fogMode);
    if (key.fragmentProgram)
    {
        d->fragmentFunction = key.fragmentProgram->GetFunctionForFog(key.fogMode);
        d->label = key.fragmentProgram->GetLabel();
    }
    if (key.vertexDescriptor)
        d->vertexDescriptor = key.vertexDescriptor->descriptor;

    Mtl::Error error;
    auto state = Mtl::Strong<Mtl::RenderPipelineState>::Adopt(m_Device->NewRenderPipelineStateWithDescriptor(*d.get(), &error));
    // This is printed once per key, as later lookups find the stored null and return before
    // reaching it. ApplyMetalStates turns that null into a skipped draw.
    if (!state)
        ConsolePrintf("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(),
                      error.localizedFailureReason.c_str());
    // A failed key is kept (as null) and not retried.
    return m_PipelineCache.emplace(bytes, state).first->second.get();
}

// Works like the pipeline cache, but with the depth state, stencil state and flip as the key.
Mtl::DepthStencilState* GfxDeviceMetal::GetDepthStencilStateMetal(const DepthStencilKeyMetal& key)
{
    const std::vector<uint8_t> bytes = KeyBytes(key);
    auto found = m_DepthStencilCache.find(bytes);
    if (found != m_DepthStencilCache.end())
        return found->second.get();

    // A face stays null when there is no stencil state or its compare function is disabled; Metal
    // then runs no stencil test for that face.
    Mtl::Strong<Mtl::StencilDescriptor> front, back;
    if (key.stencilState)
    {
        const GfxStencilDesc& s = key.stencilState->description;
        if (s.stencilFuncFront != kFuncDisabled)
            front = MakeStencilFace(s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront,
                                    s.stencilZFailOpFront, s);
        if (s.stencilFuncBack != kFuncDisabled)
            back = MakeStencilFace(s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack, s.stencilZFailOpBack,
                                   s);
    }
    auto d = NewMetalObject<Mtl::DepthStencilDescriptor>(kMtlDepthStencilDescriptor);
    if (key.depthState)
    {
        d->depthCompareFunction = MetalCompare(key.depthState->description.depthFunc);
        d->depthWriteEnabled = key.depthState->description.depthWrite;
    }
    const MetalShellHooks& hooks = GetMetalShellHooks();
    // A missing hook counts as true. Only when the hook answers false does a flipped projection
    // exchange the two faces. The flip is part of the key, so both variants can sit in the cache
    // side by side.
    const bool faceSpecific = hooks.isOS81OrLater ? hooks.isOS81OrLater() : true;
    if (!faceSpecific && key.flipped)
        std::swap(front, back);
    d->frontFaceStencil = front;
    d->backFaceStencil = back;
    // The size is read before the new entry goes in, so the first state is labelled 0, the next 1.
    d->label = FormatString("DepthState_#%i", int(m_DepthStencilCache.size()));
    auto state = Mtl::Strong<Mtl::DepthStencilState>::Adopt(m_Device->NewDepthStencilStateWithDescriptor(*d.get()));
    return m_DepthStencilCache.emplace(bytes, state).first->second.get();
}
