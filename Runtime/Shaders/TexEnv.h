#pragma once
// Shadewright::TexEnv: the value of one texture property in a property sheet:
// which texture is bound and of what dimension, how its coordinates are
// transformed (tiling, offset, a texture matrix or a matrix property) and
// generated, and which texture stands in when none is assigned. While it uses
// a texture object it is in that texture's user list, so the texture's mip
// bias and UV scale changes reach it (OnMipBiasChanged, OnUVScaleChanged).
// Before a draw the device asks it for the unit's TextureBindingRecord
// (PrepareData).
//
// Dimension codes (TextureDimension): 0 "NONE", 1 "1D", 2 "2D", 3 "3D",
// 4 "cubemap", 5 "any". Main thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include <cstdint>

struct TextureBindingRecord;
struct Vector4f;

namespace Shadewright
{
class TexEnv
{
public:
    // No texture, current dimension 0, declared dimension 5 (any), identity
    // texture matrix, tiling (1, 1), offset (0, 0), UV scale (1, 1), mip bias
    // 0, no matrix property, no texture generation, no default texture.
    TexEnv();
    // Every field; when the source uses a texture object, the copy enters that
    // texture's user list too (under its own index).
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    // Leaves the texture's user list.
    ~TexEnv();

    // From a declared texture property: the default texture by name (null or
    // "" for none), the matrix property by name (null or "" for none: the
    // environment's own identity matrix), the texture generation mode and the
    // declared dimension (the current dimension becomes the same).
    void InitFromProperty(const char* defaultTextureName, const char* matrixName, int texGenMode, int dimension);

    // Binds texture ID (0 = none) of dimension. Without an ID the default
    // texture stands in: that of the global sheet's environment of the default
    // texture name, or of the device's built-in environment for a built-in
    // name. scaleOffset (may be null) is the property's "_ST" vector. With a
    // texture object the environment takes its UV scale and mip bias and joins
    // its user list (leaving another texture's); without one it leaves any
    // texture it was registered with. A texture whose dimension differs from a
    // declared dimension other than 5 logs "Error assigning %s texture to %s
    // texture property: Dimensions must match" and stays assigned.
    void Assign(TextureID textureID, int dimension, Texture* texture, float* scaleOffset);

    // Tiling; values within 1e-6 of 1 count as 1.
    void SetScale(float x, float y);
    // Offset; values within 1e-6 of 0 count as 0.
    void SetOffset(float x, float y);
    // One of (tiling x, tiling y, offset x, offset y), index 0..3.
    void SetScaleOffsetComponent(int index, float value);
    // A texture matrix of its own (16 floats, column-major); the matrix
    // property is dropped.
    void SetMatrix(const float matrix[16]);
    void SetTexGen(int mode) { m_TexGen = mode; }
    // Binds a device texture that is no texture object (text rendering): the
    // assigned ID stays, mip bias 0, out of any user list, the given UV scale,
    // no "_ST" vector.
    void SetTextureIDWithUVScale(TextureID textureID, float uvScaleX, float uvScaleY);

    // From the texture the environment uses (its user list).
    void OnMipBiasChanged(float bias);
    void OnUVScaleChanged(float x, float y);
    // The texture's answer to joining or leaving its user list: the texture
    // (null when left) and the place in its list.
    void SetTextureBackReference(Texture* texture, int index);

    // Fills the record of one texture unit for a draw: property nameID, the
    // matrix property matrixNameID (-1: the environment's own), values of
    // matrix properties from sheet (may be null). With no texture bound the
    // default texture of the declared dimension is bound here (for good), and
    // a current dimension of 0 or 5 becomes 2.
    void PrepareData(int nameID, int matrixNameID, const PropertySheet* sheet, TextureBindingRecord& out);

    // For the device's built-in environments: binds texture (null unbinds) and
    // writes its texel size (texel width, texel height, width, height) to
    // texelSize (may be null) and, unless builtinVector is -1, into that
    // built-in vector of the current device.
    void AssignFromTexture(Texture* texture, Vector4f* texelSize, int builtinVector);

    // --- State.
    int GetDimension() const { return m_Dimension; }
    void SetDimension(int dimension) { m_Dimension = dimension; }
    int GetDeclaredDimension() const { return m_DeclaredDimension; }
    void SetDeclaredDimension(int dimension) { m_DeclaredDimension = dimension; }
    TextureID GetAssignedTextureID() const { return m_AssignedTextureID; }
    TextureID GetTextureID() const { return m_TextureID; }
    // True when a texture was assigned explicitly (not only a default).
    bool HasAssignedTexture() const { return m_AssignedTextureID.IsValid(); }
    Texture* GetTexture() const { return m_Texture; }
    int64_t GetUserIndex() const { return m_UserIndex; }
    PropertySheet* GetOwnerSheet() const { return m_OwnerSheet; }
    void SetOwnerSheet(PropertySheet* sheet) { m_OwnerSheet = sheet; }
    float* GetScaleOffsetVector() const { return m_ScaleOffset; }
    // Where UV-scale changes write the "_ST" value (may be null).
    void SetScaleOffsetVector(float* vector) { m_ScaleOffset = vector; }
    void SetUVScale(float x, float y)
    {
        m_UVScale[0] = x;
        m_UVScale[1] = y;
    }
    float GetUVScaleX() const { return m_UVScale[0]; }
    float GetUVScaleY() const { return m_UVScale[1]; }
    float GetMipBias() const { return m_MipBias; }
    const float* GetMatrix() const { return m_Matrix; }
    int GetMatrixProperty() const { return m_MatrixName; }
    float GetTilingX() const { return m_Tiling[0]; }
    float GetTilingY() const { return m_Tiling[1]; }
    float GetOffsetX() const { return m_Offset[0]; }
    float GetOffsetY() const { return m_Offset[1]; }
    bool IsIdentity() const { return m_Identity; }
    int GetTexGen() const { return m_TexGen; }
    int GetDefaultTextureName() const { return m_DefaultTextureName; }
    void SetDefaultTextureName(int nameID) { m_DefaultTextureName = nameID; }
    // The "_ST" value: (tiling x times UV scale x, tiling y times UV scale y,
    // offset x, offset y).
    void GetScaleOffset(float out[4]) const;
    // Resets the texture matrix to identity, no matrix property, tiling (1, 1)
    // and offset (0, 0).
    void ResetTransform();

private:
    void Register(Texture* texture);
    void Unregister();
    void WriteScaleOffset();
    void MarkOwnerChanged();

    int32_t m_Dimension = kTexDimNone;
    int32_t m_DeclaredDimension = kTexDimAny;
    TextureID m_AssignedTextureID;
    TextureID m_TextureID;
    Texture* m_Texture = nullptr;
    int64_t m_UserIndex = -1;
    PropertySheet* m_OwnerSheet = nullptr;
    float* m_ScaleOffset = nullptr;
    float m_UVScale[2] = {1, 1};
    float m_MipBias = 0;
    float m_Matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t m_MatrixName = -1;
    float m_Tiling[2] = {1, 1};
    float m_Offset[2] = {0, 0};
    bool m_Identity = true;
    int32_t m_TexGen = 0;
    int32_t m_DefaultTextureName = -1;
};

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "unknown" for other codes.
const char* GetTextureDimensionName(int dimension);
// False only for 3D on a device without 3D textures.
bool IsTexEnvDimensionSupported(int dimension);
} // namespace Shadewright
