/*
 * Takes one enemy along its route and logs what it does. Start makes the enemy from the template.
 * Each Update then calls WalkToWaypoint once, asks for the next waypoint on arrival until enough
 * points are reached, and logs the animator's clip when it differs from the last one logged.
 */
#include "Game/Enemies/Tests/EnemyRouteProbe.h"

#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/Enemies/TargetMarkers.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

#include <cmath>
#include <cstdio>

namespace Game::Tests
{
// Group 0 is a real group to Update, which picks from zero upwards, so "none" has to be negative.
void EnemyRouteProbe::ctor() { markerGroup = -1; }

void EnemyRouteProbe::Start()
{
    Ref<KeltoEngine::GameObject> made = Cast<KeltoEngine::GameObject>(KeltoEngine::Object::Instantiate(enemyTemplate));
    made->set_name(enemyTemplate->get_name());
    made->SetActive(true);
    enemy = made->GetComponent<Game::EnemyBase>();
}

void EnemyRouteProbe::Update()
{
    // The enemy's start (which finds its animator and its entry point) runs
    // in the frame after it was made.
    if (!enemy || !enemy->animator || reached >= pointsToVisit)
        return;
    if (!routeStarted)
    {
        routeStarted = true;
        // Logged before NextWaypoint moves waypointId on, so this is the entry point's id.
        Note("starts at point "_s + enemy->waypointId);
        enemy->NextWaypoint(false);
        if (markerGroup >= 0)
        {
            const KeltoEngine::Rect screen(0.0f, 0.0f, float(KeltoEngine::Screen::get_width()),
                                           float(KeltoEngine::Screen::get_height()));
            Ref<Game::TargetMarkers> marker = Game::TargetMarkers::Pick(markerGroup, enemy->get_transform(), screen);
            Note(marker ? "picks marker "_s + marker->get_name() : "picks no marker"_s);
        }
    }
    if (enemy->WalkToWaypoint(walkSpeed))
    {
        ++reached;
        Note("reaches point "_s + enemy->waypointId);
        if (reached < pointsToVisit)
            enemy->NextWaypoint(false);
        else
            enemy->animator->PlayMove(0.0f);
    }
    Ref<Game::CharacterAnimator> animator = enemy->animator;
    const int32_t pair = animator->lastPair;
    const int32_t side = animator->facingSide ? 1 : 0;
    // The names lie in pairs, side 0 first: lastPair 4 with facingSide true reads item 5.
    Ref<System::String> clip = Cast<System::String>(animator->clipNames->get_Item(pair + side));
    if (!shownClip || !shownClip->Equals(clip))
    {
        shownClip = clip;
        char yaw[32];
        // Rounding first takes halves away from zero: 92.5 logs as 93, where the format alone
        // would print 92.
        std::snprintf(yaw, sizeof(yaw), "%.0f", double(std::round(enemy->get_transform()->get_eulerAngles().y)));
        Note("plays "_s + clip + " side "_s + side + " at yaw "_s + System::String::New(yaw));
    }
}

void EnemyRouteProbe::Note(Ref<System::String> what)
{
    KeltoEngine::Debug::Log("EnemyRouteProbe: "_s + get_name() + " "_s + what);
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::EnemyRouteProbe, "Assembly-CSharp", "Game.Tests", "EnemyRouteProbe") {}
