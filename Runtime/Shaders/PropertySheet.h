#pragma once
// Shadewright::PropertySheet: the values shaders read by property name
// (FastPropertyName IDs): floats, vectors (colours are vectors), float arrays
// (matrices are arrays of 16), textures with their texture environments, and
// buffer handles. Every material and every runtime shader (its property
// defaults) owns one, and one global sheet holds the values set for all
// shaders at once (ShadewrightRuntime.h).
//
// A texture property N also keeps two derived vectors in the sheet:
// N + "_ST" (tiling x UV scale, offset), starting (1, 1, 0, 0), and
// N + "_TexelSize" (texel width, texel height, width, height), starting
// (1, 1, 1, 1). When such a name is a built-in device vector the device's
// value is used instead.
//
// The value look-ups below resolve a name against the device's built-in
// values, the sheet, the global sheet and a default, and report the source:
// kValueSourceSheet 0, kValueSourceGlobal 1, kValueSourceBuiltin 2,
// kValueSourceNoName 3 (name -1), kValueSourceDefault 4.
//
// Reference counted (ThreadSharedObject): the creator holds the first
// reference; the last Release destroys the sheet. Main thread only; values
// live at fixed addresses while the sheet lives (float arrays excepted: they
// move when the float buffer grows).

#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/ThreadSharedObject.h"
#include "Runtime/Shaders/PropertyMap.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include <cstddef>
#include <cstdint>

namespace Shadewright
{
enum ValueSource : int
{
    kValueSourceSheet = 0,
    kValueSourceGlobal = 1,
    kValueSourceBuiltin = 2,
    kValueSourceNoName = 3,
    kValueSourceDefault = 4,
};

class PropertySheet : public ThreadSharedObject
{
public:
    // One texture property: its environment (owned by the sheet) and its two
    // derived vectors, each either in this sheet's vector map or, when the
    // derived name is a built-in vector, that built-in's position.
    struct TexEnvEntry
    {
        TexEnv* texEnv = nullptr;
        float* scaleOffset = nullptr;
        float* texelSize = nullptr;
        int32_t scaleOffsetBuiltin = -1;
        int32_t texelSizeBuiltin = -1;
    };

    struct FloatArrayRange
    {
        int32_t offset;
        int32_t count;
    };

    // Empty, no owner material.
    PropertySheet();
    // Copies every value; each texture environment is copied (joining its
    // texture's user list) and owned by the new sheet, with its derived
    // vectors in the new sheet. No owner material.
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;

    // --- Setting values; each adds the name when it is absent.
    void SetFloat(int name, float value);
    void SetVector(int name, const float value[4]);
    void SetVectorXYZW(int name, float x, float y, float z, float w);
    // One component (0..3); an absent name starts as (0, 0, 0, 0).
    void SetVectorComponent(int name, int component, float value);
    // count floats. A name whose stored count is at least count keeps its
    // place; otherwise it gets a new place at the end of the float buffer.
    // When such a move leaves more unreferenced floats than referenced ones,
    // the buffer is compacted (arrays keep their order, offsets change).
    void SetFloatArray(int name, int count, const float* values);
    // Marks a vector property as a colour.
    void AddColorProperty(int name);
    // 0 unsets the buffer property.
    void SetBuffer(int name, uint64_t handle);

    // Binds texture (null unbinds) to the texture property name and sets its
    // derived vectors; logs "Error assigning %s texture to %s texture property
    // '%s': Dimensions must match" when the texture's dimension differs from
    // a declared dimension other than 5 (the texture stays bound). Returns the
    // environment.
    TexEnv* SetTexture(int name, Texture* texture);
    // A device texture that is no texture object (light pre-pass surfaces):
    // 2D, with the given size, texel size and UV scale; ID 0 unbinds.
    TexEnv* SetTextureWithSize(int name, TextureID textureID, int width, int height, float texelWidth,
                               float texelHeight, float uvScaleX, float uvScaleY);
    TexEnv* SetTextureWithScaleOffset(int name, Texture* texture, float scaleX, float scaleY, float offsetX,
                                      float offsetY);
    // Tiling, offset or one of the four; the "_ST" vector follows.
    void SetTextureScale(int name, float x, float y);
    void SetTextureOffset(int name, float x, float y);
    void SetTextureScaleOffsetComponent(int name, int index, float value);

    // Enters a declared texture property with its environment (taking
    // ownership) and fills its derived vectors. An existing entry of that
    // name keeps its environment and env is deleted.
    TexEnvEntry& AddTexEnv(int name, TexEnv* env);
    // The entry of name, made with a new environment when absent.
    TexEnvEntry& GetOrCreateTexEnvEntry(int name);
    // Fills the derived-vector slots of entry that are still empty.
    void UpdateTextureDerivedValues(int name, TexEnvEntry& entry);
    // The entry's derived vectors (a built-in one lives in the current device;
    // null when there is none).
    float* GetScaleOffsetVector(const TexEnvEntry& entry) const;
    float* GetTexelSizeVector(const TexEnvEntry& entry) const;

