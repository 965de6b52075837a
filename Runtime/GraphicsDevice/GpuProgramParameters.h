#pragma once
// GpuProgramParameters: what one GPU program reads and where it goes. Made
// when the program is created (the back end's parameter discovery adds every
// uniform, texture and buffer), finalised once, and then only read: before
// each draw PrepareValues turns it and a property sheet into a value buffer of
// GetValuesSize() bytes that the program sends to the GPU.
//
// Value buffer layout, in list order: each value parameter outside and then
// inside the constant buffers (a vector or float as 4 floats; a matrix or
// array as an int32 count and that many floats, at most 16), then each
// texture parameter as a 88-byte TextureBindingRecord, then each buffer
// parameter as 8 bytes. The buffer needs no alignment.
//
// Main thread (or the render thread that owns the program). Copyable.

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"

#include <cstdint>
#include <vector>

class SortedIntSet;
struct GfxPatchRecorder;

// Component type of a value parameter.
enum ShaderParamType : int32_t
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    kShaderParamHalf = 3,
    kShaderParamShort = 4,
};

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        int32_t nameID;    // property ID
        int32_t location;  // inside a constant buffer: the byte offset in it
        int32_t arraySize; // always 1: arrays are added element by element
        int32_t type;      // ShaderParamType
        uint8_t rows;      // 1 for vectors
        uint8_t columns;   // 1: a single float
    };

    struct TextureParameter
    {
        int32_t nameID;
        int32_t unit;
        int32_t samplerUnit; // -1: the same as unit
        int32_t dimension;   // TextureDimension
    };

    struct ConstantBuffer
    {
        int32_t nameID = -1;
        DynamicArray<ValueParameter> valueParams{kMemShader};
        int32_t size = 0; // bytes
        int32_t bindIndex = -1;
    };

    // What a parameter adds to the value buffer.
    enum : int32_t
    {
        kVectorValueSize = 16,
        kMatrixValueSize = 68,
        kTextureValueSize = 88,
        kBufferValueSize = 8,
        kMaxArrayFloats = 16,
    };

    enum State : int32_t
    {
        kStateNew = 0,
        kStateChanged = 1, // added to since the last Finalize
        kStateFinalized = 2,
    };

    // Empty lists, every built-in entry empty, no values, state new.
    GpuProgramParameters();

    // Adds a vector (columns 1: a float) at location, to the global list
    // (constantBuffer -1) or to that constant buffer's list. The built-in
    // instance vector only fills its built-in entry. An ordinary property's ID
    // goes into usedProperties (may be null), whose byte count grows by the
    // value size when the ID is new. A constant-buffer index that does not
    // exist logs an error and adds nothing.
    void AddVectorParam(int location, ShaderParamType type, int columns, const char* name, int constantBuffer,
                        SortedIntSet* usedProperties);
    // The same for a matrix (the built-in instance matrices only fill their
    // built-in entries).
    void AddMatrixParam(int location, ShaderParamType type, const char* name, int rows, int columns,
                        int constantBuffer, SortedIntSet* usedProperties);
    void AddTextureParam(int unit, int samplerUnit, const char* name, TextureDimension dimension,
                         SortedIntSet* usedProperties);
    void AddBufferParam(int location, const char* name, SortedIntSet* usedProperties);
    // Appends a constant buffer and returns its index.
    int AddConstantBuffer(const char* name, int size, int bindIndex);
    // Removes every constant buffer with its parameters (their values leave
    // the value buffer size).
    void ClearConstantBuffers();

    // Sorts every list by name ID and builds the lookup keys; state becomes
    // finalised. Only does work while the state is "changed".
    void Finalize();
    void FinalizeIfNeeded()
    {
        if (m_State == kStateChanged)
            Finalize();
    }

    // The value parameter of nameID (a linear scan of the keys, so finalise
    // first), and through constantBuffer the index of the constant buffer it
    // lives in (-1: the global list). Null when none.
    const ValueParameter* FindParam(int nameID, int* constantBuffer) const;
    // The first texture parameter with both nameID and dimension; null when none.
    const TextureParameter* FindTextureParam(int nameID, TextureDimension dimension) const;

    // Writes the values of every parameter from sheet into buffer (which must
    // hold GetValuesSize() bytes) and returns the end of what was written.
    // bufferStart is where patch positions count from. With a recorder, every
    // value that came from the global sheet, a built-in value or a default is
    // registered as a patch; a texture that only the default answered sets
    // *unresolved (may be null). Finalises first when needed.
    uint8_t* PrepareValues(const Shadewright::PropertySheet* sheet, uint8_t* buffer, const uint8_t* bufferStart,
                           GfxPatchRecorder* recorder, bool* unresolved);

    const DynamicArray<ValueParameter>& GetValueParams() const { return m_ValueParams; }
    const DynamicArray<uint64_t>& GetSortedKeys() const { return m_SortedKeys; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    // (location << 32) | name ID per buffer parameter.
    const DynamicArray<uint64_t>& GetBufferParams() const { return m_BufferParams; }
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    State GetState() const { return m_State; }

private:
    DynamicArray<ValueParameter>* FindList(int constantBuffer, const char* name);
    int ConstantBufferNameID(int constantBuffer) const;
    void AddValueParam(DynamicArray<ValueParameter>& list, int nameID, int location, ShaderParamType type,
                       int rows, int columns, int valueSize, SortedIntSet* usedProperties);

    DynamicArray<ValueParameter> m_ValueParams{kMemShader};
    DynamicArray<uint64_t> m_SortedKeys{kMemShader};
    std::vector<TextureParameter> m_TextureParams;
    DynamicArray<uint64_t> m_BufferParams{kMemShader};
    std::vector<ConstantBuffer> m_ConstantBuffers;
    BuiltinShaderParamIndices m_BuiltinParams;
    int32_t m_ValuesSize = 0;
    State m_State = kStateNew;
};
