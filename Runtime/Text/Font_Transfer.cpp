// Font's serialized form.
#include "Runtime/Text/Font.h"

#include "Runtime/Textures/Texture.h"
#include "Runtime/Shaders/Material.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <cmath>

namespace
{
// The stored size is a float; the font holds it truncated toward zero (a
// value outside int32 reads as 0).
int32_t TruncateFontSize(float value)
{
    if (!(std::fabs(value) < 2147483648.0f))
        return 0;
    return int32_t(value);
}
} // namespace

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");

    // A dynamic font's glyphs live only in its texture: never stored, and
    // dropped when a file holds some.
    if constexpr (TransferFunction::IsReading())
    {
        if (IsDynamic())
        {
            CharacterInfos dropped;
            transfer.Transfer(dropped, "m_CharacterRects");
        }
        else
            transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        CharacterInfos none;
        transfer.Transfer(IsDynamic() ? none : m_CharacterRects, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");

    transfer.Transfer(m_Texture, "m_Texture", kMetaHidden);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kMetaHidden);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kMetaHidden);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        CloseFaces(); // they read the bytes about to be replaced
    transfer.Transfer(m_FontData, "m_FontData", kMetaHidden);
    transfer.Align();
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kMetaHidden);
    if constexpr (TransferFunction::IsReading())
        m_FontSize = TruncateFontSize(fontSize);
    transfer.Transfer(m_Ascent, "m_Ascent", kMetaHidden);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kMetaHidden);
    transfer.Transfer(m_FontNames, "m_FontNames", kMetaHidden);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kMetaHidden);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Font)
