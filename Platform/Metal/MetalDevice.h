#pragma once
// The fake MTLDevice: makes buffers and textures in CPU memory, state
// objects that keep their descriptors' values, and libraries that only check
// that an entry point is defined. There is no system device: GetMetalDevice()
// is null unless a test installs one, so the player keeps running OpenGL ES
// as a device without Metal does.

#include "Platform/Metal/MetalCommands.h"
#include "Platform/Metal/MetalDescriptors.h"
#include "Platform/Metal/MetalResources.h"

#include <string>

namespace Mtl
{
class Device : public Object
{
public:
    explicit Device(std::string name = "Fake Metal GPU") : Object("MTLDevice"), m_Name(std::move(name)) {}

    const std::string& GetName() const { return m_Name; }

    // Every maker returns a new object with one reference owned by the
    // caller, or null.
    CommandQueue* NewCommandQueue();
    Buffer* NewBufferWithBytes(const void* bytes, size_t length, int options);
    Buffer* NewBufferWithLength(size_t length, int options);
    // Null for sizes of 0 or above 16384, unknown pixel formats, more levels
    // than the size has, or more than 4 samples.
    Texture* NewTextureWithDescriptor(const TextureDescriptor& descriptor);
    SamplerState* NewSamplerStateWithDescriptor(const SamplerDescriptor& descriptor);
    DepthStencilState* NewDepthStencilStateWithDescriptor(const DepthStencilDescriptor& descriptor);
    // Fails (null, error filled) without a vertex or fragment function, with
    // blending on a format of 0, or when the test made pipelines fail.
    RenderPipelineState* NewRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& descriptor, Error* error);
    // Fails when the text contains "#error" (the compiler's own way to stop).
    Library* NewLibraryWithSource(const std::string& source, Error* error);

    // Test switches.
    void SetFailPipelines(bool fail) { m_FailPipelines = fail; }
    int GetPipelineStateCount() const { return m_PipelineStates; }
    int GetDepthStencilStateCount() const { return m_DepthStencilStates; }
    int GetSamplerStateCount() const { return m_SamplerStates; }

private:
    std::string m_Name;
    bool m_FailPipelines = false;
    int m_PipelineStates = 0;
    int m_DepthStencilStates = 0;
    int m_SamplerStates = 0;
};

// The system's default device ("MTLCreateSystemDefaultDevice"): null unless
// a test installed one (the slot holds its own reference).
Device* GetMetalDevice();
void SetMetalDevice(Device* device);
} // namespace Mtl
