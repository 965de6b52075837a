#pragma once
// GLTextureSettings: the sampler settings every texture carries, serialized
// under that type name as four 32-bit fields.

#include <cstddef>
#include <cstdint>

struct GLTextureSettings
{
    static constexpr const char* kTypeName = "GLTextureSettings";
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 16;

    int32_t m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;      // requested anisotropy; 0 turns it off for the texture
    float m_MipBias = 0.0f;   // handed to the texture environments that show the texture
    int32_t m_WrapMode = 0;   // 0 repeat, 1 clamp

    void Reset() { *this = GLTextureSettings(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};
