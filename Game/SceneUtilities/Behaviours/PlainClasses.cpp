/*
 * Supplies the constructor defaults of the two settings holders and registers the header's classes
 * with the runtime; it holds no other behaviour.
 */
#include "Game/SceneUtilities/Behaviours/PlainClasses.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Each text is a new managed string made from its constant, so a default is changed in the header,
// not here.
void TextSettingsHolder::ctor()
{
    textA = System::String::New(kTextA);
    textB = System::String::New(kTextB);
    textC = System::String::New(kTextC);
}

// offset, target and label are not assigned here; a default for one of them would have to be added
// to this list.
void NumericSettingsHolder::ctor()
{
    fadeIn = 0.25f;
    scale = 1.0f;
    fadeOut = 0.25f;
    firstValue = 0;
    width = 200;
    height = 200;
}
} // namespace Game

// Each registration ties a C++ class to an assembly, namespace and class name given as text.
// Renaming the C++ class alone leaves the registered name as it was, and a class added to the
// header needs a line of its own here.
KELTO_REGISTER_CLASS(Game::PlainBehaviourA, "Assembly-CSharp", "Game", "PlainBehaviourA") {}
KELTO_REGISTER_CLASS(Game::PlainBehaviourB, "Assembly-CSharp", "Game", "PlainBehaviourB") {}
KELTO_REGISTER_CLASS(Game::PlainBehaviourC, "Assembly-CSharp", "Game", "PlainBehaviourC") {}
KELTO_REGISTER_CLASS(Game::PlainBehaviourD, "Assembly-CSharp", "Game", "PlainBehaviourD") {}
KELTO_REGISTER_CLASS(Game::EmptyBehaviourBaseA, "Assembly-CSharp", "Game", "EmptyBehaviourBaseA") {}
KELTO_REGISTER_CLASS(Game::EmptyBehaviourBaseB, "Assembly-CSharp", "Game", "EmptyBehaviourBaseB") {}
KELTO_REGISTER_CLASS(Game::TextSettingsHolder, "Assembly-CSharp", "Game", "TextSettingsHolder") {}
KELTO_REGISTER_CLASS(Game::NumericSettingsHolder, "Assembly-CSharp", "Game", "NumericSettingsHolder") {}
KELTO_REGISTER_CLASS(Game::KitManagerShell, "Assembly-CSharp", "Game", "KitManagerShell") {}
KELTO_REGISTER_CLASS(Game::KitGuiShellA, "Assembly-CSharp", "Game", "KitGuiShellA") {}
KELTO_REGISTER_CLASS(Game::KitGuiShellB, "Assembly-CSharp", "Game", "KitGuiShellB") {}
KELTO_REGISTER_CLASS(Game::KitGuiShellC, "Assembly-CSharp", "Game", "KitGuiShellC") {}
KELTO_REGISTER_CLASS(Game::PlainObjectA, "Assembly-CSharp", "Game", "PlainObjectA") {}
KELTO_REGISTER_CLASS(Game::PlainObjectB, "Assembly-CSharp", "Game", "PlainObjectB") {}
KELTO_REGISTER_CLASS(Game::PlainObjectC, "Assembly-CSharp", "Game", "PlainObjectC") {}
KELTO_REGISTER_CLASS(Game::PlainRecordA, "Assembly-CSharp", "Game", "PlainRecordA") {}
KELTO_REGISTER_CLASS(Game::PlainRecordB, "Assembly-CSharp", "Game", "PlainRecordB") {}
