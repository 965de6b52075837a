/*
 * Copies a braced list of hints into a new managed array of the same length, keeping their order;
 * an empty list gives a zero-length array.
 */
#include "Game/Menus/LayoutHints.h"

namespace Game
{
Aotrun::Ref<KeltoEngine::GUILayoutHints> LayoutHints(std::initializer_list<Aotrun::Ref<KeltoEngine::GUILayoutHint>> items)
{
    Aotrun::Ref<KeltoEngine::GUILayoutHints> hints = KeltoEngine::GUILayoutHints::New(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (Aotrun::Ref<KeltoEngine::GUILayoutHint> item : items)
        (*hints)[i++] = item.Get();
    return hints;
}
} // namespace Game
