#pragma once
// GUIContent: what a control shows - text, tooltip and an image (a texture's
// instance ID, 0 none). Native controls take it by reference; the script
// bindings fill one shared record per call, pointing into the managed
// strings without copying.

#include "Runtime/Text/UTF16String.h"

#include <cstdint>
#include <string>

struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int32_t image = 0;

    GUIContent() = default;
    explicit GUIContent(const std::string& utf8Text, const std::string& utf8Tooltip = std::string(),
                        int32_t imageID = 0)
        : text(utf8Text), tooltip(utf8Tooltip), image(imageID)
    {
    }

    bool HasText() const { return text.length > 0; }
    bool HasTooltip() const { return tooltip.length > 0; }
};
