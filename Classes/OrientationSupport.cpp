/*
 * Converts orientation numbers between the kit and the engine and answers the view controllers'
 * rotation and status-bar questions. Rotation answers follow the engine's request at each call,
 * while status-bar answers are kept after the first reading until ResetStatusBarAnswers.
 */
#include "Classes/OrientationSupport.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/KeltoAppController.h"

#include "Platform/ShellKit/Bundle.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/PropertyValue.h"
#include "Platform/ShellKit/ViewController.h"

#include <optional>

namespace
{
// Empty means not read yet, which a plain false or 0 could not tell from an answer.
std::optional<bool> s_StatusBarHidden;
std::optional<int> s_StatusBarStyle;

const ShellKit::PropertyValue* InfoValue(const char* key)
{
    return ShellKit::Bundle::Main().GetInfoDictionary().Find(key);
}
} // namespace

int ConvertToScreenOrientation(int interfaceOrientation, int* bit)
{
    const int orientation = interfaceOrientation >= 1 && interfaceOrientation <= 4 ? interfaceOrientation : 1;
    if (bit)
        *bit = 1 << (orientation - 1);
    return orientation;
}

int ConvertToUIInterfaceOrientation(int screenOrientation)
{
    return screenOrientation >= 2 && screenOrientation <= 4 ? screenOrientation : 1;
}

unsigned RuntimeSupportedInterfaceOrientations()
{
    const int request = EngineGetScreenOrientation();
    // A fixed request gives one bit: 3 gives 1 << 3 = 8. A request outside 1-5 gives 2, portrait.
    if (request != kKeltoAutoRotation)
        return request >= 2 && request <= 4 ? 1u << request : 2u;
    unsigned mask = 0;
    // The engine's bits start at 1 << 0, the kit's mask at 1 << 1: engine bits 1 and 4 allowed
    // give 2 | 8 = 10. With none allowed the mask is 0.
    for (int orientation = 1; orientation <= 4; ++orientation)
        if (EngineIsAutorotationAllowed(1 << (orientation - 1)))
            mask |= 1u << orientation;
    return mask;
}

bool RuntimeShouldAutorotateToInterfaceOrientation(int interfaceOrientation)
{
    int bit = 0;
    // An unknown value is judged as portrait, with bit 1.
    const int orientation = ConvertToScreenOrientation(interfaceOrientation, &bit);
    const int request = EngineGetScreenOrientation();
    return request == kKeltoAutoRotation ? EngineIsAutorotationAllowed(bit) : orientation == request;
}

bool RuntimeShouldAutorotate() { return true; }

bool RuntimePrefersStatusBarHidden()
{
    if (!s_StatusBarHidden)
    {
        const ShellKit::PropertyValue* value = InfoValue("UIStatusBarHidden");
        // Only a missing key means hidden; a present one answers with its own value.
        s_StatusBarHidden = value ? value->AsBool() : true;
    }
    return *s_StatusBarHidden;
}

int RuntimePreferredStatusBarStyle()
{
    if (!s_StatusBarStyle)
    {
        const ShellKit::PropertyValue* value = InfoValue("UIStatusBarStyle");
        const std::string style = value ? value->AsString() : std::string();
        s_StatusBarStyle =
            style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    }
    return *s_StatusBarStyle;
}

void PostMainViewNotification(const char* name)
{
    ShellKit::NotificationCenter::Default().Post(name, KeltoGetRootViewController());
}

void ResetStatusBarAnswers()
{
    s_StatusBarHidden.reset();
    s_StatusBarStyle.reset();
}

void KeltoAttemptRotationToDeviceOrientation(void) { ShellKit::ViewController::AttemptRotationToDeviceOrientation(); }
