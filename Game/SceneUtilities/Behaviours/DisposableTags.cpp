/*
 * Gives four independent behaviours their default texts and the same way to remove themselves. The
 * constructors only fill fields, and DestroySelf reads none of them, so changing a text does not
 * affect the removal.
 */
#include "Game/SceneUtilities/Behaviours/DisposableTags.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using System::String;

void DisposableTagA::ctor() { note = String::New(DisposableTagTexts::TextA); }
// The target is the whole game object, not just this component, so other components on it go as
// well.
void DisposableTagA::DestroySelf() { KeltoEngine::Object::Destroy(get_gameObject()); }

void DisposableTagB::ctor()
{
    note = String::New(DisposableTagTexts::TextB);
    extra = String::Empty();
}
void DisposableTagB::DestroySelf() { KeltoEngine::Object::Destroy(get_gameObject()); }

// Same text as DisposableTagA: note cannot tell the two apart, only the class can.
void DisposableTagC::ctor() { note = String::New(DisposableTagTexts::TextA); }
void DisposableTagC::DestroySelf() { KeltoEngine::Object::Destroy(get_gameObject()); }

void DisposableTagD::ctor()
{
    note = String::New(DisposableTagTexts::TextC);
    extra = String::Empty();
    detail = String::New(DisposableTagTexts::TextD);
}
void DisposableTagD::DestroySelf() { KeltoEngine::Object::Destroy(get_gameObject()); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::DisposableTagA, "Assembly-CSharp", "Game", "DisposableTagA") {}
KELTO_REGISTER_CLASS(Game::DisposableTagB, "Assembly-CSharp", "Game", "DisposableTagB") {}
KELTO_REGISTER_CLASS(Game::DisposableTagC, "Assembly-CSharp", "Game", "DisposableTagC") {}
KELTO_REGISTER_CLASS(Game::DisposableTagD, "Assembly-CSharp", "Game", "DisposableTagD") {}
