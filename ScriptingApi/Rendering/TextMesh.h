#pragma once
// KeltoEngine.TextMesh: a 3D text component.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Component.h"

namespace KeltoEngine
{
class TextMesh : public Component
{
    KELTO_MANAGED_CLASS(TextMesh, Component)

    // Rebuilds the text mesh only when the text differs.
    KELTO_METHOD(public, void, set_text, (Ref<System::String> value));
};
} // namespace KeltoEngine
