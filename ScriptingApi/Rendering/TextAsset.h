#pragma once
// KeltoEngine.TextAsset: a text file imported as an asset.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Object.h"

namespace KeltoEngine
{
class TextAsset : public Object
{
    KELTO_MANAGED_CLASS(TextAsset, Object)

    // A new string of the stored bytes decoded from UTF-8 (a zero byte ends it).
    KELTO_METHOD(public, Ref<System::String>, get_text, ());
    Ref<System::String> ToString() override;
};
} // namespace KeltoEngine
