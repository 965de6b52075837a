/*
 * Four behaviours share one action, each destroying its own game object through a RemoveSelf of
 * its own. None of them derives from another, so a change to one removal does not reach the other
 * three.
 */
#include "Game/Toolkit/SelfRemovers.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Passing the game object rather than this component is what removes the whole object.
void SelfRemover::RemoveSelf() { Destroy(get_gameObject()); }

void LabelledSelfRemover::ctor() { label = "Remover"_s; }
void LabelledSelfRemover::RemoveSelf() { Destroy(get_gameObject()); }

void PairLabelledSelfRemover::ctor()
{
    label = "Remover"_s;
    secondLabel = ""_s;
}
void PairLabelledSelfRemover::RemoveSelf() { Destroy(get_gameObject()); }

void PlainSelfRemover::RemoveSelf() { Destroy(get_gameObject()); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::SelfRemover, "Assembly-CSharp", "Game", "SelfRemover") {}
KELTO_REGISTER_CLASS(Game::LabelledSelfRemover, "Assembly-CSharp", "Game", "LabelledSelfRemover") {}
KELTO_REGISTER_CLASS(Game::PairLabelledSelfRemover, "Assembly-CSharp", "Game", "PairLabelledSelfRemover") {}
KELTO_REGISTER_CLASS(Game::PlainSelfRemover, "Assembly-CSharp", "Game", "PlainSelfRemover") {}
// The bases add no behaviour, yet each is registered under its own name, as the removers are.
KELTO_REGISTER_CLASS(Game::RemoverBaseA, "Assembly-CSharp", "Game", "RemoverBaseA") {}
KELTO_REGISTER_CLASS(Game::RemoverBaseB, "Assembly-CSharp", "Game", "RemoverBaseB") {}
KELTO_REGISTER_CLASS(Game::RemoverBaseC, "Assembly-CSharp", "Game", "RemoverBaseC") {}
