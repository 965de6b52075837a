#pragma once
// ConstantBuffersGLES: the OpenGL ES 3.0 device's uniform buffers, one per
// distinct (block name, block size), each with a CPU shadow copy. Programs
// announce their blocks through the device's RegisterConstantBuffer (Create);
// values for block members are written into the shadow copies (SetData);
// before a draw the changed buffers are uploaded and every buffer the current
// program uses is bound to its binding point (Update).
//
// Streaming (where the context offers persistently mapped storage): each
// buffer is a ring of slots in one mapped GL buffer; an upload writes the
// shadow into the next slot and binds that range. Re-specifying or writing a
// uniform buffer between draws makes llvmpipe (and tiling GPUs) flush or copy
// per draw; a fresh slot of mapped memory costs a memcpy. A fence per quarter
// of the ring keeps a slot from being rewritten while a draw may read it.
//
// Owned by the device; GL thread only.

#include "Runtime/Core/Math/Matrix4x4f_Multiply.h"

#include "Platform/Gles/GlesFunctions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

typedef struct __GLsync* GLsync;

// One 4 x 4 float matrix's bytes. GCC makes a 64-byte memcpy of floats a
// rep movs, tens of cycles to start; four 16-byte moves are a few.
inline void CopyMatrixBytesGLES(void* to, const void* from)
{
#if defined(__SSE2__)
    const __m128i* source = static_cast<const __m128i*>(from);
    __m128i* target = static_cast<__m128i*>(to);
    const __m128i a = _mm_loadu_si128(source), b = _mm_loadu_si128(source + 1);
    const __m128i c = _mm_loadu_si128(source + 2), d = _mm_loadu_si128(source + 3);
    _mm_storeu_si128(target, a);
    _mm_storeu_si128(target + 1, b);
    _mm_storeu_si128(target + 2, c);
    _mm_storeu_si128(target + 3, d);
#else
    std::memcpy(to, from, 64);
#endif
}

class ConstantBuffersGLES
{
public:
    ConstantBuffersGLES() { ForgetBindingPoints(); }
    // Frees the shadow copies and deletes the GL buffers (Clear).
    ~ConstantBuffersGLES();
    ConstantBuffersGLES(const ConstantBuffersGLES&) = delete;
    ConstantBuffersGLES& operator=(const ConstantBuffersGLES&) = delete;

    // Empty, nothing allocated.
    void Init();
    // Whether buffers created from now on stream (see above). Off by default;
    // a request the context cannot serve (CanStream false) stays off.
    void SetStreaming(bool streaming);
    bool IsStreaming() const { return m_Streaming; }
    // The current context offers persistently mapped buffer storage and
    // fences.
    static bool CanStream();
    // A buffer of size bytes (shadow zeroed, GL storage allocated) for the
    // block named nameID, unless one exists for that pair. Sizes of 0 or less
    // make nothing.
    void Create(int nameID, int size);
    // The index of the buffer of (nameID, size), or -1. bindingPoint >= 0
    // becomes the buffer's binding point.
    int FindAndBind(int nameID, int bindingPoint, int size);
    // Copies count bytes to the shadow copy of buffer index at offset, marking
    // it changed only when the bytes differ. Writes outside the buffer are
    // cut to it; an invalid index does nothing.
    void SetData(int index, int offset, const void* source, int count);
    // A prepared draw's lone moved matrix, in place of SetData + Update when
    // nothing else changed since the last Update: the 64 bytes at offset of
    // buffer index become matrix without a compare (a moved world differs),
    // a streaming buffer is written straight to its next slot and bound
    // there, a plain one uploaded whole; no other buffer is looked at. An
    // invalid index or a matrix outside the buffer does nothing.
    void UploadMatrix(int index, int offset, const float* matrix);
    // Whether buffer index is a ring of a block of the matrix alone (offset
    // 0), which UploadLoneProduct writes inline; checked once for a run of
    // draws of one program.
    bool IsLoneMatrixRing(int index, int offset) const;
    // The column-major product a x b as such a buffer's matrix, formed once
    // and stored into the shadow and the next slot alike (not read back from
    // either), then bound there.
    void UploadLoneProduct(int index, const float* a, const float* b);
    // Every buffer unbound (binding point -1).
    void ResetBindings();
    // Uploads every changed buffer whole (streaming: into its next slot)
    // and binds every buffer that has a binding point, unless it is bound
    // there already (as far as this object knows).
    void Update();
    // Forgets which buffers the binding points hold (after GL code outside
    // the device may have bound others): the next Update binds them all.
    void ForgetBindingPoints();
    // Device code that binds a uniform buffer itself says what point now
    // holds.
    void NoteBindingPoint(int point, uint32_t glName);
    // Frees every shadow copy, deletes the GL buffers, forgets them.
    void Clear();
    // After a context loss: the GL buffers (and their mappings and fences)
    // went with the context, so only the shadows are freed and everything
    // forgotten, with no GL call; programs made again create new buffers.
    void Forget();

