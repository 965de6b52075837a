/*
 * Keeps a CPU shadow for each uniform buffer, identified by name and size, and sends it to GL
 * after changes. SetData edits the shadow and marks it dirty; Update sends dirty buffers and binds
 * them, while UploadMatrix does both at once for one buffer. A plain buffer is respecified whole,
 * whereas a streaming one writes its shadow into the next slot of a persistently mapped ring, with
 * fences guarding reuse. m_Keys and m_Buffers run in parallel, so one index serves both, and
 * m_Bound remembers bindings so that repeated ones can be skipped.
 */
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
// A ring holds at most about this many bytes, and never fewer slots than
// kMinimumRingSlots: one slot per draw of a frame of a few hundred draws
// before a part is reused. Slot counts are powers of two, so finding a part's
// first slot is a mask, not a division, every draw.
const uint32_t kRingBytes = 64 * 1024;
const uint32_t kMinimumRingSlots = 4 * ConstantBuffersGLES::kRingParts;
// Drivers answer 0 to nothing; GLES guarantees at most 256.
const GLint kFallbackOffsetAlignment = 256;
// Used for both the storage and the mapping, since a persistent mapping needs storage created with
// the same permissions. Coherent writes need no explicit flush.
const GLbitfield kRingMapFlags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT_EXT | GL_MAP_COHERENT_BIT_EXT;

const void* TrackerKey(uint32_t glName)
{
    return reinterpret_cast<const void*>(uintptr_t(glName) | kUniformBufferTag);
}

// Until every draw before fence is done. A fence that cannot be waited on
// (lost context) falls back to finishing everything.
void WaitForFence(GLsync fence)
{
    GlesFunctions& gl = Gl();
    for (;;)
    {
        // The flush bit gets the fence to the GPU, without which the wait might never end. A
        // timeout of one second only starts another wait.
        const GLenum result = gl.glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        if (result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED)
            break;
        if (result != GL_TIMEOUT_EXPIRED)
        {
            gl.glFinish();
            break;
        }
    }
    gl.glDeleteSync(fence);
}
} // namespace

// Needs the owning context current, unless Forget has already emptied the lists.
ConstantBuffersGLES::~ConstantBuffersGLES()
{
    Clear();
}

// Frees neither shadows nor GL buffers, so the lists must hold nothing live when this is called.
void ConstantBuffersGLES::Init()
{
    m_Keys.clear();
    m_Buffers.clear();
    ForgetBindingPoints();
}

bool ConstantBuffersGLES::CanStream()
{
    GlesFunctions& gl = Gl();
    return gl.glBufferStorageEXT && gl.glMapBufferRange && gl.glBindBufferRange && gl.glFenceSync &&
           gl.glClientWaitSync && gl.glDeleteSync;
}

// Affects only buffers created afterwards; existing ones keep the storage they have.
void ConstantBuffersGLES::SetStreaming(bool streaming)
{
    m_Streaming = streaming && CanStream();
}

bool ConstantBuffersGLES::CreateRing(Buffer& buffer, int size)
{
    GlesFunctions& gl = Gl();
    GLint alignment = 0;
    gl.glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    // The rounding below uses a mask, which works only for a positive power of two.
    if (alignment <= 0 || (alignment & (alignment - 1)) != 0)
        alignment = kFallbackOffsetAlignment;
    // Rounds up so that every slot starts at a bindable offset: size 80 with alignment 64 gives a
    // stride of 128.
    const uint32_t stride = (uint32_t(size) + uint32_t(alignment) - 1) & ~(uint32_t(alignment) - 1);
    uint32_t slots = kMinimumRingSlots;
    // Doubles only while the result still fits: at stride 256, 256 slots fill the 64 KiB. A large
    // stride keeps the minimum count even if that exceeds kRingBytes.
    while (slots * 2 * stride <= kRingBytes)
        slots *= 2;
    const GLsizeiptr bytes = GLsizeiptr(stride) * GLsizeiptr(slots);
    gl.glBufferStorageEXT(GL_UNIFORM_BUFFER, bytes, nullptr, kRingMapFlags);
    void* mapped = gl.glGetError() == GL_NO_ERROR ? gl.glMapBufferRange(GL_UNIFORM_BUFFER, 0, bytes, kRingMapFlags)
                                                  : nullptr;
    if (!mapped)
        return false;
    buffer.mapped = static_cast<uint8_t*>(mapped);
    buffer.stride = stride;
    buffer.slotCount = slots;
    // One past the last slot means nothing is written yet, so the first write goes to slot 0 and
    // fences no part behind it.
    buffer.slot = slots;
    return true;
}

