// GUIStyle: fonts and measuring for automatic layout.

#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyleFonts.h"
#include "Runtime/IMGUI/GUIStyle_Local.h"
#include "Runtime/IMGUI/GUITextServices.h"
#include "Runtime/IMGUI/IMGUIState.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture.h"

#include "Runtime/Objects/ConversionHelpers.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Color32.h"

#include <algorithm>
#include <cmath>

namespace
{
// Replaced as a whole by SetGUITextServices. The entries start out null, so test an entry before
// calling it.
GUITextServices s_TextServices;

float SnapGUI(float v) { return std::floor(v + 0.5f); }

// The live texture of an image ID, or null.
Texture* ResolveImage(int32_t instanceID)
{
    // ID 0 means no image and skips the dereference.
    return instanceID ? PPtr<Texture>(instanceID).Dereference() : nullptr;
}

// Empty text is answered without calling the service, and a failed call discards whatever it wrote
// to extents.
Vector2f MeasureText(const GUITextRequest& request)
{
    Vector2f extents(0.0f, 0.0f);
    if (request.text && request.text->length > 0 && s_TextServices.measure && s_TextServices.measure(request, &extents))
        return extents;
    return Vector2f(0.0f, 0.0f);
}
} // namespace

const GUITextServices& GetGUITextServices() { return s_TextServices; }

void SetGUITextServices(const GUITextServices& services) { s_TextServices = services; }

uint32_t GUIColorToRGBA32(const ColorRGBA& color)
{
    Color32 packed;
    ConvertColorToColor32(color, packed);
    return packed.AsUInt32();
}

ColorRGBA GetGUIMeasuringColor(const IMGUIState& state, const GUIStyle& style)
{
    ColorRGBA color = state.color * state.contentColor * style.GetState(kGUIStateNormal).textColor;
    if (!state.enabled)
        color.a *= 0.5f;
    return color;
}

GUITextRequest MakeGUITextRequest(const GUIStyle& style, const GUIContent& content, const Rectf& contentRect,
                                  uint32_t color)
{
    GUITextRequest request;
    // The request points at the content's text instead of copying it, so content must outlive the
    // request.
    request.text = &content.text;
    request.font = style.GetFont();
    request.anchor = style.alignment;
    request.alignment = style.alignment % 3;
    request.richText = style.richText;
    request.color = color;
    request.fontSize = style.fontSize;
    request.fontStyle = style.fontStyle;
    // Without word wrap the width keeps its default of 0 and the text stays on unbroken lines.
    if (style.wordWrap)
    {
        request.wrapWidth = contentRect.width;
        if (style.imagePosition == kGUIImageLeft)
        {
            if (const Texture* image = ResolveImage(content.image))
            {
                const float iw = static_cast<float>(image->GetImageWidth());
                const float ih = static_cast<float>(image->GetImageHeight());
                // The image is scaled to fit as if it had the area to itself, and its rounded
                // width is then taken from the line width. In an area of 200 by 50 an image of 100
                // by 100 gets scale 0.5, which leaves 150 for the text.
                const float scale = std::clamp(std::min(contentRect.width / iw, contentRect.height / ih), 0.0f, 1.0f);
                request.wrapWidth -= SnapGUI(iw * scale);
            }
        }
    }
    return request;
}

bool GUIStyleHasNoText(const GUIStyle& style) { return style.wordWrap && style.imagePosition == kGUIImageOnly; }

Vector2f MeasureGUIStyleText(const GUIStyle& style, const GUIContent& content, const Rectf& contentRect, uint32_t color)
{
    if (GUIStyleHasNoText(style))
        return Vector2f(0.0f, 0.0f);
    return MeasureText(MakeGUITextRequest(style, content, contentRect, color));
}

Vector2f GetGUIImageSize(int32_t instanceID)
{
    const Texture* image = ResolveImage(instanceID);
    if (!image)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(static_cast<float>(image->GetImageWidth()), static_cast<float>(image->GetImageHeight()));
}

// A style whose own font is unset or no longer resolves uses the GUI default. The result is null
// when that is missing too, so callers have to test it.
Font* GUIStyle::GetFont() const
{
    if (font.instanceID)
    {
        if (Font* own = PPtr<Font>(font.instanceID).Dereference())
            return own;
    }
    return GetGUIDefaultFont();
}

float GUIStyle::GetLineHeight() const
{
    const Font* f = GetFont();
    return f ? f->GetLineSpacing(fontSize) : 0.0f;
}

