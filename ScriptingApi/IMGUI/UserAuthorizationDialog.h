#pragma once
// KeltoEngine.UserAuthorizationDialog: the engine's built-in behaviour that
// asks the user to grant a pending authorization request (kind 1, kind 2 or
// both). The GUI manager creates it on a hidden object while a request is
// pending and sends it every GUI event alone; it shows a window in a skin of
// its own with a warning icon, the request's message and three buttons
// (refuse, always allow, allow), and answers through
// Application.ReplyToUserAuthorizationRequest. Once answered, the manager
// destroys it. A screen smaller than the window refuses the request at once.
//
// Its icon and backgrounds are built-in resources; a missing one leaves that
// picture empty. Thread: main thread only, inside the GUI dispatch.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Rect.h"

namespace KeltoEngine
{
class GUIStyleState;
class Texture2D;

class UserAuthorizationDialog : public ScriptBehaviour
{
    KELTO_MANAGED_CLASS(UserAuthorizationDialog, ScriptBehaviour)

public:
    // The window's size in screen pixels; a smaller screen cannot show it.
    static constexpr int32_t kWidth = 385;
    static constexpr int32_t kHeight = 155;

    KELTO_FIELD(private, Rect, m_WindowRect);
    KELTO_FIELD(private, Aotrun::Ref<Texture2D>, m_Icon);

    // The icon, the screen check and the window centred on the screen.
    void Start();
    // A new dialog skin for every event, the window in it, the skin before
    // restored.
    void OnGUI();
    // The window's contents: icon, message and buttons by the requested mode.
    KELTO_METHOD(private, void, DrawDialogWindow, (int32_t windowID));
    // The message asking for the requested mode; null for a mode that asks
    // for nothing.
    KELTO_METHOD(internal_static, Aotrun::Ref<System::String>, MessageFor, (int32_t mode));

private:
    // The state's background becomes the built-in texture of that name.
    static void SetBackground(Aotrun::Ref<GUIStyleState> state, const char* resourceName);
};
} // namespace KeltoEngine
