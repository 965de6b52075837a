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
    // binding point, unless it is bound there already (as far as this
    // object knows).
    void Update();
    // Forgets which buffers the binding points hold (after GL code outside
    // the device may have bound others): the next Update binds them all.
    void ForgetBindingPoints();
    // Device code that binds a uniform buffer itself says what point now
    // holds.
    void NoteBindingPoint(int point, uint32_t glName);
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
    // GL name bound at each of the first binding points; kUnknownBinding:
    // not known. Points beyond are bound at every Update.
    static constexpr int kRememberedBindingPoints = 16;
    static constexpr uint32_t kUnknownBinding = 0xFFFFFFFFu;
    uint32_t m_BoundNames[kRememberedBindingPoints] = {kUnknownBinding, kUnknownBinding, kUnknownBinding,
                                                       kUnknownBinding, kUnknownBinding, kUnknownBinding,
                                                       kUnknownBinding, kUnknownBinding, kUnknownBinding,
                                                       kUnknownBinding, kUnknownBinding, kUnknownBinding,
                                                       kUnknownBinding, kUnknownBinding, kUnknownBinding,
                                                       kUnknownBinding};
};
