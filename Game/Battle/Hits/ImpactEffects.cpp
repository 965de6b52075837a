#include "Game/Battle/Hits/ImpactEffects.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Hits/HitReceiver.h"
#include "Game/Data/GameData.h"

#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/List.h"

namespace Game
{
void ImpactEffects::ctor()
{
    useSurfaceEffect1 = true;
    useSurfaceEffect2 = true;
    useSurfaceEffect3 = true;
    useSurfaceEffect4 = true;
    useMarks = true;
    lobbedProjectileSpeed = 20.0f;
    directProjectileSpeed = 76.0f;
    secondaryShotEffects = Array<KeltoEngine::GameObject>::New(2);
    minimumDamage = 10;
    recordedTags = New<System::Collections::Generic::List<System::String>>();
}

void ImpactEffects::Start()
{
    PrepareEffects();
    BuildMuzzleEffects();
}

void ImpactEffects::Update() { markDelay -= KeltoEngine::Time::get_deltaTime(); }

void ImpactEffects::Main() {}

float ImpactEffects::GetWeaponStat(int32_t row, int32_t item, int32_t column)
{
    return GameData::Statics().weaponStats[row][item][column];
}

void ImpactEffects::NotifyShotReceiver(Ref<KeltoEngine::GameObject> target)
{
    if (Ref<HitReceiver> receiver = target->GetComponent<HitReceiver>())
        receiver->OnHit();
}

void ImpactEffects::ClearRecordedTags() { recordedTags->Clear(); }

void ImpactEffects::SetAllEnabled(bool value)
{
    useSurfaceEffect1 = value;
    useSurfaceEffect2 = value;
    useSurfaceEffect3 = value;
    useSurfaceEffect4 = value;
    useMarks = value;
    useSurfaceEffects5To7 = value;
    useSurfaceEffect8 = value;
    useSurfaceEffect9 = value;
}

void ImpactEffects::SetUseSurfaceEffect1(bool value) { useSurfaceEffect1 = value; }
void ImpactEffects::SetUseSurfaceEffect2(bool value) { useSurfaceEffect2 = value; }
void ImpactEffects::SetUseSurfaceEffect3(bool value) { useSurfaceEffect3 = value; }
void ImpactEffects::SetUseSurfaceEffect4(bool value) { useSurfaceEffect4 = value; }
void ImpactEffects::SetUseMarks(bool value) { useMarks = value; }
void ImpactEffects::SetUseSurfaceEffects5To7(bool value) { useSurfaceEffects5To7 = value; }
void ImpactEffects::SetUseSurfaceEffect8(bool value) { useSurfaceEffect8 = value; }
void ImpactEffects::SetUseSurfaceEffect9(bool value) { useSurfaceEffect9 = value; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ImpactEffects, "Assembly-CSharp", "Game", "ImpactEffects") {}
