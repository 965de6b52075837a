/*
 * Keeps the state of a texture property and turns it into the record a texture unit is drawn with.
 * Assign picks the texture ID, falling back to a default by name, and takes UV scale and mip bias
 * from the texture object; the transform setters keep tiling and offset in step with the matrix
 * elements they feed; PrepareData combines these into a matrix and flags. m_Texture and
 * m_UserIndex together record a place in a texture's user list, where the index is needed to leave
 * again. Changes announced by the texture update the stored values first and then reach the owning
 * material.
 */
#include "Runtime/Shaders/TexEnv.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include <cmath>
#include <cstring>

namespace Shadewright
{
namespace
{
const float kNearOne = 1e-6f;

bool IsNonEmpty(const char* text)
{
    return text && text[0] != '\0';
}

// What stands in for an unassigned texture: the global sheet's environment of
// the default texture's name, or the device's built-in one for a built-in
// name; 0 when there is none.
TextureID DefaultTextureIDOf(int defaultName)
{
    // -1 has to be caught first: as uint32_t it has all bits set and would pass the kind test
    // below as a built-in name.
    if (defaultName == -1)
        return TextureID();
    const TexEnv* fallback = nullptr;
    if ((uint32_t(defaultName) & FastPropertyName::kKindMask) != 0)
        fallback = GetDeviceBuiltinTexEnv(defaultName);
    else if (const PropertySheet* global = GetGlobalPropertySheet())
        fallback = global->GetTexEnv(defaultName);
    return fallback ? fallback->GetTextureID() : TextureID();
}
} // namespace

TexEnv::TexEnv() = default;

TexEnv::TexEnv(const TexEnv& other)
    : m_Dimension(other.m_Dimension),
      m_DeclaredDimension(other.m_DeclaredDimension),
      m_AssignedTextureID(other.m_AssignedTextureID),
      m_TextureID(other.m_TextureID),
      m_OwnerSheet(other.m_OwnerSheet),
      m_ScaleOffset(other.m_ScaleOffset),
      m_MipBias(other.m_MipBias),
      m_MatrixName(other.m_MatrixName),
      m_Identity(other.m_Identity),
      m_TexGen(other.m_TexGen),
      m_DefaultTextureName(other.m_DefaultTextureName)
{
    std::memcpy(m_UVScale, other.m_UVScale, sizeof(m_UVScale));
    std::memcpy(m_Matrix, other.m_Matrix, sizeof(m_Matrix));
    std::memcpy(m_Tiling, other.m_Tiling, sizeof(m_Tiling));
    std::memcpy(m_Offset, other.m_Offset, sizeof(m_Offset));
    // m_Texture and m_UserIndex are left out of the copied fields, because the source's index is
    // the source's own place in the list; Register lets the copy get its own.
    if (other.m_Texture)
        Register(other.m_Texture);
}

TexEnv::~TexEnv()
{
    Unregister();
}

void TexEnv::InitFromProperty(const char* defaultTextureName, const char* matrixName, int texGenMode, int dimension)
{
    FastPropertyName name;
    if (IsNonEmpty(defaultTextureName))
        name.Init(defaultTextureName);
    m_DefaultTextureName = name.index;
    if (IsNonEmpty(matrixName))
    {
        FastPropertyName matrix(matrixName);
        m_MatrixName = matrix.index;
        m_Identity = false;
    }
    else
    {
        m_MatrixName = -1;
        m_Identity = true;
    }
    m_TexGen = texGenMode;
    m_Dimension = dimension;
    m_DeclaredDimension = dimension;
}

void TexEnv::Register(Texture* texture)
{
    // Both fields are set before the service call, since the texture may answer through
    // SetTextureBackReference during it; resetting the index afterwards would erase the place just
    // given, and Unregister would then skip the removal.
    m_Texture = texture;
    m_UserIndex = -1;
    const ShaderRuntimeServices& services = GetShaderRuntimeServices();
    if (services.addTexEnvUser)
        services.addTexEnvUser(texture, this);
}

void TexEnv::Unregister()
{
    if (!m_Texture)
        return;
    // An index of -1 means no place in the list was reported, so there is no entry to remove; the
    // fields are cleared in either case.
    const ShaderRuntimeServices& services = GetShaderRuntimeServices();
    if (services.removeTexEnvUser && m_UserIndex >= 0)
        services.removeTexEnvUser(m_Texture, this, int(m_UserIndex));
    m_Texture = nullptr;
    m_UserIndex = -1;
}

void TexEnv::SetTextureBackReference(Texture* texture, int index)
{
    m_Texture = texture;
    m_UserIndex = texture ? index : -1;
}

void TexEnv::Assign(TextureID textureID, int dimension, Texture* texture, float* scaleOffset)
{
    m_ScaleOffset = scaleOffset;
    m_AssignedTextureID = textureID;
    if (textureID.IsValid())
        m_TextureID = textureID;
    else
        m_TextureID = DefaultTextureIDOf(m_DefaultTextureName);

    m_Dimension = dimension;
    // Neutral values come first, so an assignment without a texture object does not keep the
    // previous texture's UV scale and mip bias.
    m_UVScale[0] = m_UVScale[1] = 1;
    m_MipBias = 0;
    if (!texture)
    {
        // The earlier texture's notifications would no longer describe what is bound.
        Unregister();
        return;
    }
    const ShaderTextureInfo info = DescribeTexture(texture);
    m_UVScale[0] = info.uvScaleX;
    m_UVScale[1] = info.uvScaleY;
    m_MipBias = info.mipBias;
    // Assigning the same object again keeps its list entry and index. For another one the old
    // entry must go first, because Register overwrites m_Texture, which the removal needs.
    if (texture != m_Texture)
    {
        Unregister();
        Register(texture);
    }
    if (m_DeclaredDimension != kTexDimAny && info.dimension != m_DeclaredDimension)
        ErrorString(FormatString("Error assigning %s texture to %s texture property: Dimensions must match",
                                 GetTextureDimensionName(info.dimension),
                                 GetTextureDimensionName(m_DeclaredDimension)));
}

void TexEnv::SetScale(float x, float y)
{
    // Both axes must be near 1 to snap; (1, 2) is stored as given. m_Identity is left alone, since
    // an offset may still be set.
    if (std::fabs(x - 1.0f) < kNearOne && std::fabs(y - 1.0f) < kNearOne)
    {
        m_Tiling[0] = m_Tiling[1] = 1;
        m_Matrix[0] = m_Matrix[5] = 1;
        return;
    }
    m_Tiling[0] = x;
    m_Tiling[1] = y;
    m_Identity = false;
    m_Matrix[0] = x;
    m_Matrix[5] = y;
}

void TexEnv::SetOffset(float x, float y)
{
    if (std::fabs(x) < kNearOne && std::fabs(y) < kNearOne)
    {
        m_Offset[0] = m_Offset[1] = 0;
        m_Matrix[12] = m_Matrix[13] = 0;
        return;
    }
    m_Offset[0] = x;
    m_Offset[1] = y;
    m_Identity = false;
    // The matrix is column-major, so 12 and 13 are the x and y translation, as 0 and 5 are the x
    // and y scale.
    m_Matrix[12] = x;
    m_Matrix[13] = y;
}

void TexEnv::SetScaleOffsetComponent(int index, float value)
{
    m_Identity = false;
    switch (index)
    {
    case 0: m_Tiling[0] = value; break;
    case 1: m_Tiling[1] = value; break;
    case 2: m_Offset[0] = value; break;
    case 3: m_Offset[1] = value; break;
    default: break;
    }
    // All four elements are rewritten from the stored tiling and offset, so values SetMatrix put
    // there are replaced even when one component changes.
    m_Matrix[0] = m_Tiling[0];
    m_Matrix[5] = m_Tiling[1];
    m_Matrix[12] = m_Offset[0];
    m_Matrix[13] = m_Offset[1];
}

void TexEnv::SetMatrix(const float matrix[16])
{
    // PrepareData prefers a matrix property over m_Matrix, so the name must go or the new matrix
    // would be ignored.
    m_MatrixName = -1;
    std::memcpy(m_Matrix, matrix, sizeof(m_Matrix));
    m_Identity = false;
}

void TexEnv::ResetTransform()
{
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m_Matrix, kIdentity, sizeof(m_Matrix));
    m_MatrixName = -1;
    m_Identity = true;
    m_Tiling[0] = m_Tiling[1] = 1;
    m_Offset[0] = m_Offset[1] = 0;
}