    size_t GetCount() const { return m_Buffers.size(); }
    uint32_t GetGLName(int index) const { return m_Buffers[size_t(index)].glName; }
    int GetBindingPoint(int index) const { return m_Buffers[size_t(index)].bindingPoint; }
    bool IsDirty(int index) const { return m_Buffers[size_t(index)].dirty; }
    const uint8_t* GetShadow(int index) const { return m_Buffers[size_t(index)].shadow; }
    // Streaming buffers: the byte offset of the slot last uploaded (the range
    // bound), the slot stride and count. 0 for plain buffers.
    uint32_t GetOffset(int index) const;
    uint32_t GetStride(int index) const { return m_Buffers[size_t(index)].stride; }
    uint32_t GetSlotCount(int index) const { return m_Buffers[size_t(index)].slotCount; }

    // A ring is fenced in this many parts.
    static constexpr uint32_t kRingParts = 4;

private:
    // Keyed by the pair: a combined 32-bit key would let sizes of 64 KiB and
    // more (Mesa's block limit) collide with other names.
    struct Key
    {
        int32_t nameID;
        int32_t size;
    };
    struct Buffer
    {
        uint8_t* shadow;
        uint32_t glName;
        int16_t bindingPoint; // -1: not bound for the current program
        bool dirty;
        // Streaming only (mapped null otherwise): the ring's mapping, slot
        // stride and count, the slot last written (slotCount before the
        // first), the fence after each part's last draw.
        uint8_t* mapped;
        uint32_t stride;
        uint32_t slotCount;
        uint32_t slot;
        GLsync fences[kRingParts];
    };
    // What a binding point holds: a buffer whole (offset kWholeBuffer) or a
    // ring's slot.
    struct Bound
    {
        uint32_t glName;
        uint32_t offset;
    };

    bool CreateRing(Buffer& buffer, int size);
    // The shadow's upload and bind: a plain buffer re-specified, a ring's
    // next slot written (fenced where it enters another part of the ring);
    // UploadMatrix's and UploadLoneProduct's case that is not inline.
    void UploadMatrixSlow(Buffer& buffer, int size);
    void WriteNextSlot(Buffer& buffer, int size);
    // The lone matrix's next slot when it lies within the part of the ring
    // last entered (the inline case), else kNoInlineSlot.
    static uint32_t InlineLoneSlot(const Buffer& buffer);
    // Marks a lone matrix's slot written (at offset) and binds its range.
    void BindLoneSlot(Buffer& buffer, uint32_t slotOffset);
    static constexpr uint32_t kNoInlineSlot = 0xFFFFFFFFu;
    void Bind(int point, const Buffer& buffer, int size);

    std::vector<Key> m_Keys;
    std::vector<Buffer> m_Buffers;
    bool m_Streaming = false;
    // What each of the first binding points holds; kUnknownBinding: not
    // known. Points beyond are bound at every Update.
    static constexpr int kRememberedBindingPoints = 16;
    static constexpr uint32_t kUnknownBinding = 0xFFFFFFFFu;
    static constexpr uint32_t kWholeBuffer = 0xFFFFFFFFu;
    Bound m_Bound[kRememberedBindingPoints];
};

inline bool ConstantBuffersGLES::IsLoneMatrixRing(int index, int offset) const
{
    return index >= 0 && size_t(index) < m_Buffers.size() && offset == 0 &&
           m_Keys[size_t(index)].size == 16 * int(sizeof(float)) && m_Buffers[size_t(index)].mapped;
}

[[gnu::always_inline]] inline uint32_t ConstantBuffersGLES::InlineLoneSlot(const Buffer& buffer)
{
    // Inline within a part of the ring (whose slots were waited for on
    // entering it).
    const uint32_t next = buffer.slot + 1;
    return next >= buffer.slotCount || (next & (buffer.slotCount / kRingParts - 1)) == 0 ? kNoInlineSlot : next;
}

[[gnu::always_inline]] inline void ConstantBuffersGLES::BindLoneSlot(Buffer& buffer, uint32_t slotOffset)
{
    const int kMatrixBytes = 16 * int(sizeof(float));
    buffer.dirty = false;
    const int point = buffer.bindingPoint;
    if (point < 0)
        return;
    // A new slot each time, so the range is always bound (a ring exists
    // only where glBindBufferRange does).
    if (point < kRememberedBindingPoints)
        m_Bound[point] = Bound{buffer.glName, slotOffset};
    Gl().glBindBufferRange(GL_UNIFORM_BUFFER, GLuint(point), buffer.glName, GLintptr(slotOffset), kMatrixBytes);
}

[[gnu::always_inline]] inline void ConstantBuffersGLES::UploadLoneProduct(int index, const float* a, const float* b)
{
    Buffer& buffer = m_Buffers[size_t(index)];
    const uint32_t next = InlineLoneSlot(buffer);
    if (next == kNoInlineSlot)
    {
        MultiplyColumns4x4(a, b, reinterpret_cast<float*>(buffer.shadow));
        UploadMatrixSlow(buffer, 16 * int(sizeof(float)));
        return;
    }
    alignas(16) float product[16]; // kept in registers
    MultiplyColumns4x4(a, b, product);
    CopyMatrixBytesGLES(buffer.shadow, product);
    buffer.slot = next;
    const uint32_t slotOffset = next * buffer.stride;
    CopyMatrixBytesGLES(buffer.mapped + slotOffset, product);
    BindLoneSlot(buffer, slotOffset);
}
