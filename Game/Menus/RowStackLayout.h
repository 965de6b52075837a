#pragma once
// Game.RowStackLayout: lays out list rows copied from a hand-placed first
// row. On Start, every active element of rows 1..n takes the pixel inset
// (GUI texture) or pixel offset (GUI text) of the first active element of
// row 0 with the same key, shifted by the row's index times (stepX, stepY).
// An element's key is its name's text after the first kKeySeparator (up to
// the next one), or the whole name without one. Null or destroyed rows are
// skipped and keep their index's gap; row 0 never moves; elements whose key
// matches no template stay. A missing row 0, or an element lacking the
// matched template's GUI texture or text, raises NullReferenceException.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class RowStackLayout : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RowStackLayout, KeltoEngine::ScriptBehaviour)

public:
    static constexpr char16_t kKeySeparator = u'_';

    KELTO_FIELD(public, float, stepX);
    // Pixels per row index; negative is downwards (-45).
    KELTO_FIELD(public, float, stepY);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, rows);

    void ctor();
    KELTO_METHOD(public_virtual, void, Start, ());
    // The key rows match elements by.
    KELTO_METHOD(public_static, Ref<System::String>, ElementKey, (Ref<System::String> name));
};
} // namespace Game
