/*
 * Asks for the class of each services script in one call and discards the results. StartupTarget
 * comes before StartupScript, whose target field has that type. A new script class in this group
 * needs its own line here.
 */
#include "Game/Effects/Services/ServicesClasses.h"

#include "Game/Effects/Services/GameCenterManager.h"
#include "Game/Effects/Services/LinkButtons.h"
#include "Game/Effects/Services/NoticePanel.h"
#include "Game/Effects/Services/PersistentObject.h"
#include "Game/Effects/Services/StartupScript.h"

namespace Game
{
void RegisterServicesClasses()
{
    StartupTarget::GetClass();
    StartupScript::GetClass();
    PersistentObject::GetClass();
    SelfRemoverA::GetClass();
    SelfRemoverB::GetClass();
    SelfRemoverC::GetClass();
    SelfRemoverD::GetClass();
    SelfRemoverE::GetClass();
    SelfRemoverF::GetClass();
    SelfRemoverG::GetClass();
    GameCenterManager::GetClass();
    NoticePanel::GetClass();
    LinkButtons::GetClass();
}
} // namespace Game
