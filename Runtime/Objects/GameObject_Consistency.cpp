// Load-time repair of a game object's component list.
#include "Runtime/Objects/GameObject.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <string>
#include <utility>

namespace Kelto
{
// Works in three passes over m_Component: entries whose instance ID is unavailable go first, the
// rest are resolved, then each is checked for its owner. Erasing closes the gap, so i advances
// only past an entry that stays.
void GameObject::CheckConsistency()
{
    const int32_t context = GetInstanceID();

    for (size_t i = 0; i < m_Component.size();)
    {
        if (!IsInstanceIDAvailable(m_Component[i].component.GetInstanceID()))
        {
            ErrorStringObject(FormatString("Component %s could not be loaded when loading game object. Cleaning up!",
                                           ClassIDToName(m_Component[i].classID).c_str()),
                              context);
            EraseComponentEntry(i);
            continue;
        }
        ++i;
    }

    // The results are dropped on purpose. Every entry gets its attempt to resolve before the next
    // pass reads any component's owner.
    for (size_t i = 0; i < m_Component.size(); ++i)
        ResolveComponentAt(i);

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = ResolveComponentAt(i);
        if (!component)
        {
            // There is no object to ask here, so the name comes from the entry's stored class ID.
            ErrorStringObject("Failed to load component (" + ClassIDToName(m_Component[i].classID) + ")! Removing it!",
                              context);
            EraseComponentEntry(i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner && owner != this)
        {
            ErrorStringObject("Failed to load component (" + component->GetClassName() + ")! Removing it!", context);
            // The component belongs to another game object, so only this entry is dropped. The
            // component gets new hide flags but is not destroyed.
            component->SetHideFlags(kHideFlagsOfUnclaimedComponent);
            EraseComponentEntry(i);
            continue;
        }
        if (!owner)
        {
            component->SetGameObjectInternal(this);
            ErrorStringObject("Component (" + component->GetClassName() + ") has a broken GameObject reference. Fixing!",
                              context);
        }
        // The entry's class ID came from the file; queries trust it from now on.
        m_Component[i].classID = component->GetClassID();
        ++i;
    }

    EnsureUniqueTransform(false, false);
}

// Leaves one transform and swaps it into slot 0. When two classes meet for the first time, the
// later one wins if keepLaterTransform is set, otherwise the RectTransform wins. After that,
// further transforms merge into the survivor whatever their class.
void GameObject::EnsureUniqueTransform(bool keepLaterTransform, bool repairPersistent)
{
    ptrdiff_t survivor = -1;
    bool mixResolved = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = ResolveComponentAt(i);
        // Both the stored class ID and the object's own must name a transform. Entries that do not
        // resolve are skipped, not erased.
        if (!component || !IsTransformClassID(m_Component[i].classID) || !IsTransformClassID(component->GetClassID()))
        {
            ++i;
            continue;
        }
        if (survivor < 0)
        {
            survivor = static_cast<ptrdiff_t>(i);
            ++i;
            continue;
        }
        // A persistent object keeps its duplicates unless repairPersistent is set, and this return
        // also skips the swap into slot 0.
        if (!repairPersistent && IsPersistent())
            return;

        Transform& found = static_cast<Transform&>(*component);
        Transform& surviving = *static_cast<Transform*>(ResolveComponentAt(static_cast<size_t>(survivor)));
        const bool sameClass = found.GetClassID() == surviving.GetClassID();
        if (sameClass || mixResolved)
        {
            // The data is merged while both objects exist, and the entry goes before its object,
            // so the list never refers to a destroyed transform.
            MergeTransformInto(found, surviving, false);
            EraseComponentEntry(i);
            DestroySingleObject(&found);
            continue;
        }
        mixResolved = true;
        if (surviving.GetClassID() == ClassID::RectTransform && !keepLaterTransform)
        {
            MergeTransformInto(found, surviving, true);
            EraseComponentEntry(i);
            DestroySingleObject(&found);
            continue;
        }
        // The later transform takes over. With [Transform, RectTransform, Transform] and
        // keepLaterTransform false, slot 0 is erased, the survivor becomes 0, and i stays 1, where
        // the last Transform is merged next.
        MergeTransformInto(surviving, found, true);
        EraseComponentEntry(static_cast<size_t>(survivor));
        DestroySingleObject(&surviving);
        // The found transform moved down into place i - 1; i is the next entry.
        survivor = static_cast<ptrdiff_t>(i) - 1;
    }

    // If adding fails, survivor stays -1 and the swap below is skipped.
    if (survivor < 0)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        std::string error;
        Component* added = AddComponentOfClass(*this, ClassID::Transform, nullptr, &error);
        survivor = added ? GetComponentIndex(added) : -1;
    }
    // Only two entries trade places: [A, B, T] becomes [T, B, A].
    if (survivor > 0 && static_cast<size_t>(survivor) < m_Component.size())
        std::swap(m_Component[0], m_Component[static_cast<size_t>(survivor)]);
}
} // namespace Kelto