void ConstantBuffersGLES::Create(int nameID, int size)
{
    // An existing buffer of this name and size is kept with its contents; the -1 leaves its
    // binding point alone.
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
    if (m_Streaming && name && !CreateRing(buffer, size))
    {
        // Storage made immutable (or half made): start over with a plain one.
        gl.glDeleteBuffers(1, &name);
        gl.glGenBuffers(1, &name);
        gl.glBindBuffer(GL_UNIFORM_BUFFER, name);
    }
    if (!buffer.mapped)
        gl.glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    buffer.glName = name;
    const size_t bytes = buffer.mapped ? size_t(buffer.stride) * buffer.slotCount : size_t(size);
    if (name)
        RegisterExternalAllocation(TrackerKey(name), bytes, this, __FILE__, __LINE__);
    buffer.bindingPoint = -1;
    // Dirty from the start, so the first Update sends the zeros even if SetData never finds a
    // difference. For a ring this also ensures a slot is written before Update binds it.
    buffer.dirty = true;
    m_Buffers.push_back(buffer);
    m_Keys.push_back(Key{nameID, size});
}

// The same name with another size is a different buffer. A negative bindingPoint makes this a pure
// lookup; otherwise the point is only stored, and GL sees it at the next Update or UploadMatrix.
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
    // Data past the end is dropped: 64 bytes at offset 64 of an 80-byte buffer become 16.
    count = std::min(count, size - offset);
    Buffer& buffer = m_Buffers[size_t(index)];
    uint8_t* destination = buffer.shadow + offset;
    if (count == 64)
    {
        // A matrix, every draw: compared and copied inline.
        uint64_t now[8], diff = 0;
        // Copying through locals avoids any alignment demand on source or shadow. diff stays 0
        // only if all 64 bytes match, so 0.0 and -0.0 count as different.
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

void ConstantBuffersGLES::UploadMatrix(int index, int offset, const float* matrix)
{
    const int kMatrixBytes = 16 * int(sizeof(float));
    // Subtracting from the size avoids overflow in offset + 64. A buffer smaller than 64 bytes
    // gives a negative limit and is refused at any offset.
    if (index < 0 || size_t(index) >= m_Buffers.size() || offset < 0 ||
        offset > m_Keys[size_t(index)].size - kMatrixBytes)
        return;
    Buffer& buffer = m_Buffers[size_t(index)];
    CopyMatrixBytesGLES(buffer.shadow + offset, matrix);
    UploadMatrixSlow(buffer, m_Keys[size_t(index)].size);
}

// Sends the whole shadow, not just the matrix, so earlier SetData changes go along and dirty can
// be cleared.
void ConstantBuffersGLES::UploadMatrixSlow(Buffer& buffer, int size)
{
    if (buffer.mapped)
        WriteNextSlot(buffer, size);
    else
    {
        GlesFunctions& gl = Gl();
        gl.glBindBuffer(GL_UNIFORM_BUFFER, buffer.glName);
        gl.glBufferData(GL_UNIFORM_BUFFER, size, buffer.shadow, GL_DYNAMIC_DRAW);
    }
    buffer.dirty = false;
    // As the inline case: a ring binds its range without the entry point.
    if (buffer.bindingPoint >= 0 && (buffer.mapped || (g_GlesEntryPoints && g_GlesEntryPoints->bindBufferBase)))
        Bind(buffer.bindingPoint, buffer, size);
}

// Update still uploads these buffers but binds none until FindAndBind assigns a point again.
void ConstantBuffersGLES::ResetBindings()
{
    for (Buffer& buffer : m_Buffers)
        buffer.bindingPoint = -1;
}

// The index must be valid, as it is not checked. Plain buffers and rings not yet written give 0.
uint32_t ConstantBuffersGLES::GetOffset(int index) const
{
    const Buffer& buffer = m_Buffers[size_t(index)];
    return buffer.mapped && buffer.slot < buffer.slotCount ? buffer.slot * buffer.stride : 0;
}

void ConstantBuffersGLES::WriteNextSlot(Buffer& buffer, int size)
{
    const uint32_t perPart = buffer.slotCount / kRingParts;
    const uint32_t next = buffer.slot + 1 < buffer.slotCount ? buffer.slot + 1 : 0;
    // True on a part's first slot. With 8 slots per part, moving from slot 7 to 8 fences part 0
    // and waits for part 1's previous round. The mask requires perPart to be a power of two.
    if ((next & (perPart - 1)) == 0)
    {
        GlesFunctions& gl = Gl();
        // Leaving a part: its draws are all issued, fence them.
        if (buffer.slot < buffer.slotCount)
        {
            GLsync& done = buffer.fences[buffer.slot / perPart];
            if (done)
                gl.glDeleteSync(done);
            done = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        }
        // Entering one: its last round of draws must be over.
        GLsync& previous = buffer.fences[next / perPart];
        if (previous)
        {
            WaitForFence(previous);
            previous = nullptr;
        }
    }
    // Bind and GetOffset read this, so the write must come before the bind.
    buffer.slot = next;
    uint8_t* const slot = buffer.mapped + size_t(next) * buffer.stride;
    if (size == 64)
        CopyMatrixBytesGLES(slot, buffer.shadow); // the lone transform, every draw
    else
        std::memcpy(slot, buffer.shadow, size_t(size));
}

// A ring's offset changes with every write, so it is bound again; a plain buffer keeps
// kWholeBuffer and is skipped while its name stays at the point. Points beyond the remembered
// range are bound every time.
void ConstantBuffersGLES::Bind(int point, const Buffer& buffer, int size)
{
    const uint32_t offset = buffer.mapped ? buffer.slot * buffer.stride : kWholeBuffer;
    if (point < kRememberedBindingPoints)
    {
        Bound& bound = m_Bound[point];
        if (bound.glName == buffer.glName && bound.offset == offset)
            return;
        bound = Bound{buffer.glName, offset};
    }
    if (buffer.mapped)
        Gl().glBindBufferRange(GL_UNIFORM_BUFFER, GLuint(point), buffer.glName, GLintptr(offset), size);
    else if (const GlesEntryPoints* entry = g_GlesEntryPoints; entry && entry->bindBufferBase)
        entry->bindBufferBase(GL_UNIFORM_BUFFER, GLuint(point), buffer.glName);
}

void ConstantBuffersGLES::Update()
{
    GlesFunctions& gl = Gl();
    const bool canBind = g_GlesEntryPoints && g_GlesEntryPoints->bindBufferBase;
    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        Buffer& buffer = m_Buffers[i];
        const int size = m_Keys[i].size;
        if (buffer.dirty)
        {
            if (buffer.mapped)
                WriteNextSlot(buffer, size);
            else
            {
                gl.glBindBuffer(GL_UNIFORM_BUFFER, buffer.glName);
                gl.glBufferData(GL_UNIFORM_BUFFER, size, buffer.shadow, GL_DYNAMIC_DRAW);
            }
            buffer.dirty = false;
        }
        // Unchanged buffers come here too, since their point may have been reassigned or
        // forgotten; Bind drops the repeats.
        if (buffer.bindingPoint >= 0 && canBind)
            Bind(buffer.bindingPoint, buffer, size);
    }
}

