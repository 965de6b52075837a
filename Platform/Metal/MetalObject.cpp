/*
 * Keeps the reference counts, the class table and the call log behind the fake. An object starts
 * at one reference and deletes itself when the last is released, while a process-wide counter
 * follows construction and destruction. The log's functions all go through one mutex, so threads
 * can write and read it at the same time.
 */
#include "Platform/Metal/MetalObject.h"

#include "Platform/Metal/MetalDescriptors.h"
#include "Platform/Metal/MetalTexture.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Mtl
{
namespace
{
std::atomic<size_t> s_LiveObjects{0};
std::mutex s_LogMutex;
std::vector<std::string> s_CallLog;

template<class T>
Object* MakeObject()
{
    return new T();
}

// Only descriptor classes are listed, so looking up MTLBuffer, for instance, gives null.
const Class kClasses[] = {
    {"MTLDepthStencilDescriptor", &MakeObject<DepthStencilDescriptor>},
    {"MTLStencilDescriptor", &MakeObject<StencilDescriptor>},
    {"MTLRenderPipelineDescriptor", &MakeObject<RenderPipelineDescriptor>},
    {"MTLRenderPipelineColorAttachmentDescriptor", &MakeObject<RenderPipelineColorAttachmentDescriptor>},
    {"MTLRenderPassDescriptor", &MakeObject<RenderPassDescriptor>},
    {"MTLRenderPassAttachmentDescriptor", &MakeObject<RenderPassAttachmentDescriptor>},
    {"MTLRenderPassColorAttachmentDescriptor", &MakeObject<RenderPassColorAttachmentDescriptor>},
    {"MTLRenderPassDepthAttachmentDescriptor", &MakeObject<RenderPassDepthAttachmentDescriptor>},
    {"MTLRenderPassStencilAttachmentDescriptor", &MakeObject<RenderPassStencilAttachmentDescriptor>},
    {"MTLSamplerDescriptor", &MakeObject<SamplerDescriptor>},
    {"MTLVertexDescriptor", &MakeObject<VertexDescriptor>},
    {"MTLVertexAttributeDescriptor", &MakeObject<VertexAttributeDescriptor>},
    {"MTLVertexBufferLayoutDescriptor", &MakeObject<VertexBufferLayoutDescriptor>},
    {"MTLTextureDescriptor", &MakeObject<TextureDescriptor>},
};
} // namespace

Object::Object(const char* className) : m_ClassName(className)
{
    s_LiveObjects.fetch_add(1);
}

Object::~Object()
{
    s_LiveObjects.fetch_sub(1);
}

void Object::Retain()
{
    m_RetainCount.fetch_add(1);
}

void Object::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last reference, and just
    // one thread can see it.
    if (m_RetainCount.fetch_sub(1) == 1)
        delete this;
}

size_t LiveObjectCount()
{
    return s_LiveObjects.load();
}

const Class* ClassNamed(const char* name)
{
    for (const Class& c : kClasses)
        if (std::strcmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

void LogCall(const std::string& line)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_CallLog.push_back(line);
}

void LogCallf(const char* format, ...)
{
    // Longer text is cut to 511 characters plus the terminator.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    LogCall(buffer);
}

std::vector<std::string> GetCallLog()
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    // Copies the log under the lock, so the caller's list is unaffected by later calls.
    return s_CallLog;
}

void ClearCallLog()
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_CallLog.clear();
}

int CountCalls(const char* prefix)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    int count = 0;
    const size_t length = std::strlen(prefix);
    // compare stops at the line's end, so a line shorter than the prefix does not match.
    for (const std::string& line : s_CallLog)
        count += line.compare(0, length, prefix) == 0 ? 1 : 0;
    return count;
}
} // namespace Mtl
