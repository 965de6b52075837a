/*
 * Tracks the current text format as nested markup opens and closes. Init must run first, because
 * Apply copies the top entry and so needs a base format.
 */
#include "Runtime/Text/TextFormatStack.h"

#include "Runtime/Text/RichText.h"

void TextFormatStack::Init(Color32 color, int32_t size, int32_t style)
{
    m_Formats.clear();
    TextFormat format;
    format.style = style;
    format.color = color;
    format.size = size;
    m_Formats.push_back(format);
}

void TextFormatStack::Apply(const FormatChange& change)
{
    if (change.flags & kFormatClosing)
    {
        // The first entry is the base format and never goes.
        if (m_Formats.size() > 1)
            m_Formats.pop_back();
        return;
    }
    // Copying the top makes formats nest: italic inside bold gives style 1 | 2 = 3, and the
    // closing change brings back 1.
    TextFormat format = m_Formats.back();
    if (change.flags & kFormatBold)
        format.style |= 1;
    if (change.flags & kFormatItalic)
        format.style |= 2;
    if (change.flags & kFormatColor)
        format.color = change.color;
    if (change.flags & kFormatSize)
        format.size = change.size;
    if (change.flags & kFormatMaterial)
        format.material = change.material;
    m_Formats.push_back(format);
}
