// Each static member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/LayerMask.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
int32_t LayerMask::get_value() { return m_Mask; }

void LayerMask::set_value(int32_t value) { m_Mask = value; }

// The layer number is passed on without a range test; the engine handles numbers outside the
// range.
Aotrun::Ref<System::String> LayerMask::LayerToName(int32_t layer)
{
    return KELTO_ICALL(System::String* (*)(int32_t), "KeltoEngine.LayerMask::LayerToName(System.Int32)")(layer);
}

int32_t LayerMask::NameToLayer(Aotrun::Ref<System::String> layerName)
{
    return KELTO_ICALL(int32_t (*)(System::String*), "KeltoEngine.LayerMask::NameToLayer(System.String)")(
        layerName.Get());
}

// Each name is looked up on its own and its bit is merged by OR, so a repeated name changes
// nothing. Names on layers 8 and 10 give 256 | 1024 = 1280, and an empty array gives 0.
int32_t LayerMask::GetMask(Aotrun::Ref<Aotrun::Array<System::String>> layerNames)
{
    int32_t mask = 0;
    const int32_t count = layerNames->get_Length();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t layer = NameToLayer(layerNames[i]);
        if (layer != 0)
            mask |= Aotrun::Shl(int32_t(1), layer);
    }
    return mask;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::LayerMask, "KeltoEngine", "KeltoEngine", "LayerMask") {}
