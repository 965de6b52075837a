#include "Runtime/GraphicsDevice/GLES/ConstantBuffersGLES.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
const uintptr_t kUniformBufferTag = 0xB0000000u;

const void* TrackerKey(uint32_t glName)
{
    return reinterpret_cast<const void*>(uintptr_t(glName) | kUniformBufferTag);
}
} // namespace

ConstantBuffersGLES::~ConstantBuffersGLES()
{
    Clear();
}

void ConstantBuffersGLES::Init()
{
    m_Keys.clear();
    m_Buffers.clear();
    ForgetBindingPoints();
}

void ConstantBuffersGLES::Create(int nameID, int size)
{
    if (size <= 0 || FindAndBind(nameID, -1, size) != -1)
        return;
    Buffer buffer{};
    buffer.shadow = static_cast<uint8_t*>(KELTO_MALLOC(kMemGfxDevice, size_t(size)));
    if (!buffer.shadow)
        return;
    std::memset(buffer.shadow, 0, size_t(size));
    GlesFunctions& gl = Gl();
    GLuint name = 0;
    gl.glGenBuffers(1, &name);
    gl.glBindBuffer(GL_UNIFORM_BUFFER, name);
    gl.glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    buffer.glName = name;
    if (name)
        RegisterExternalAllocation(TrackerKey(name), size_t(size), this, __FILE__, __LINE__);
    buffer.bindingPoint = -1;
    buffer.dirty = true;
    m_Buffers.push_back(buffer);
    m_Keys.push_back(Key{nameID, size});
}

int ConstantBuffersGLES::FindAndBind(int nameID, int bindingPoint, int size)
{
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (m_Keys[i].nameID != nameID || m_Keys[i].size != size)
            continue;
        if (bindingPoint >= 0)
            m_Buffers[i].bindingPoint = int16_t(bindingPoint);
        return int(i);
    }
    return -1;
}

void ConstantBuffersGLES::SetData(int index, int offset, const void* source, int count)
{
    if (index < 0 || size_t(index) >= m_Buffers.size() || offset < 0 || count <= 0)
        return;
    const int size = m_Keys[size_t(index)].size;
    if (offset >= size)
        return;
    count = std::min(count, size - offset);
    Buffer& buffer = m_Buffers[size_t(index)];
    uint8_t* destination = buffer.shadow + offset;
    if (count == 64)
    {
        // A matrix, every draw: compared and copied inline.
        uint64_t now[8], diff = 0;
        std::memcpy(now, source, sizeof(now));
        for (int i = 0; i < 8; ++i)
        {
            uint64_t before;
            std::memcpy(&before, destination + 8 * i, sizeof(before));
            diff |= before ^ now[i];
        }
        if (diff == 0)
            return;
        std::memcpy(destination, now, sizeof(now));
        buffer.dirty = true;
        return;
    }
    if (std::memcmp(destination, source, size_t(count)) == 0)
        return;
    std::memcpy(destination, source, size_t(count));
    buffer.dirty = true;
}

void ConstantBuffersGLES::ResetBindings()
{
    for (Buffer& buffer : m_Buffers)
        buffer.bindingPoint = -1;
}

void ConstantBuffersGLES::Update()
{
    GlesFunctions& gl = Gl();
    const GlesEntryPoints* entry = g_GlesEntryPoints;
    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        Buffer& buffer = m_Buffers[i];
        if (buffer.dirty)
        {
            gl.glBindBuffer(GL_UNIFORM_BUFFER, buffer.glName);
            gl.glBufferData(GL_UNIFORM_BUFFER, m_Keys[i].size, buffer.shadow, GL_DYNAMIC_DRAW);
        }
        const int point = buffer.bindingPoint;
        if (point >= 0 && entry && entry->bindBufferBase)
        {
            if (point < kRememberedBindingPoints)
            {
                if (m_BoundNames[point] == buffer.glName)
                {
                    buffer.dirty = false;
                    continue;
                }
                m_BoundNames[point] = buffer.glName;
            }
            entry->bindBufferBase(GL_UNIFORM_BUFFER, GLuint(point), buffer.glName);
        }
        buffer.dirty = false;
    }
}

void ConstantBuffersGLES::ForgetBindingPoints()
{
    std::fill(std::begin(m_BoundNames), std::end(m_BoundNames), kUnknownBinding);
}

void ConstantBuffersGLES::NoteBindingPoint(int point, uint32_t glName)
{
    if (point >= 0 && point < kRememberedBindingPoints)
        m_BoundNames[point] = glName;
}

void ConstantBuffersGLES::Clear()
{
    for (Buffer& buffer : m_Buffers)
    {
        KELTO_FREE(kMemGfxDevice, buffer.shadow);
        if (buffer.glName)
        {
            UnregisterExternalAllocation(TrackerKey(buffer.glName), __FILE__, __LINE__);
            Gl().glDeleteBuffers(1, &buffer.glName);
        }
    }
    m_Keys.clear();
    m_Buffers.clear();
    ForgetBindingPoints(); // deleted buffers left their points
}
