/*
 * Keeps the one authorization record and brings the dialog object into line with it on each call:
 * created, kept or destroyed.
 */
#include "Runtime/Objects/UserAuthorization.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/PPtr.h"

namespace
{
// Hidden from scene listings.
constexpr int32_t kDialogHideFlags = 1;
} // namespace

UserAuthorizationState& GetUserAuthorizationState()
{
    static UserAuthorizationState s_State;
    return s_State;
}

Kelto::Component* UpdateUserAuthorizationDialog(UserAuthorizationState& state)
{
    using Kelto::GameObject;
    // If the lookup gives null while a request is pending, a new object is created below and its
    // ID replaces the old one.
    GameObject* dialog = PPtr<GameObject>(state.dialogInstanceID).Dereference();
    if (state.requestedModes == 0)
    {
        if (dialog)
            Kelto::DestroyGameObjectHierarchy(*dialog);
        state.dialogInstanceID = 0;
        return nullptr;
    }
    if (!dialog)
    {
        dialog = Kelto::CreateGameObject("", {"Transform", "UserAuthorizationDialog"});
        // A failed creation stores 0, so the next call tries again.
        state.dialogInstanceID = dialog ? dialog->GetInstanceID() : 0;
        if (!dialog)
            return nullptr;
        dialog->SetHideFlags(kDialogHideFlags);
    }
    return dialog->QueryComponentExactClass(ClassID::ScriptBehaviour);
}
