#pragma once
// ConstantBuffersGLES: the OpenGL ES 3.0 device's uniform buffers, one per
// distinct (block name, block size), each with a CPU shadow copy. Programs
// announce their blocks through the device's RegisterConstantBuffer (Create);
// values for block members are written into the shadow copies (SetData);
// before a draw the changed buffers are uploaded and every buffer the current
// program uses is bound to its binding point (Update).
//
// Owned by the device; GL thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

class ConstantBuffersGLES
{
public:
    ConstantBuffersGLES() = default;
    // Frees the shadow copies and deletes the GL buffers (Clear).
    ~ConstantBuffersGLES();
    ConstantBuffersGLES(const ConstantBuffersGLES&) = delete;
    ConstantBuffersGLES& operator=(const ConstantBuffersGLES&) = delete;

    // Empty, nothing allocated.
    void Init();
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
    // Every buffer unbound (binding point -1).
    void ResetBindings();
    // Uploads every changed buffer whole and binds every buffer that has a
    // binding point.
    void Update();
    // Frees every shadow copy, deletes the GL buffers, forgets them.
    void Clear();

    size_t GetCount() const { return m_Buffers.size(); }
    uint32_t GetGLName(int index) const { return m_Buffers[size_t(index)].glName; }
    int GetBindingPoint(int index) const { return m_Buffers[size_t(index)].bindingPoint; }
    bool IsDirty(int index) const { return m_Buffers[size_t(index)].dirty; }
    const uint8_t* GetShadow(int index) const { return m_Buffers[size_t(index)].shadow; }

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
    };

    std::vector<Key> m_Keys;
    std::vector<Buffer> m_Buffers;
};
