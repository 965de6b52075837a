/*
 * Turns four physics messages into four fixed log lines. Each private engine callback forwards to
 * a public handler, which can also be called directly to produce the same line without a contact.
 */
#include "Game/SceneUtilities/Behaviours/ContactLogger.h"

#include "Game/SceneUtilities/Behaviours/BreakableTexts.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Collision.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Behaviours
{
using KeltoEngine::Debug;
using System::String;

// The argument is left unnamed because no handler reads it, so null is accepted. Logging goes
// straight to Debug::Log, without the development-build check of GameplayUtil::DebugLog.
void ContactLogger::HandleEventA(Ref<System::Object>) { Debug::Log(String::New(BreakableTexts::EventA)); }
void ContactLogger::HandleEventB(Ref<System::Object>) { Debug::Log(String::New(BreakableTexts::EventB)); }
void ContactLogger::HandleEventC(Ref<System::Object>) { Debug::Log(String::New(BreakableTexts::EventC)); }
void ContactLogger::HandleEventD(Ref<System::Object>) { Debug::Log(String::New(BreakableTexts::EventD)); }

// The letters pair up as A trigger enter, B collision enter, C trigger exit, D collision exit,
// matching the order in BreakableTexts.
void ContactLogger::OnTriggerEnter(Ref<KeltoEngine::Collider> other) { HandleEventA(other); }
void ContactLogger::OnCollisionEnter(Ref<KeltoEngine::Collision> collision) { HandleEventB(collision); }
void ContactLogger::OnTriggerExit(Ref<KeltoEngine::Collider> other) { HandleEventC(other); }
void ContactLogger::OnCollisionExit(Ref<KeltoEngine::Collision> collision) { HandleEventD(collision); }
} // namespace Game::Behaviours

KELTO_REGISTER_CLASS(Game::Behaviours::ContactLogger, "Assembly-CSharp", "Game.Behaviours", "ContactLogger") {}
