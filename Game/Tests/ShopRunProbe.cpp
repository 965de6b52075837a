/*
 * Polls the shop once a frame and logs differences: level, balance, category, selected row and
 * items are compared with the copies kept from the last look, and a copy is renewed as its line is
 * written. The level check runs in each scene, the others only while the shop scene has its list.
 * The first such frame sets the balance and copies the items before comparing, so item lines show
 * later changes only.
 */
#include "Game/Tests/ShopRunProbe.h"

#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
using KeltoEngine::Application;
using KeltoEngine::Debug;
using KeltoEngine::GameObject;

namespace
{
// An item's ownership state and level in one number, to see either change.
int32_t Key(const Ref<Array<int32_t>>& item) { return item[1] * 1000000 + item[2]; }
} // namespace

// Starting at -1 makes a first category or row of 0 count as a change, so it is logged.
void ShopRunProbe::Awake()
{
    Object::DontDestroyOnLoad(get_gameObject());
    category = -1;
    row = -1;
}

void ShopRunProbe::Update()
{
    GameState::StaticFields& s = GameState::Statics();
    Ref<System::String> loaded = Application::get_loadedLevelName();
    if (!(loaded == level))
    {
        level = loaded;
        Debug::Log("ShopRunProbe: in "_s + level + ", stage "_s + s.chapterByMode[s.currentMode] + "-"_s +
                   s.currentStage);
    }
    if (!(level == shopScene))
        return;
    Ref<GameObject> host = GameObject::Find("Shop List"_s);
    Ref<ShopListMenu> shop = host ? host->GetComponent<ShopListMenu>() : Ref<ShopListMenu>();
    if (!shop)
        return;
    if (!funded)
    {
        // Set for the whole run: coming back to the shop neither refills the balance nor takes a
        // new copy of the items.
        funded = true;
        s.profile->currency = startBalance;
        shop->ChangeCurrency(0);
        owned = Array<Array<int32_t>>::New(s.itemStates->Length());
        for (int32_t c = 0; c < s.itemStates->Length(); ++c)
        {
            owned[c] = Array<int32_t>::New(s.itemStates[c]->Length());
            for (int32_t r = 0; r < s.itemStates[c]->Length(); ++r)
                owned[c][r] = Key(s.itemStates[c][r]);
        }
    }
    if (s.profile->currency != balance)
    {
        balance = s.profile->currency;
        Debug::Log("ShopRunProbe: balance "_s + balance);
    }
    if (shop->GetCategory() != category)
    {
        category = shop->GetCategory();
        Debug::Log("ShopRunProbe: category "_s + category);
    }
    if (shop->GetSelectedRow() != row)
    {
        row = shop->GetSelectedRow();
        Debug::Log("ShopRunProbe: row "_s + row);
    }
    // Walks the copy's shape, so itemStates must keep at least the sizes it had when copied. Key
    // turns state 2 at level 3 into 2000003, so a change of either number shows.
    for (int32_t c = 0; c < owned->Length(); ++c)
        for (int32_t r = 0; r < owned[c]->Length(); ++r)
            if (Key(s.itemStates[c][r]) != owned[c][r])
            {
                owned[c][r] = Key(s.itemStates[c][r]);
                Debug::Log("ShopRunProbe: item "_s + c + " "_s + r + " "_s + s.itemStates[c][r][1] + " "_s +
                           s.itemStates[c][r][2]);
            }
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::ShopRunProbe, "Assembly-CSharp", "Game.Tests", "ShopRunProbe") {}
