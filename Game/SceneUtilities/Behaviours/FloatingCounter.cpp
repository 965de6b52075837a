/*
 * Splits a number into three decimal digits and sends each to an existing child object, then turns
 * the whole towards the camera and lifts it every frame. It shares the facing, the rising and the
 * message name with FloatingNumber.
 */
#include "Game/SceneUtilities/Behaviours/FloatingCounter.h"

#include "Game/SceneUtilities/Behaviours/FloatingNumber.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/SendMessageOptions.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
constexpr int32_t kLargest = 999;
}

void FloatingCounter::ctor()
{
    number = 777;
    lifetime = 5.0f;
    riseSpeed = 0.01f;
}

// 1000 and 1234 both become 999, while negative values pass unchanged. Writing the number field
// directly bypasses this limit.
void FloatingCounter::SetNumber(int32_t n) { number = n >= kLargest + 1 ? kLargest : n; }

void FloatingCounter::Start()
{
    Destroy(get_gameObject(), lifetime);
    int32_t n = number;
    // The own transform first, then the active descendants in hierarchy order.
    Ref<ArrayOf<Ref<KeltoEngine::Component>>> parts =
        FindComponentsInChildren(TypeObjectOf<KeltoEngine::Transform>());
    Ref<System::String> message = System::String::New(FloatingNumber::kSetDigitMessage);
    const auto options = KeltoEngine::SendMessageOptions::DontRequireReceiver;
    // Index 0 is the own transform, so digits start at 1. For 472, parts[1] gets 4 and leaves 72,
    // parts[2] gets 7 and leaves 2, parts[3] gets 2. Leading zeros are sent too: 7 goes out as 0,
    // 0, 7.
    parts[1]->SendMessage(message, BoxValue(Div(n, 100)), options);
    n = Rem(n, 100);
    parts[2]->SendMessage(message, BoxValue(Div(n, 10)), options);
    n = Rem(n, 10);
    parts[3]->SendMessage(message, BoxValue(n), options);
    FaceMainCamera(get_transform());
}

void FloatingCounter::Update() { RiseByGameTime(get_transform(), riseSpeed); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::FloatingCounter, "Assembly-CSharp", "Game", "FloatingCounter") {}
