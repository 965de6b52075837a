#pragma once
// Game.LinkPrompt: a two-button prompt inviting the player to open the
// fourth of the game's links. Either answer is recorded for good (section
// 8 and the save file) and reported to analytics; accepting opens the link
// and, before the reward's deadline and with the reward on, credits 10000
// once. Opened by the title scene's link menu (owner mode 0) or the result
// screen (owner mode 1), which it hides and shows again when answered.
// Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Component;
class GameObject;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class GridNavigator;
class KeyInputController;

class LinkPrompt : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LinkPrompt, KeltoEngine::ScriptBehaviour)

public:
    // [0] declines (grid row 0), [1] accepts (row 1).
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // An answer is being carried out (and stays set until the next Open):
    // Update does nothing.
    KELTO_FIELD(public, bool, busy);
    // Shows rewardBadgeImage while the reward can still be won.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, rewardBadge);
    KELTO_FIELD(public, Ref<KeltoEngine::Texture>, rewardBadgeImage);
    // 0 the link menu, 1 the result screen.
    KELTO_FIELD(public, int32_t, ownerMode);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, owner);

    // The analytics texts and the address log line's prefix.
    static constexpr const char* kAnswerEvent = "LinkPromptAnswer";
    static constexpr const char* kAnswerKey = "answer";
    static constexpr const char* kAccepted = "accepted";
    static constexpr const char* kDeclined = "declined";
    static constexpr const char* kLinkEvent = "LinkPromptLink";
    static constexpr const char* kAddressKey = "address";
    static constexpr const char* kAddressLogPrefix = "LinkPrompt: opening ";
    // The entry of GameState's link addresses the prompt opens.
    static constexpr int32_t kLinkIndex = 3;

    void ctor();

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    // Binds the owner component of mode's type and hides the owner's
    // screen; other modes leave the owner alone.
    KELTO_METHOD(public_virtual, void, Open, (Ref<KeltoEngine::GameObject> ownerObject, int32_t mode));
    // The prompt's object tree on or off; showing rebuilds the grid with
    // decline highlighted.
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
    KELTO_METHOD(public_virtual, void, Update, ());
    // Carries out the answer: a decline closes in the same frame, an
    // acceptance one frame later.
    KELTO_METHOD(public_virtual, Enumerator, Answer, (bool accepted));
};
} // namespace Game
