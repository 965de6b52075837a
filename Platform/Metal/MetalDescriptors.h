/*
 * Passive descriptors, each with its defaults in its initialisers, that are filled in first and
 * then read when a pass or state object is made. They nest: a pass or pipeline descriptor holds
 * its attachments, functions and vertex layout through Strong, which keeps them alive as long as
 * the parent does. Object cannot be copied, so the values that state objects keep sit in plain
 * structs beside it, and the device copies just that part.
 */
#pragma once
// Fake Metal descriptor objects: plain values the device fills through the
// properties the engine sets, read back by the fake's makers and encoders.
// Unset object properties are null.

#include "Platform/Metal/MetalObject.h"
#include "Platform/Metal/MetalTexture.h"

#include <string>

namespace Mtl
{
class Function : public Object
{
public:
    explicit Function(std::string name) : Object("MTLFunction"), m_Name(std::move(name)) {}
    const std::string& GetName() const { return m_Name; }

private:
    std::string m_Name;
};

struct ClearColor
{
    double red = 0, green = 0, blue = 0, alpha = 1;
};

// Load and store actions reuse the same numbers, so a value means something only together with its
// field: 2 is a clear in loadAction and a multisample resolve in storeAction.
enum : int
{
    kLoadActionDontCare = 0,
    kLoadActionLoad = 1,
    kLoadActionClear = 2,
    kStoreActionDontCare = 0,
    kStoreActionStore = 1,
    kStoreActionMultisampleResolve = 2,
};

class RenderPassAttachmentDescriptor : public Object
{
public:
    RenderPassAttachmentDescriptor() : Object("MTLRenderPassAttachmentDescriptor") {}
    Strong<Texture> texture;
    Strong<Texture> resolveTexture;
    int level = 0;
    int slice = 0;
    int loadAction = kLoadActionDontCare;
    int storeAction = kStoreActionDontCare;

protected:
    // Lets a derived descriptor report its own class name, since Object takes the name once, at
    // construction.
    explicit RenderPassAttachmentDescriptor(const char* name) : Object(name) {}
};

class RenderPassColorAttachmentDescriptor : public RenderPassAttachmentDescriptor
{
public:
    RenderPassColorAttachmentDescriptor() : RenderPassAttachmentDescriptor("MTLRenderPassColorAttachmentDescriptor") {}
    ClearColor clearColor;
};

class RenderPassDepthAttachmentDescriptor : public RenderPassAttachmentDescriptor
{
public:
    RenderPassDepthAttachmentDescriptor() : RenderPassAttachmentDescriptor("MTLRenderPassDepthAttachmentDescriptor") {}
    double clearDepth = 1.0;
};

class RenderPassStencilAttachmentDescriptor : public RenderPassAttachmentDescriptor
{
public:
    RenderPassStencilAttachmentDescriptor()
        : RenderPassAttachmentDescriptor("MTLRenderPassStencilAttachmentDescriptor")
    {
    }
    uint32_t clearStencil = 0;
};

class RenderPassDescriptor : public Object
{
public:
    RenderPassDescriptor() : Object("MTLRenderPassDescriptor") {}
    static const int kMaxColorAttachments = 4;
    // The slots start null, so an attachment object has to be assigned before its fields can be
    // set.
    Strong<RenderPassColorAttachmentDescriptor> colorAttachments[kMaxColorAttachments];
    Strong<RenderPassDepthAttachmentDescriptor> depthAttachment;
    Strong<RenderPassStencilAttachmentDescriptor> stencilAttachment;
};

// Kept apart from Object so that a pipeline state can hold four of these by value and be filled by
// plain assignment.
struct ColorAttachmentBlend
{
    // 0 counts as no format: the device refuses a pipeline that enables blending while this is 0.
    int pixelFormat = 0;
    bool blendingEnabled = false;
    int rgbBlendOperation = 0;
    int alphaBlendOperation = 0;
    int sourceRGBBlendFactor = 1;
    int sourceAlphaBlendFactor = 1;
    int destinationRGBBlendFactor = 0;
    int destinationAlphaBlendFactor = 0;
    int writeMask = 15;
};

class RenderPipelineColorAttachmentDescriptor : public Object, public ColorAttachmentBlend
{
public:
    RenderPipelineColorAttachmentDescriptor() : Object("MTLRenderPipelineColorAttachmentDescriptor") {}
};

class VertexAttributeDescriptor : public Object
{
public:
    VertexAttributeDescriptor() : Object("MTLVertexAttributeDescriptor") {}
    int format = 0;
    int offset = 0;
    int bufferIndex = 0;
};

class VertexBufferLayoutDescriptor : public Object
{
public:
    VertexBufferLayoutDescriptor() : Object("MTLVertexBufferLayoutDescriptor") {}
    int stride = 0;
    int stepFunction = 1;
    int stepRate = 1;
};

class VertexDescriptor : public Object
{
public:
    VertexDescriptor() : Object("MTLVertexDescriptor") {}
    Strong<VertexAttributeDescriptor> attributes[31];
    Strong<VertexBufferLayoutDescriptor> layouts[31];
};

class RenderPipelineDescriptor : public Object
{
public:
    RenderPipelineDescriptor() : Object("MTLRenderPipelineDescriptor") {}
    // The pipeline state has four slots too, and the device copies them by index in a loop to 4,
    // so the sizes must change together.
    Strong<RenderPipelineColorAttachmentDescriptor> colorAttachments[4];
    int depthAttachmentPixelFormat = 0;
    int stencilAttachmentPixelFormat = 0;
    int sampleCount = 1;
    Strong<Function> vertexFunction;
    Strong<Function> fragmentFunction;
    // The pipeline state shares this object instead of copying it, so a change made afterwards
    // shows through the state as well.
    Strong<VertexDescriptor> vertexDescriptor;
    std::string label;
};

struct StencilValues
{
    int stencilCompareFunction = 7;
    int stencilFailureOperation = 0;
    int depthFailureOperation = 0;
    int depthStencilPassOperation = 0;
    uint32_t readMask = 0xff;
    uint32_t writeMask = 0xff;
};

class StencilDescriptor : public Object, public StencilValues
{
public:
    StencilDescriptor() : Object("MTLStencilDescriptor") {}
};

class DepthStencilDescriptor : public Object
{
public:
    DepthStencilDescriptor() : Object("MTLDepthStencilDescriptor") {}
    int depthCompareFunction = 7;
    bool depthWriteEnabled = false;
    // Null leaves that side's flag false in the state, whose values then stay at the StencilValues
    // defaults.
    Strong<StencilDescriptor> frontFaceStencil;
    Strong<StencilDescriptor> backFaceStencil;
    std::string label;
};

struct SamplerValues
{
    int minFilter = 0;
    int magFilter = 0;
    int mipFilter = 0;
    int maxAnisotropy = 1;
    int sAddressMode = 0;
    int tAddressMode = 0;
    int rAddressMode = 0;
    std::string label;
};

class SamplerDescriptor : public Object, public SamplerValues
{
public:
    SamplerDescriptor() : Object("MTLSamplerDescriptor") {}
};
} // namespace Mtl
