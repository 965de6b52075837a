/*
 * Makes the fake GPU's objects by checking descriptors and copying their values into new state
 * objects; nothing is compiled. The device's makers log the call before they check anything, so
 * refused requests appear in the log too, whereas the state counters rise only on success.
 * Function lookup works on the source text a library keeps. The system device is one process-wide
 * slot that holds its own reference.
 */
#include "Platform/Metal/MetalDevice.h"

#include <cctype>
#include <cstring>

namespace Mtl
{
namespace
{
Device* s_SystemDevice = nullptr;

// Counts mip levels until width, height and depth have all shifted down to 0. For 8x2x1 the
// largest side goes 8, 4, 2, 1, then 0, so the result is 4.
int FullLevelCount(int width, int height, int depth)
{
    int levels = 1;
    while ((width >> levels) > 0 || (height >> levels) > 0 || (depth >> levels) > 0)
        ++levels;
    return levels;
}
} // namespace

Function* Library::NewFunctionWithName(const char* name) const
{
    const size_t length = std::strlen(name);
    // A rejected hit does not end the search, since a longer name or a plain mention may come
    // before the definition.
    for (size_t at = m_Source.find(name); at != std::string::npos; at = m_Source.find(name, at + 1))
    {
        // Rejects a hit inside a longer identifier: looking for main skips xmain( here, and main2(
        // below because no bracket follows the name. The uint8_t cast keeps negative char values
        // away from isalnum.
        const bool startsWord = at == 0 || !(std::isalnum(uint8_t(m_Source[at - 1])) || m_Source[at - 1] == '_');
        size_t after = at + length;
        while (after < m_Source.size() && std::isspace(uint8_t(m_Source[after])))
            ++after;
        if (startsWord && after < m_Source.size() && m_Source[after] == '(')
            return new Function(name);
    }
    return nullptr;
}

CommandQueue* Device::NewCommandQueue()
{
    LogCall("newCommandQueue");
    return new CommandQueue();
}

Buffer* Device::NewBufferWithBytes(const void* bytes, size_t length, int options)
{
    LogCallf("newBufferWithBytes:length:%zu options:%d", length, options);
    Buffer* buffer = new Buffer(length);
    // Without bytes the buffer keeps the zeros its vector starts with.
    if (bytes && length)
        std::memcpy(buffer->Contents(), bytes, length);
    return buffer;
}

Buffer* Device::NewBufferWithLength(size_t length, int options)
{
    LogCallf("newBufferWithLength:%zu options:%d", length, options);
    return new Buffer(length);
}

Texture* Device::NewTextureWithDescriptor(const TextureDescriptor& d)
{
    LogCallf("newTextureWithDescriptor: type:%d format:%d %dx%dx%d levels:%d samples:%d", d.textureType, d.pixelFormat,
             d.width, d.height, d.depth, d.mipmapLevelCount, d.sampleCount);
    const bool validSize = d.width > 0 && d.height > 0 && d.depth > 0 && d.width <= 16384 && d.height <= 16384 &&
                           d.depth <= 2048 && d.arrayLength > 0;
    // The level count is checked only once the size is valid; a 16x16x1 texture may have 1 to 5
    // levels.
    if (!validSize || GetPixelFormatInfo(d.pixelFormat).bytesPerBlock == 0 || d.mipmapLevelCount < 1 ||
        d.mipmapLevelCount > FullLevelCount(d.width, d.height, d.depth) || d.sampleCount < 1 || d.sampleCount > 4)
        return nullptr;
    return new Texture(d);
}

SamplerState* Device::NewSamplerStateWithDescriptor(const SamplerDescriptor& d)
{
    LogCallf("newSamplerStateWithDescriptor: %s", d.label.c_str());
    SamplerState* state = new SamplerState();
    // Assigns only the SamplerValues part, because Object deletes its copy assignment.
    state->descriptor = d;
    ++m_SamplerStates;
    return state;
}

DepthStencilState* Device::NewDepthStencilStateWithDescriptor(const DepthStencilDescriptor& d)
{
    LogCallf("newDepthStencilStateWithDescriptor: %s", d.label.c_str());
    DepthStencilState* state = new DepthStencilState();
    state->depthCompareFunction = d.depthCompareFunction;
    state->depthWriteEnabled = d.depthWriteEnabled;
    state->hasFrontStencil = bool(d.frontFaceStencil);
    state->hasBackStencil = bool(d.backFaceStencil);
    if (d.frontFaceStencil)
        state->front = *d.frontFaceStencil.get();
    if (d.backFaceStencil)
        state->back = *d.backFaceStencil.get();
    state->label = d.label;
    ++m_DepthStencilStates;
    return state;
}

RenderPipelineState* Device::NewRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& d, Error* error)
{
    LogCallf("newRenderPipelineStateWithDescriptor: %s", d.label.c_str());
    const char* reason = nullptr;
    if (m_FailPipelines)
        reason = "the test made pipeline creation fail";
    else if (!d.vertexFunction)
        reason = "vertexFunction must not be nil";
    else if (!d.fragmentFunction)
        reason = "fragmentFunction must not be nil";
    // The test on reason keeps the first failure found, so a missing function is reported ahead of
    // bad blending.
    for (const auto& a : d.colorAttachments)
        if (!reason && a && a->blendingEnabled && a->pixelFormat == 0)
            reason = "blending is enabled on an attachment without a pixel format";
    if (reason)
    {
        if (error)
            *error = Error{"Render pipeline state could not be created", reason};
        return nullptr;
    }
    RenderPipelineState* state = new RenderPipelineState();
    for (int i = 0; i < 4; ++i)
        if (d.colorAttachments[i])
            state->colorAttachments[i] = *d.colorAttachments[i].get();
    state->depthPixelFormat = d.depthAttachmentPixelFormat;
    state->stencilPixelFormat = d.stencilAttachmentPixelFormat;
    state->sampleCount = d.sampleCount;
    // Functions and vertex descriptor are shared by reference, so they stay alive with the state
    // after the descriptor is released.
    state->vertexFunction = d.vertexFunction;
    state->fragmentFunction = d.fragmentFunction;
    state->vertexDescriptor = d.vertexDescriptor;
    state->label = d.label;
    ++m_PipelineStates;
    return state;
}

Library* Device::NewLibraryWithSource(const std::string& source, Error* error)
{
    LogCall("newLibraryWithSource:options:error:");
    if (source.find("#error") != std::string::npos)
    {
        if (error)
            *error = Error{"Compilation failed", "the source stops with #error"};
        return nullptr;
    }
    return new Library(source);
}

Device* GetMetalDevice()
{
    return s_SystemDevice;
}

void SetMetalDevice(Device* device)
{
    // Retain comes before release so that installing the current device again keeps it alive: with
    // one reference left, the count goes 1, 2, 1 and does not reach 0.
    if (device)
        device->Retain();
    if (s_SystemDevice)
        s_SystemDevice->Release();
    s_SystemDevice = device;
}
} // namespace Mtl
