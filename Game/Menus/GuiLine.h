#pragma once
// Game.GuiLine: straight lines for GUI-pass code, in GUI coordinates (pixels,
// origin top left, y down). A line is one 1 x 1 white texture drawn through
// the GUI matrix scaled to the segment's length and width and turned to its
// direction, tinted by the colour; the GUI matrix and colour are the same
// after a call as before it. The rect forms draw the rect's diagonal from
// its top-left to its bottom-right corner. Without a colour a line takes
// the GUI content colour of the call, without a width 1 pixel. A line of
// no length (A = B) or no width draws nothing.
//
// Main thread only, during a GUI event; the one texture is shared.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Texture2D;
}

namespace Game
{
using namespace Aotrun;

class GuiLine : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GuiLine, KeltoEngine::ScriptBehaviour)

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // Made on first use and again whenever it no longer exists.
        KELTO_FIELD(public, Ref<KeltoEngine::Texture2D>, lineTexture);
    };
    KELTO_STATICS(StaticFields)

    KELTO_METHOD(public_static, void, DrawLine, (KeltoEngine::Rect rect));
    KELTO_METHOD(public_static, void, DrawLine, (KeltoEngine::Rect rect, KeltoEngine::Color color));
    KELTO_METHOD(public_static, void, DrawLine, (KeltoEngine::Rect rect, float width));
    KELTO_METHOD(public_static, void, DrawLine, (KeltoEngine::Rect rect, KeltoEngine::Color color, float width));
    KELTO_METHOD(public_static, void, DrawLine, (KeltoEngine::Vector2 pointA, KeltoEngine::Vector2 pointB));
    KELTO_METHOD(public_static, void, DrawLine,
                 (KeltoEngine::Vector2 pointA, KeltoEngine::Vector2 pointB, KeltoEngine::Color color));
    KELTO_METHOD(public_static, void, DrawLine, (KeltoEngine::Vector2 pointA, KeltoEngine::Vector2 pointB, float width));
    KELTO_METHOD(public_static, void, DrawLine,
                 (KeltoEngine::Vector2 pointA, KeltoEngine::Vector2 pointB, KeltoEngine::Color color, float width));
};
} // namespace Game
