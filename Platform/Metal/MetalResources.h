#pragma once
// Fake Metal resources and compiled objects: buffers in CPU memory, state
// objects that keep a copy of their descriptor, libraries of source text and
// their functions.

#include "Platform/Metal/MetalDescriptors.h"
#include "Platform/Metal/MetalObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Mtl
{
class Buffer : public Object
{
public:
    explicit Buffer(size_t length) : Object("MTLBuffer"), m_Bytes(length) {}
    void* Contents() { return m_Bytes.data(); }
    size_t Length() const { return m_Bytes.size(); }
    std::string label;

private:
    std::vector<uint8_t> m_Bytes;
};

// Compiled source. A function exists when the text defines it: its name
// followed by an argument list.
class Library : public Object
{
public:
    explicit Library(std::string source) : Object("MTLLibrary"), m_Source(std::move(source)) {}
    // "newFunctionWithName:": null when the text does not define it.
    Function* NewFunctionWithName(const char* name) const;
    const std::string& GetSource() const { return m_Source; }

private:
    std::string m_Source;
};

class RenderPipelineState : public Object
{
public:
    RenderPipelineState() : Object("MTLRenderPipelineState") {}
    // The descriptor's values when it was made (functions and vertex
    // descriptor referenced).
    ColorAttachmentBlend colorAttachments[4];
    int depthPixelFormat = 0;
    int stencilPixelFormat = 0;
    int sampleCount = 1;
    Strong<Function> vertexFunction;
    Strong<Function> fragmentFunction;
    Strong<VertexDescriptor> vertexDescriptor;
    std::string label;
};

class DepthStencilState : public Object
{
public:
    DepthStencilState() : Object("MTLDepthStencilState") {}
    int depthCompareFunction = 7;
    bool depthWriteEnabled = false;
    bool hasFrontStencil = false;
    bool hasBackStencil = false;
    StencilValues front;
    StencilValues back;
    std::string label;
};

class SamplerState : public Object
{
public:
    SamplerState() : Object("MTLSamplerState") {}
    SamplerValues descriptor;
};

// The error of a failed make: what and why.
struct Error
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};
} // namespace Mtl
