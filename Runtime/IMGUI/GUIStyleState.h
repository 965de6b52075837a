#pragma once
// GUIStyleState: what one situation of a GUI style (normal, hover, ...)
// looks like: a background texture and a text colour. Serialized as
// "GUIStyleState": "m_Background" (PPtr<Texture2D>), "m_TextColor"
// ("ColorRGBA"). The texture is held as an instance ID, so an unloaded
// texture is reloaded on the next lookup and a destroyed one reads as none.

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Core/Math/ColorRGBA.h"

#include <cstddef>
#include <cstdint>

// An object reference kept as an instance ID and serialized like
// PPtr<className>, without needing the referenced class here.
template<const char* kTypeString>
struct GUIObjectReference
{
    static const char* GetTypeString() { return kTypeString; }
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinStreamSize = 8;

    int32_t instanceID = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }

    friend bool operator==(const GUIObjectReference&, const GUIObjectReference&) = default;
};

inline constexpr char kGUITexture2DReferenceType[] = "PPtr<Texture2D>";
inline constexpr char kGUIFontReferenceType[] = "PPtr<Font>";
using GUITextureReference = GUIObjectReference<kGUITexture2DReferenceType>;
using GUIFontReference = GUIObjectReference<kGUIFontReferenceType>;

struct GUIStyleState
{
    static const char* GetTypeString() { return "GUIStyleState"; }
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinStreamSize = 24;

    GUITextureReference background;
    ColorRGBAf textColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);

    bool HasBackground() const { return background.instanceID != 0; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(background, "m_Background");
        transfer.Transfer(textColor, "m_TextColor");
    }

    friend bool operator==(const GUIStyleState&, const GUIStyleState&) = default;
};