void TexEnv::SetTextureIDWithUVScale(TextureID textureID, float uvScaleX, float uvScaleY)
{
    m_TextureID = textureID;
    m_MipBias = 0;
    Unregister();
    m_UVScale[0] = uvScaleX;
    m_UVScale[1] = uvScaleY;
    m_ScaleOffset = nullptr;
}

void TexEnv::GetScaleOffset(float out[4]) const
{
    out[0] = m_Tiling[0] * m_UVScale[0];
    out[1] = m_Tiling[1] * m_UVScale[1];
    out[2] = m_Offset[0];
    out[3] = m_Offset[1];
}

void TexEnv::WriteScaleOffset()
{
    if (m_ScaleOffset)
        GetScaleOffset(m_ScaleOffset);
}

void TexEnv::MarkOwnerChanged()
{
    const ShaderRuntimeServices& services = GetShaderRuntimeServices();
    if (m_OwnerSheet && m_OwnerSheet->GetOwnerMaterial() && services.materialPropertiesChanged)
        services.materialPropertiesChanged(m_OwnerSheet->GetOwnerMaterial());
}

void TexEnv::OnMipBiasChanged(float bias)
{
    m_MipBias = bias;
    MarkOwnerChanged();
}

void TexEnv::OnUVScaleChanged(float x, float y)
{
    m_UVScale[0] = x;
    m_UVScale[1] = y;
    // The scale must be stored before this, as GetScaleOffset multiplies by it: tiling 2 with a
    // new UV scale of 0.5 writes 1. The material is notified once the vector is current.
    WriteScaleOffset();
    MarkOwnerChanged();
}

