/*
 * Gives each battle test the same clock and hit-flash state, and steps objects by messaging their
 * fixed update before the frame that integrates it.
 */
#include "Game/Battle/Tests/BattleTestFixture.h"

#include "Game/Battle/RendererBlink.h"

#include "ScriptingApi/Core/Time.h"

namespace BattleTest
{
using Game::RendererBlink;
using KeltoEngine::GameObject;

void BattleTest::SetUp()
{
    SceneBehavioursTest::SetUp();
    KeltoEngine::Time::set_timeScale(1.0f);
    // These statics outlive a test: a StartFlash with 0.3 s leaves flashTime at 0.3, which the
    // next test would otherwise inherit.
    RendererBlink::StaticFields& blink = RendererBlink::Statics();
    blink.shakeTime = 0.1f;
    blink.flashTime = 0.5f;
    blink.shakeMagnitude = 0.1f;
    blink.flashing = false;
    blink.flashElapsed = 0.0f;
}

void BattleTest::TearDown()
{
    KeltoEngine::Time::set_timeScale(1.0f);
    SceneBehavioursTest::TearDown();
}

void BattleTest::PhysicsFrame(std::initializer_list<Ref<GameObject>> stepped)
{
    for (const Ref<GameObject>& object : stepped)
        object->SendMessage("FixedUpdate"_s, KeltoEngine::SendMessageOptions::DontRequireReceiver);
    Frame(kFrame, {});
}

void BattleTest::DestroyNow(const Ref<KeltoEngine::Object>& object)
{
    KeltoEngine::Object::Destroy(object);
    Frame(kFrame, {});
}
} // namespace BattleTest
