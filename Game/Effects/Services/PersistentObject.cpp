/*
 * Keeps one object alive across level loads and clears away others. The first PersistentObject to
 * start claims the static instance; a later one finds it set and destroys its own game object. The
 * self-removers share no state with it or each other.
 */
#include "Game/Effects/Services/PersistentObject.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void PersistentObject::Start()
{
    StaticFields& s = Statics();
    // The reference tests false once its object is destroyed, so a new object can claim the place
    // afterwards.
    if (s.instance)
    {
        KeltoEngine::Object::Destroy(get_gameObject());
        // Destroy takes effect at the end of the frame, so without this return the duplicate would
        // go on to replace the instance.
        return;
    }
    s.instance = this;
    KeltoEngine::Object::DontDestroyOnLoad(this);
}

void SelfRemoverA::Start() { KeltoEngine::Object::Destroy(get_gameObject()); }
void SelfRemoverB::Start() { KeltoEngine::Object::Destroy(get_gameObject()); }
void SelfRemoverC::Start() { KeltoEngine::Object::Destroy(get_gameObject()); }
void SelfRemoverD::Start() { KeltoEngine::Object::Destroy(get_gameObject()); }
void SelfRemoverE::Start() { KeltoEngine::Object::Destroy(get_gameObject()); }
void SelfRemoverF::Start() { KeltoEngine::Object::Destroy(get_gameObject()); }
void SelfRemoverG::Start() { KeltoEngine::Object::Destroy(get_gameObject()); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::PersistentObject, "Assembly-CSharp", "Game", "PersistentObject") {}
KELTO_REGISTER_CLASS(Game::SelfRemoverA, "Assembly-CSharp", "Game", "SelfRemoverA") {}
KELTO_REGISTER_CLASS(Game::SelfRemoverB, "Assembly-CSharp", "Game", "SelfRemoverB") {}
KELTO_REGISTER_CLASS(Game::SelfRemoverC, "Assembly-CSharp", "Game", "SelfRemoverC") {}
KELTO_REGISTER_CLASS(Game::SelfRemoverD, "Assembly-CSharp", "Game", "SelfRemoverD") {}
KELTO_REGISTER_CLASS(Game::SelfRemoverE, "Assembly-CSharp", "Game", "SelfRemoverE") {}
KELTO_REGISTER_CLASS(Game::SelfRemoverF, "Assembly-CSharp", "Game", "SelfRemoverF") {}
KELTO_REGISTER_CLASS(Game::SelfRemoverG, "Assembly-CSharp", "Game", "SelfRemoverG") {}