// The marker values stand for an unknown state, so the next Bind at each point reaches GL.
void ConstantBuffersGLES::ForgetBindingPoints()
{
    std::fill(std::begin(m_Bound), std::end(m_Bound), Bound{kUnknownBinding, kUnknownBinding});
}

// Records a binding made outside this class, so that Bind does not skip a call on stale knowledge.
void ConstantBuffersGLES::NoteBindingPoint(int point, uint32_t glName)
{
    if (point >= 0 && point < kRememberedBindingPoints)
        m_Bound[point] = Bound{glName, kWholeBuffer};
}

// Releases only CPU memory and tracker entries, with no GL deletes, for when the GL objects are
// already gone with their context.
void ConstantBuffersGLES::Forget()
{
    for (Buffer& buffer : m_Buffers)
    {
        KELTO_FREE(kMemGfxDevice, buffer.shadow);
        if (buffer.glName)
            UnregisterExternalAllocation(TrackerKey(buffer.glName), __FILE__, __LINE__);
    }
    m_Keys.clear();
    m_Buffers.clear();
    ForgetBindingPoints();
}

// Unlike Forget, this deletes the fences and buffers in GL, so their context must be current.
void ConstantBuffersGLES::Clear()
{
    GlesFunctions& gl = Gl();
    for (Buffer& buffer : m_Buffers)
    {
        KELTO_FREE(kMemGfxDevice, buffer.shadow);
        for (GLsync& fence : buffer.fences)
            if (fence)
                gl.glDeleteSync(fence);
        if (buffer.glName)
        {
            UnregisterExternalAllocation(TrackerKey(buffer.glName), __FILE__, __LINE__);
            // Deleting a buffer unmaps it.
            gl.glDeleteBuffers(1, &buffer.glName);
        }
    }
    m_Keys.clear();
    m_Buffers.clear();
    ForgetBindingPoints(); // deleted buffers left their points
}