// Combines the natural sizes of text and image by image position, then adds the padding. Each
// fixed dimension replaces the result on its own axis; when both are set nothing needs measuring.
Vector2f GUIStyle::CalcSize(const IMGUIState& state, const GUIContent& content) const
{
    if (fixedWidth != 0.0f && fixedHeight != 0.0f)
        return Vector2f(fixedWidth, fixedHeight);
    Vector2f text(0.0f, 0.0f);
    if (content.HasText() && imagePosition != kGUIImageOnly)
        text = MeasureGUIStyleText(*this, content, GetContentRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f)),
                                   GUIColorToRGBA32(GetGUIMeasuringColor(state, *this)));
    Vector2f image(0.0f, 0.0f);
    if (imagePosition != kGUITextOnly)
        image = GetGUIImageSize(content.image);
    Vector2f size(0.0f, 0.0f);
    switch (imagePosition)
    {
    case kGUIImageLeft: size = Vector2f(text.x + image.x, std::max(text.y, image.y)); break;
    case kGUIImageAbove: size = Vector2f(std::max(text.x, image.x), text.y + image.y); break;
    case kGUIImageOnly: size = image; break;
    case kGUITextOnly: size = text; break;
    default: break;
    }
    // With neither image nor text the height would be 0. One line height is used instead, so an
    // empty control is as tall as one with a line of text.
    const bool hasImage = content.image != 0 && image.x > 0.0f;
    if (imagePosition != kGUIImageOnly && !hasImage && !content.HasText())
        size.y = GetLineHeight();
    const RectOffset& padding = GetPadding();
    // A fixed size already includes the padding: with fixedWidth 50, text 30 wide and padding 4 +
    // 4 the width is 50, while without it the width is 38.
    size.x = fixedWidth != 0.0f ? fixedWidth : size.x + static_cast<float>(padding.GetHorizontal());
    size.y = fixedHeight != 0.0f ? fixedHeight : size.y + static_cast<float>(padding.GetVertical());
    return size;
}

// Unlike CalcSize, this lays the text out in a given width, so wrapped text counts with the lines
// it takes there.
float GUIStyle::CalcHeight(const IMGUIState& state, const GUIContent& content, float width) const
{
    if (fixedHeight != 0.0f)
        return fixedHeight;
    const float imageHeight = GetGUIImageSize(content.image).y;
    // The height of 1000 matters only for a wrapping style with the image at the left, where it
    // takes part in scaling the image that narrows the text.
    const float textHeight = MeasureGUIStyleText(*this, content, GetContentRect(Rectf(0.0f, 0.0f, width, 1000.0f)),
                                                 GUIColorToRGBA32(GetGUIMeasuringColor(state, *this)))
                                 .y;
    float height = 0.0f;
    switch (imagePosition)
    {
    case kGUIImageLeft: height = std::max(textHeight, imageHeight); break;
    case kGUIImageAbove: height = imageHeight + textHeight; break;
    case kGUIImageOnly: height = imageHeight; break;
    case kGUITextOnly: height = textHeight; break;
    default: break;
    }
    return height + static_cast<float>(GetPadding().GetVertical());
}

// Gives automatic layout the range it may choose a width from. The text is measured once,
// unwrapped, and that width is the upper limit before image and padding are added.
void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth) const
{
    float low = 0.0f;
    float high = 0.0f;
    // A fixed width pins both limits, and no padding is added to it.
    if (fixedWidth != 0.0f)
    {
        low = high = fixedWidth;
    }
    else
    {
        // Built by hand instead of through MakeGUITextRequest, because that would set a wrap width
        // for wrapping styles, and here no width is known yet.
        GUITextRequest request;
        request.text = &content.text;
        request.font = GetFont();
        request.anchor = alignment;
        request.alignment = 3;
        request.richText = richText;
        // Size and style belong to the style's own font. When that font cannot be resolved and the
        // default one stands in, both are passed as 0.
        const bool ownFont = font.instanceID != 0 && request.font == PPtr<Font>(font.instanceID).Dereference();
        request.fontSize = ownFont ? fontSize : 0;
        request.fontStyle = ownFont ? fontStyle : 0;
        const float width = MeasureText(request).x;
        high = width;
        // Wrapping text may shrink to 32 pixels: a measured width of 120 gives the range 32 to
        // 120, while 20 gives 20 for both limits.
        low = wordWrap && width >= 32.0f ? 32.0f : width;
        const float imageWidth = GetGUIImageSize(content.image).x;
        if (imageWidth > 0.0f)
        {
            // An image on its own replaces the text width, one above the text widens the range
            // where it is larger, and one at the left adds to it. A 16 pixel image at the left
            // turns 32 to 120 into 48 to 136.
            if (imagePosition == kGUIImageOnly)
            {
                low = high = imageWidth;
            }
            else if (imagePosition == kGUIImageAbove)
            {
                low = std::max(low, imageWidth);
                high = std::max(high, imageWidth);
            }
            else if (imagePosition == kGUIImageLeft)
            {
                low += imageWidth;
                high += imageWidth;
            }
        }
        low += static_cast<float>(GetPadding().GetHorizontal());
        high += static_cast<float>(GetPadding().GetHorizontal());
    }
    *minWidth = low;
    *maxWidth = high;
}

// Lays the text out through the same request builder as Draw, then shifts the answer by both
// offsets so that the cursor follows displaced or scrolled text. It returns (0, 0) when there is
// no service, when the style shows no text or when the service fails.
Vector2f GUIStyle::GetCursorPixelPosition(const IMGUIState& state, const Rectf& r, const GUIContent& content,
                                          int32_t index) const
{
    const GUITextServices& services = GetGUITextServices();
    if (!services.cursorPosition || GUIStyleHasNoText(*this))
        return Vector2f(0.0f, 0.0f);
    const Rectf contentRect = GetContentRect(r);
    const GUITextRequest request =
        MakeGUITextRequest(*this, content, contentRect, GUIColorToRGBA32(GetGUIMeasuringColor(state, *this)));
    Vector2f position(0.0f, 0.0f);
    if (!services.cursorPosition(request, contentRect, index, &position))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(position.x + contentOffset.x + clipOffset.x, position.y + contentOffset.y + clipOffset.y);
}
