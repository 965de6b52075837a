#pragma once
// Flare: a lens-flare asset of our own format. One texture holds the
// element images in a layout (0: one large and four small, 1: one large,
// two medium and eight small, n >= 2: a grid of (n - 1) x (n - 1)); each
// element is an image drawn at a position along the line from the light
// through the view centre, with a size, a colour and four switches.
//
// Thread: main thread only.

#include "Runtime/Core/Math/ColorRGBA.h"

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

#include <vector>

class Texture;

struct FlareElement
{
    static constexpr const char* kTypeName = "FlareElement";
    static constexpr bool kMightContainPPtr = false;

    int32_t m_ImageIndex = 0;
    float m_Position = 0.0f; // 0 at the light, 1 at the view centre
    float m_Size = 10.0f;
    ColorRGBA m_Color = ColorRGBA(1, 1, 1, 1);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class Flare : public NamedObject
{
    KELTO_DECLARE_OBJECT(Flare, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    Flare(MemLabel label, ObjectCreationMode mode);
    ~Flare() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int32_t GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int32_t layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }
    std::vector<FlareElement>& GetElements() { return m_Elements; }
    const std::vector<FlareElement>& GetElements() const { return m_Elements; }

    // Half a texel of the texture (0, 0 without one), computed on first use.
    void GetInsets(float& x, float& y);

private:
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    bool m_UseFog = true;
    std::vector<FlareElement> m_Elements;
    float m_InsetX = -1.0f;
    float m_InsetY = -1.0f;
};

// The texture-coordinate rectangle of image index of a layout, each side
// inset by (insetX, insetY); v counts from the top of the texture.
struct FlareImageRect
{
    float uMin, uMax, vMin, vMax;
};
FlareImageRect GetFlareImageRect(int32_t layout, int32_t index, float insetX, float insetY);