void TexEnv::PrepareData(int nameID, int matrixNameID, const PropertySheet* sheet, TextureBindingRecord& out)
{
    out = TextureBindingRecord();
    if (!m_TextureID.IsValid())
    {
        const ShaderRuntimeServices& services = GetShaderRuntimeServices();
        // The result is stored, so later draws skip the lookup; m_AssignedTextureID is not
        // touched, so HasAssignedTexture does not count this default.
        if (services.getDefaultTextureID)
            m_TextureID = services.getDefaultTextureID(m_DeclaredDimension);
        if (m_Dimension == kTexDimNone || m_Dimension == kTexDimAny)
            m_Dimension = kTexDim2D;
    }
    out.texture = m_TextureID;
    out.nameID = nameID;
    out.mipBias = m_MipBias;

    bool identity = m_Identity;
    const int matrixProperty = matrixNameID != -1 ? matrixNameID : m_MatrixName;
    if (matrixProperty == -1)
        std::memcpy(out.matrix, m_Matrix, sizeof(out.matrix));
    else
    {
        int count = 0;
        int source = 0;
        const float* values = GetFloatArrayValue(sheet, matrixProperty, 16, count, source);
        // Zeroed first because a property may hold fewer than 16 floats: with 4, elements 4 to 15
        // stay 0. The contents are not inspected, so such a matrix is never flagged as identity.
        std::memset(out.matrix, 0, sizeof(out.matrix));
        std::memcpy(out.matrix, values, size_t(count < 16 ? count : 16) * sizeof(float));
        identity = false;
    }
    if (m_UVScale[0] != 1.0f || m_UVScale[1] != 1.0f)
    {
        // Scales rows 0 and 1 of the column-major matrix, that is, the resulting u and v,
        // translation included: tiling 2 and offset 0.5 with UV scale 0.5 give 1 and 0.25.
        for (int i = 0; i < 16; i += 4)
        {
            out.matrix[i] *= m_UVScale[0];
            out.matrix[i + 1] *= m_UVScale[1];
        }
        identity = false;
    }
    out.flags = uint16_t((m_Dimension & TextureBindingRecord::kDimensionMask) |
                         ((m_TexGen << TextureBindingRecord::kTexGenShift) & TextureBindingRecord::kTexGenMask) |
                         (identity ? TextureBindingRecord::kIdentityMatrix : 0));
}

void TexEnv::AssignFromTexture(Texture* texture, Vector4f* texelSize, int builtinVector)
{
    if (!texture)
    {
        // A default texture may still stand in after this. The early return leaves texelSize and
        // the built-in vector with their earlier values.
        Assign(TextureID(), kTexDimNone, nullptr, nullptr);
        return;
    }
    const ShaderTextureInfo info = DescribeTexture(texture);
    Assign(info.textureID, info.dimension, texture, nullptr);
    const Vector4f texel(info.texelWidth, info.texelHeight, float(info.dataWidth), float(info.dataHeight));
    if (texelSize)
        *texelSize = texel;
    if (builtinVector != -1)
    {
        if (Vector4f* target = GetDeviceBuiltinVectorAt(builtinVector))
            *target = texel;
    }
}

const char* GetTextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension < 6 ? kNames[dimension] : "unknown";
}

bool IsTexEnvDimensionSupported(int dimension)
{
    return dimension != kTexDim3D || g_GraphicsCaps.has3DTextures;
}
} // namespace Shadewright
