/*
 * Builds a static font from literal glyph rectangles and advances, so layout results can be worked
 * out by hand.
 */
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/TextTestSupport.h"

Font* NewLayoutTestFont()
{
    Font* font = NewStaticFont();
    font->SetLineSpacing(10);
    font->SetAscent(8);
    const Rectf quad(0, 0, 10, -10);
    for (uint32_t c = 'A'; c <= 'z'; ++c)
    {
        // The range from A to z has six punctuation characters between Z and a; they get no glyph.
        if (c > 'Z' && c < 'a')
            continue;
        const bool turned = c == 'f';
        const Rectf uv = turned ? Rectf(0.1f, 0.2f, 0.3f, 0.4f) : Rectf(0, 0, 0.01f, 0.01f);
        font->AddCharacterInfo(uv, c == 'W' ? Rectf(0, 0, 7, -10) : quad, c, turned, 0, 0, c == 'W' ? 7.0f : 10.0f);
    }
    font->AddCharacterInfo(Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0), ' ', false, 0, 0, 5.0f);
    font->RebuildCharacterLookup();
    return font;
}
