/*
 * Checks for a rigid body at start and hands it the stored drag in the first update; later updates
 * only test a flag.
 */
#include "Game/Effects/RigidbodyDragSetter.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/EffectTexts.h"

#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Rigidbody;

void RigidbodyDragSetter::SetDrag(float value) { drag = value; }

void RigidbodyDragSetter::Start()
{
    if (!GetComponent<Rigidbody>())
        LogErrorInDevelopment(System::String::New(EffectTexts::kNoRigidbody) + get_name());
}

void RigidbodyDragSetter::Update()
{
    if (applied)
        return;
    applied = true;
    // Looked up here again, so a body added after Start still gets the drag.
    GetComponent<Rigidbody>()->set_drag(drag);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RigidbodyDragSetter, "Assembly-CSharp", "Game", "RigidbodyDragSetter") {}
