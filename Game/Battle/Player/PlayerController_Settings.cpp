// PlayerController's control settings: the aim mode, the sensitivity level
// and from it the aim scale, the touch pad's area and the key and stick aim
// speeds.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::Mathf;
using KeltoEngine::Rect;
using KeltoEngine::Screen;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerSettings
{
// The key-input controller's five speeds, in this order: the key ramp's end
// and start, the stick speed, its fast variant and the stick base speed.
void ApplyKeySpeeds(PlayerController& player, float t)
{
    Ref<KeyInputController> keys = player.keyInput;
    keys->SetMaxKeySpeed(Mathf::Lerp(player.keyRampEndAtMin, player.keyRampEndAtMax, t));
    keys->SetMinKeySpeed(Mathf::Lerp(player.keyRampStartAtMin, player.keyRampStartAtMax, t));
    const float stick = Mathf::Lerp(player.stickSpeedAtMin, player.stickSpeedAtMax, t);
    keys->SetStickDivisorX(stick);
    keys->SetStickDivisorY(1.5f * stick);
    keys->SetStickStartDivisor(Mathf::Lerp(player.stickBaseAtMin, player.stickBaseAtMax, t));
}
} // namespace PlayerSettings

void PlayerController::ApplyControlSettings()
{
    controlMode = GameState::IsPadAimMode() ? 1 : 0;
    sensitivityLevel = GameState::GetSensitivityLevel();
    LogInDevelopment("PlayerController: control mode "_s + controlMode);
    LogInDevelopment("PlayerController: sensitivity level "_s + sensitivityLevel);
    const float t = static_cast<float>(sensitivityLevel) / 10.0f;
    if (controlMode == 1)
    {
        aimSensitivity = Mathf::Lerp(padScaleMin, padScaleMax, t);
        sensitivityGuide->set_pixelInset(Rect(guideOffset.x, guideOffset.y,
                                              static_cast<float>(Screen::get_width()) / aimSensitivity,
                                              static_cast<float>(Screen::get_height()) / aimSensitivity));
        if (keyInput)
        {
            PlayerSettings::ApplyKeySpeeds(*this, t);
            LogInDevelopment("PlayerController: key speeds for touch-pad aiming"_s);
        }
        guideBlinking = true;
        guideBlinkElapsed = 0;
    }
    else
    {
        aimSensitivity = Mathf::Lerp(dragScaleMin, dragScaleMax, t);
        sensitivityGuide->set_pixelInset(Rect(0, 0, 0, 0));
        if (keyInput)
        {
            PlayerSettings::ApplyKeySpeeds(*this, t);
            LogInDevelopment("PlayerController: key speeds for drag aiming"_s);
        }
    }
    LogInDevelopment("PlayerController: aim scale "_s + aimSensitivity + ", pad "_s +
                     sensitivityGuide->get_pixelInset().ToString());
}
} // namespace Game
