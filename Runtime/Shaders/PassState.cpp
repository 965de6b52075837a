/*
 * Turns a pass's float-or-property values into device blend, depth, raster and stencil objects,
 * cached under a hash of the property values behind them, and holds the pass's programs.
 * CollectStateProperties comes first, since its list is what ComputeStateKey hashes; the key then
 * goes to GetOrCreateDeviceStates with the same sheet, and FindDeviceStates reads the entry back.
 * IsStateSupported joins both halves: a program refused by SetProgram or a blend the device can't
 * do makes it false. The cache only grows, while program references last until they are replaced
 * or released.
 */
#include "Runtime/Shaders/PassState.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/Hash.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Program.h"

#include <algorithm>

namespace Shadewright
{
namespace
{
const uint32_t kStateKeySeed = 0x9747B28Cu;
// Key buffers below this many bytes live on the stack.
const size_t kValueStackBytes = 2000;

bool IsNamedProperty(int nameID)
{
    return nameID != -1 && (uint32_t(nameID) & 0xC0000000u) == 0;
}

bool Differs(int a, int b, int c, int d)
{
    return a != b || c != d;
}

// One stencil side resolved into the description's four fields.
void ResolveStencilSide(const PassState::StencilGroup& group, const PropertySheet* sheet, int32_t& func,
                        int32_t& pass, int32_t& fail, int32_t& depthFail)
{
    // Numbers outside the enum are clamped into it, so a property value of 99 becomes the last
    // comparison rather than an invalid code.
    func = ClampToInt(group.comparison.Resolve(sheet), 0, kFuncCount - 1);
    pass = ClampToInt(group.pass.Resolve(sheet), 0, kStencilOpCount - 1);
    fail = ClampToInt(group.fail.Resolve(sheet), 0, kStencilOpCount - 1);
    depthFail = ClampToInt(group.depthFail.Resolve(sheet), 0, kStencilOpCount - 1);
}
} // namespace

bool PassState::StencilGroup::IsUnset() const
{
    // A value bound to a property counts as set even if it would resolve to the default, because
    // no sheet is consulted here.
    return comparison.IsFixed() && pass.IsFixed() && fail.IsFixed() && depthFail.IsFixed() &&
           comparison.val == kFuncAlwaysCode && pass.val == 0 && fail.val == 0 && depthFail.val == 0;
}

PassState::PassState() = default;

PassState::~PassState()
{
    ReleasePrograms();
}

uint32_t PassState::SetProgram(int stage, Program* program)
{
    if (!program || stage < 0 || stage >= kShaderTypeCount)
        return 0;
    if (!program->IsUsable())
    {
        // The mark is never cleared, not even by ReleasePrograms, so one refused program makes
        // IsStateSupported false for the life of this state. The slot keeps what it held before.
        m_UnusableProgram = true;
        return 0;
    }
    // Taking the new reference before dropping the old one keeps the count above 0 when the same
    // program is set again.
    program->AddRef();
    if (m_Programs[stage])
        m_Programs[stage]->Release();
    m_Programs[stage] = program;
    return program->GetChannelMask();
}

void PassState::ReleasePrograms()
{
    for (Program*& program : m_Programs)
    {
        if (program)
            program->Release();
        program = nullptr;
    }
}

void PassState::CollectStateProperties(const PropertySheet* defaults, DynamicArray<int32_t>& shaderStateProperties)
{
    m_StateProperties.clear();
    m_ReadsUndeclared = false;
    // These are the values that go into the four device objects, and their order fixes the order
    // of the key's input. A value added to a description below must be listed here too, or two
    // sheets differing only in it would share one entry. alphaTestRef and stencilRef are absent
    // because no description holds them.
    const FloatValue* values[] = {
        &blend[kAlphaTest],      &blend[kSrcBlend],       &blend[kDstBlend],          &blend[kSrcBlendAlpha],
        &blend[kDstBlendAlpha],  &blend[kColorWriteMask], &blend[kAlphaToMask],       &blend[kBlendOp],
        &blend[kBlendOpAlpha],   &depthWrite,             &depthFunc,                 &cullMode,
        &depthBias,              &slopeDepthBias,         &stencilReadMask,           &stencilWriteMask,
        &stencilBoth.comparison, &stencilBoth.pass,       &stencilBoth.fail,          &stencilBoth.depthFail,
        &stencilFront.comparison, &stencilFront.pass,     &stencilFront.fail,         &stencilFront.depthFail,
        &stencilBack.comparison, &stencilBack.pass,       &stencilBack.fail,          &stencilBack.depthFail,
    };
    for (const FloatValue* value : values)
    {
        const int32_t name = value->nameID;
        if (!IsNamedProperty(name))
            continue;
        if (std::find(m_StateProperties.begin(), m_StateProperties.end(), name) == m_StateProperties.end())
            m_StateProperties.push_back(name);
        if (std::find(shaderStateProperties.begin(), shaderStateProperties.end(), name) == shaderStateProperties.end())
            shaderStateProperties.push_back(name);
        if (!defaults || !defaults->GetFloats().Find(name))
            m_ReadsUndeclared = true;
    }
}

void PassState::GetOrCreateDeviceStates(uint32_t key, const PropertySheet* sheet)
{
    for (const DeviceStates& entry : m_Cache)
    {
        if (entry.key == key)
            return;
    }
    // Without a device nothing is cached, so a later call with the same key tries again.
    if (!IsGfxDeviceCreated())
        return;

    GfxBlendDesc blendDesc;
    blendDesc.srcBlend = ClampToInt(blend[kSrcBlend].Resolve(sheet), 0, kBlendModeCount - 1);
    blendDesc.dstBlend = ClampToInt(blend[kDstBlend].Resolve(sheet), 0, kBlendModeCount - 1);
    blendDesc.srcBlendAlpha = ClampToInt(blend[kSrcBlendAlpha].Resolve(sheet), 0, kBlendModeCount - 1);
    blendDesc.dstBlendAlpha = ClampToInt(blend[kDstBlendAlpha].Resolve(sheet), 0, kBlendModeCount - 1);
    blendDesc.blendOp = ClampToInt(blend[kBlendOp].Resolve(sheet), 0, kBlendOpCount - 1);
    blendDesc.blendOpAlpha = ClampToInt(blend[kBlendOpAlpha].Resolve(sheet), 0, kBlendOpCount - 1);
    blendDesc.renderTargetWriteMask = ClampToInt(blend[kColorWriteMask].Resolve(sheet), 0, kColorWriteAll);
    blendDesc.alphaTest = ClampToInt(blend[kAlphaTest].Resolve(sheet), 0, kFuncCount - 1);
    blendDesc.alphaToMask = blend[kAlphaToMask].Resolve(sheet) != 0;

    GfxDepthDesc depthDesc;
    depthDesc.depthWrite = depthWrite.Resolve(sheet) != 0;
    depthDesc.depthFunc = ClampToInt(depthFunc.Resolve(sheet), 0, kFuncCount - 1);

    GfxRasterDesc rasterDesc;
    const int cull = ClampToInt(cullMode.Resolve(sheet), 0, kCullModeCount - 1);
    rasterDesc.cullMode = cull;
    rasterDesc.depthBias = depthBias.ResolveInt(sheet);
    rasterDesc.slopeScaledDepthBias = slopeDepthBias.Resolve(sheet);

    GfxStencilDesc stencilDesc;
    // The cast keeps the low eight bits instead of clamping: -1 gives 255 and 256 gives 0.
    stencilDesc.readMask = uint8_t(stencilReadMask.ResolveInt(sheet));
    stencilDesc.writeMask = uint8_t(stencilWriteMask.ResolveInt(sheet));
    const StencilGroup* front = &stencilFront;
    const StencilGroup* back = &stencilBack;
    // The shared group goes to the side that is drawn. With kCullFront it serves back faces and
    // stencilFront the front; with kCullOff it serves both; otherwise it serves front faces and
    // stencilBack the back. When it is unset, the two side groups are used as they are.
    if (!stencilBoth.IsUnset())
    {
        front = cull == kCullFront ? &stencilFront : &stencilBoth;
        back = cull == kCullOff || cull == kCullFront ? &stencilBoth : &stencilBack;
    }
    if (!front->IsUnset())
    {
        ResolveStencilSide(*front, sheet, stencilDesc.stencilFuncFront, stencilDesc.stencilPassOpFront,
                           stencilDesc.stencilFailOpFront, stencilDesc.stencilZFailOpFront);
        stencilDesc.stencilEnable = true;
    }
    if (!back->IsUnset())
    {
        ResolveStencilSide(*back, sheet, stencilDesc.stencilFuncBack, stencilDesc.stencilPassOpBack,
                           stencilDesc.stencilFailOpBack, stencilDesc.stencilZFailOpBack);
        stencilDesc.stencilEnable = true;
    }

    GfxDevice& device = GetGfxDevice();
    DeviceStates entry;
    entry.key = key;
    entry.blend = device.CreateBlendState(blendDesc);
    entry.depth = device.CreateDepthState(depthDesc);
    entry.raster = device.CreateRasterState(rasterDesc);
    entry.stencil = device.CreateStencilState(stencilDesc);
    // The first entry added stays at index 0, where IsStateSupported and the fallback in
    // FindDeviceStates look. Adding may move the array, so a pointer from FindDeviceStates should
    // not be held across this call.
    m_Cache.push_back(entry);
}

const PassState::DeviceStates* PassState::FindDeviceStates(uint32_t key) const
{
    for (const DeviceStates& entry : m_Cache)
    {
        if (entry.key == key)
            return &entry;
    }
    return m_Cache.empty() ? nullptr : &m_Cache[0];
}

bool PassState::IsStateSupported() const
{
    if (m_UnusableProgram)
        return false;
    // With no blend object to judge, for example when no device existed at build time, the state
    // counts as supported.
    if (m_Cache.empty() || !m_Cache[0].blend)
        return true;
    const GfxBlendDesc& d = m_Cache[0].blend->description;
    const GraphicsCaps& caps = g_GraphicsCaps;
    // Only a side's own colour counts here: source colour as the source factor, or destination
    // colour as the destination factor.
    const bool usesColorFactors = d.dstBlend == kBlendDstColor || d.dstBlend == kBlendOneMinusDstColor ||
                                  d.srcBlend == kBlendSrcColor || d.srcBlend == kBlendOneMinusSrcColor;
    if (usesColorFactors && !caps.hasBlendFactors)
        return false;
    // Each colour factor is compared with its alpha factor, so separate alpha support is required
    // only when the two really blend differently.
    if ((Differs(d.srcBlend, d.srcBlendAlpha, d.dstBlend, d.dstBlendAlpha) || d.blendOp != d.blendOpAlpha) &&
        !caps.hasSeparateAlphaBlend)
        return false;
    auto isSubtract = [](int op) { return op == kBlendOpSub || op == kBlendOpRevSub; };
    auto isMinMax = [](int op) { return op == kBlendOpMin || op == kBlendOpMax; };
    if ((isSubtract(d.blendOp) || isSubtract(d.blendOpAlpha)) && !caps.hasBlendSub)
        return false;
    if ((isMinMax(d.blendOp) || isMinMax(d.blendOpAlpha)) && !caps.hasBlendMinMax)
        return false;
    if (d.blendOp >= kBlendOpLogicalFirst && d.blendOp <= kBlendOpLogicalLast && !caps.hasBlendLogicOps)
        return false;
    return true;
}

uint32_t ComputeStateKey(const DynamicArray<int32_t>& names, const PropertySheet* sheet)
{
    // With only fixed values every sheet gives key 0, so the pass needs a single entry.
    if (names.empty())
        return 0;
    const size_t bytes = names.size() * sizeof(float);
    float stackValues[kValueStackBytes / sizeof(float)];
    float* values = stackValues;
    // The test is >=, so 499 names (1996 bytes) use the stack and 500 go to the heap.
    if (bytes >= kValueStackBytes)
        values = static_cast<float*>(MallocWithLabel(bytes, alignof(float), kMemTempAlloc, 0, __FILE__, __LINE__));
    for (size_t i = 0; i < names.size(); ++i)
    {
        int source = 0;
        values[i] = GetFloatValue(sheet, names[i], source);
    }
    const uint32_t key = MurmurHash2(values, int32_t(bytes), kStateKeySeed);
    if (values != stackValues)
        FreeWithLabel(values, kMemTempAlloc);
    return key;
}
} // namespace Shadewright
