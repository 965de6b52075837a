/*
 * Fills two tables of function pointers through which the shader code and the texture code call
 * each other. The adapters in the unnamed namespace forward to a Texture or a Shadewright::TexEnv.
 * InstallTextureShaderServices reads each table, replaces its own entries and stores the table
 * again, then has the render textures install theirs. Except in SetBuiltinTextureSlot, the
 * adapters dereference their object unchecked, so callers must pass non-null pointers.
 */
#include "Runtime/Textures/TextureShaderServices.h"

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTextureServices.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureServices.h"

#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/TexEnv.h"

namespace
{
void DescribeTextureObject(const Texture* texture, ShaderTextureInfo& out)
{
    out.textureID = texture->GetTextureID();
    out.dimension = texture->GetDimension();
    out.texelWidth = texture->GetTexelSizeX();
    out.texelHeight = texture->GetTexelSizeY();
    out.dataWidth = texture->GetImageWidth();
    out.dataHeight = texture->GetImageHeight();
    out.uvScaleX = texture->GetUVScaleX();
    out.uvScaleY = texture->GetUVScaleY();
    out.mipBias = texture->GetMipBias();
}

void AddTexEnvUser(Texture* texture, Shadewright::TexEnv* texEnv) { texture->AddTexEnv(texEnv); }

void RemoveTexEnvUser(Texture* texture, Shadewright::TexEnv* texEnv, int index) { texture->RemoveTexEnv(texEnv, index); }

void SetTextureFilterMode(Texture* texture, int mode) { texture->SetFilterMode(mode); }

void SetTexEnvBackReference(Shadewright::TexEnv* texEnv, Texture* texture, int index)
{
    texEnv->SetTextureBackReference(texture, index);
}

void SetTexEnvMipBias(Shadewright::TexEnv* texEnv, float mipBias) { texEnv->OnMipBiasChanged(mipBias); }

void SetTexEnvUVScale(Shadewright::TexEnv* texEnv, float x, float y) { texEnv->OnUVScaleChanged(x, y); }

// The texel-size vector is written by the built-in registration itself.
void SetBuiltinTextureSlot(Shadewright::TexEnv* texEnv, Texture* texture)
{
    // A null environment is accepted here and the call does nothing.
    if (texEnv)
        texEnv->AssignFromTexture(texture, nullptr, -1);
}
} // namespace

void InstallTextureShaderServices()
{
    // Works on a local copy; the new entries take effect together when SetShaderRuntimeServices
    // stores it.
    ShaderRuntimeServices shaders = GetShaderRuntimeServices();
    shaders.describeTexture = &DescribeTextureObject;
    shaders.addTexEnvUser = &AddTexEnvUser;
    shaders.removeTexEnvUser = &RemoveTexEnvUser;
    shaders.getDefaultTextureID = &GetDefaultTextureForDimension;
    shaders.setTextureFilterMode = &SetTextureFilterMode;
    SetShaderRuntimeServices(shaders);

    TextureServices textures = GetTextureServices();
    textures.setTexEnvBackReference = &SetTexEnvBackReference;
    textures.setTexEnvMipBias = &SetTexEnvMipBias;
    textures.setTexEnvUVScale = &SetTexEnvUVScale;
    textures.setBuiltinTextureSlot = &SetBuiltinTextureSlot;
    SetTextureServices(textures);
    // Called after both tables are stored, so a table read back from here on already holds the
    // entries above.
    InstallRenderTextureServices();
}