    // --- Plain reads of this sheet (no built-ins, no global sheet).
    // The value, or a shared 0 / (0, 0, 0, 0) / 0.
    const float& GetFloat(int name) const;
    const Vector4f& GetVector(int name) const;
    const uint64_t& GetBuffer(int name) const;
    // The floats and their count, or null (count 0).
    const float* GetFloatArray(int name, int& count) const;
    TexEnv* GetTexEnv(int name) const;
    const TexEnvEntry* GetTexEnvEntry(int name) const;
    bool IsColorProperty(int name) const;
    // Among floats, vectors, float arrays, textures or buffers (the colour
    // marks alone do not count).
    bool HasProperty(int name) const;
    // An estimate in bytes.
    size_t GetMemorySize() const;

    // --- Iteration (in name order) for materials and tests.
    const PropertyMap<float>& GetFloats() const { return m_Floats; }
    const PropertyMap<Vector4f>& GetVectors() const { return m_Vectors; }
    const PropertyMap<FloatArrayRange>& GetFloatArrays() const { return m_FloatArrays; }
    const PropertyMap<TexEnvEntry>& GetTexEnvs() const { return m_TexEnvs; }
    const PropertyMap<uint64_t>& GetBuffers() const { return m_Buffers; }
    const DynamicArray<float>& GetFloatBuffer() const { return m_FloatBuffer; }

    Kelto::Material* GetOwnerMaterial() const { return m_OwnerMaterial; }
    void SetOwnerMaterial(Kelto::Material* material) { m_OwnerMaterial = material; }

protected:
    // Deletes the texture environments (leaving their textures' user lists).
    ~PropertySheet() override;

private:
    void CompactFloatBuffer();
    void RefreshScaleOffset(const TexEnvEntry& entry);
    void SetTexelSize(const TexEnvEntry& entry, float x, float y, float z, float w);

    PropertyMap<float> m_Floats;
    PropertyMap<Vector4f> m_Vectors;
    PropertyMap<FloatArrayRange> m_FloatArrays;
    DynamicArray<float> m_FloatBuffer{kMemDynamicArray};
    size_t m_LiveFloats = 0; // floats some array refers to
    PropertyMap<TexEnvEntry> m_TexEnvs;
    PropertyMap<uint8_t> m_ColorNames;
    PropertyMap<uint64_t> m_Buffers;
    Kelto::Material* m_OwnerMaterial = nullptr;
};

// --- Value look-ups. sheet may be null (only the built-ins, the global sheet
// and the defaults answer then). The results stay valid until the sheets or
// the device's built-in values change.
// Built-in vector, sheet, global sheet; default 0.
inline const float& GetFloatValue(const PropertySheet* sheet, int name, int& source);
// Built-in vector, sheet, global sheet; default (0, 0, 0, 0).
inline const Vector4f& GetVectorValue(const PropertySheet* sheet, int name, int& source);
// The parts of those look-ups past the sheet: an ordinary name in the global
// sheet, else the default; and -1 or a built-in name.
const float& GetGlobalFloatValue(int name, int& source);
const Vector4f& GetGlobalVectorValue(int name, int& source);
const float& GetSpecialFloatValue(int name, int& source);
const Vector4f& GetSpecialVectorValue(int name, int& source);
// Built-in matrix (count min(wanted, 16)); the sheet's or global sheet's array
// when it holds at least wanted floats or more than 16 are wanted (count
// min(held, wanted)); default the 4 x 4 identity (count min(wanted, 16)).
const float* GetFloatArrayValue(const PropertySheet* sheet, int name, int wanted, int& count, int& source);
// A non-zero handle of the sheet or the global sheet; default 0.
const uint64_t& GetBufferValue(const PropertySheet* sheet, int name, int& source);
// The environment that fits (has an assigned texture of dimension, 5 = any):
// built-in, the sheet's, its default texture's, the global sheet's, else the
// default environment of the dimension. Null only before
// InitializeShadewright.
TexEnv* GetTexEnvValue(const PropertySheet* sheet, int name, int dimension, int& source);
TexEnv* GetTexEnvAnyDimension(int name, const PropertySheet* sheet);
// The current dimension and texture generation mode of the environment of
// name (the sheet's, else the global sheet's; a built-in's for built-in
// names), whether or not a texture is assigned; -1 and -1 when none exists.
void GetTexEnvDimensionAndTexGen(const PropertySheet* sheet, int name, int& dimension, int& texGen);

// Every draw reads several values: a name the sheet holds is answered here.
template<class T>
inline const T& LookupSheetFirst(const PropertySheet* sheet, const PropertyMap<T>& (PropertySheet::*map)() const,
                                 int name, int& source, const T& (*special)(int, int&),
                                 const T& (*global)(int, int&))
{
    if (uint32_t(name) >= 0x40000000u)
        return special(name, source);
    if (sheet)
    {
        if (const T* value = (sheet->*map)().Find(name))
        {
            source = kValueSourceSheet;
            return *value;
        }
    }
    return global(name, source);
}

inline const float& GetFloatValue(const PropertySheet* sheet, int name, int& source)
{
    return LookupSheetFirst<float>(sheet, &PropertySheet::GetFloats, name, source, &GetSpecialFloatValue,
                                   &GetGlobalFloatValue);
}

inline const Vector4f& GetVectorValue(const PropertySheet* sheet, int name, int& source)
{
    return LookupSheetFirst<Vector4f>(sheet, &PropertySheet::GetVectors, name, source, &GetSpecialVectorValue,
                                      &GetGlobalVectorValue);
}
} // namespace Shadewright
