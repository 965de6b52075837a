/*
 * Draws the shop's item panel for the selected entry and turns touches on its action button, tabs
 * and arrows into calls on the shop list, which is asked for the category, the record and the own
 * state. Start measures the scene's elements into guiRects and switches off their own drawing;
 * OnGUI then draws from those slots through the shared fields targetElement, drawRect,
 * rotationCentre and isTexture. A change sets needsRefresh, and the next repaint reloads the
 * details before it draws. An action makes the two partners busy, asks the shop list for the next
 * own state and frees them again.
 */
#include "Game/Menus/Shop/ItemListMenu.h"

#include "Game/Data/GameData.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"
#include "Platform/Aotrun/System/Reflection/MethodBase.h"
#include "Platform/Aotrun/Type.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Texture;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using System::String;

namespace
{
// Tab numbers and the shop list's categories are the same numbers, so these are compared with
// GetCategory directly.
constexpr int32_t kArmourTab = 3, kExplosivesTab = 2;
// The shop list's partner sounds.
constexpr int32_t kTapSound = 0, kRefusedSound = 1;

Ref<Texture> LoadPanelTexture(const Ref<String>& name)
{
    return As<Texture>(KeltoEngine::Resources::Load(String::New(GameData::kItemPictureFolder) + name,
                                                    TypeObjectOf<KeltoEngine::Texture2D>()));
}

Ref<Texture> LoadPanelTexture(const char* name) { return LoadPanelTexture(String::New(name)); }

// By name on the partner itself: the partners' classes are the screen's
// own, and a message would also reach the other components of its object.
void CallSetBusy(const Ref<KeltoEngine::ScriptBehaviour>& partner, bool busy)
{
    if (!partner)
        return;
    // Looked up on the partner's runtime type, so a partner may be of any class that has the
    // method. A null partner is passed over, but one without the method raises.
    Ref<System::Reflection::MethodInfo> method = partner->GetType()->GetMethod(String::New(ItemListMenu::kBusyMethod));
    if (!method)
        Raise<System::MissingMethodException>("The item panel's partner has no busy switch.");
    // The call by reflection takes its arguments as an array of objects, hence the boxed bool.
    method->Invoke(partner, Array<System::Object>::New({BoxValue(busy)}));
}
} // namespace

void ItemListMenu::ctor()
{
    iconTextures = Array<GUITexture>::New(1);
    statTextures = Array<GUITexture>::New(7);
    detailTexts = Array<GUIText>::New(3);
    tabTextures = Array<GUITexture>::New(4);
    pageTextures = Array<GUITexture>::New(2);
    statCounts = Array<int32_t>::New(3);
    tabBadges = Array<GUITexture>::New(4);
    statRectBase = 1;
    // Slot 0 is the frame, the stat textures follow and the texts come last. With 7 stat textures
    // and 3 texts these are slots 1 to 7 and 8 to 10. Start works both bases out again from the
    // array it finds then.
    textRectBase = statTextures->Length() + 1;
}

void ItemListMenu::Start()
{
    // Only the elements' own drawing is switched off. OnGUI draws them instead, and their rects,
    // textures and texts are still read.
    for (int32_t k = 0; k < statTextures->Length(); ++k)
        statTextures[k]->set_enabled(false);
    for (int32_t l = 0; l < detailTexts->Length(); ++l)
        detailTexts[l]->set_enabled(false);
    actionButton = New<TouchButton>(actionTexture);
    tabButtons = Array<TouchButton>::New(tabTextures->Length());
    for (int32_t i = 0; i < tabTextures->Length(); ++i)
        tabButtons[i] = New<TouchButton>(tabTextures[i]);
    pageButtons = Array<TouchButton>::New(pageTextures->Length());
    for (int32_t j = 0; j < pageTextures->Length(); ++j)
        pageButtons[j] = New<TouchButton>(pageTextures[j]);
    // The shop list must sit on the same object as listHolder; Update and the refresh use it
    // without a null test.
    shopList = listHolder->get_gameObject()->GetComponent<ShopListMenu>();

    statRectBase = 1;
    textRectBase = statTextures->Length() + 1;
    // Both arrays get one slot for each element including the frame: 7 + 3 + 1 = 11 here, and 8 +
    // 3 = 11 for the rects.
    guiCentres = Array<Vector2>::New(statTextures->Length() + detailTexts->Length() + 1);
    guiRects = Array<Rect>::New(textRectBase + detailTexts->Length());
    // Goes with the kind of element being handled: true for the frame and the stat textures, false
    // for the texts. OnGUI switches it in the same way.
    isTexture = true;
    SetupFromElement(0, frameElement);
    // SetupFromElement leaves its result in drawRect and rotationCentre, so both are stored before
    // anything else can overwrite them.
    guiRects[0] = drawRect;
    guiCentres[0] = rotationCentre;
    for (int32_t k = 0; k < statTextures->Length(); ++k)
    {
        guiRects[statRectBase + k] = ToGuiRect(statTextures[k]->GetScreenRect());
        // Each element takes the frame's centre instead of its own, which lets the panel turn as
        // one piece.
        guiCentres[statRectBase + k] = rotationCentre;
    }
    isTexture = false;
    for (int32_t l = 0; l < detailTexts->Length(); ++l)
    {
        guiRects[textRectBase + l] = ToGuiRect(detailTexts[l]->GetScreenRect());
        guiCentres[textRectBase + l] = rotationCentre;
    }
    // Leaves the first loading of the details to the first repaint, so Start asks the shop list
    // for no selection.
    needsRefresh = true;
    RefreshTabBadges();
}

void ItemListMenu::Update()
{
    // The lock, which AdEventMenu sets while it is busy, stops input only. OnGUI does not test it,
    // so the panel stays on screen.
    if (GameState::Statics().sceneLoading || inputLocked)
        return;
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (GuiUtil::IsButtonHeld(actionButton, palette.tint0, palette.tint3))
    {
        shopList->NavHighlightList();
        if (GuiUtil::IsButtonTapped(actionButton, palette.tint3, palette.tint1))
            OnActionTapped();
        // A held action button keeps the tabs and arrows out of this frame.
        return;
    }
    for (int32_t i = 0; i < tabButtons->Length(); ++i)
    {
        // The same choice of colours as in RefreshTabs, so that a released tab returns to the
        // colour it was given there.
        const Color normal = i == shopList->GetCategory() ? palette.tint0 : palette.tint5;
        if (!GuiUtil::IsButtonHeld(tabButtons[i], normal, palette.tint3))
            continue;
        shopList->NavHighlightTab(i);
        if (GuiUtil::IsButtonTapped(tabButtons[i], palette.tint3, palette.tint1))
        {
            SelectTab(i);
            // Asked again because the category has changed since the call above:
            // AdEventMenu::FocusCell places the tab cursor by the shop list's category, not by the
            // number it is given.
            shopList->NavHighlightTab(i);
        }
    }
    for (int32_t j = 0; j < pageButtons->Length(); ++j)
    {
        if (!GuiUtil::IsButtonHeld(pageButtons[j], palette.tint0, palette.tint3))
            continue;
        shopList->NavHighlightList();
        if (GuiUtil::IsButtonTapped(pageButtons[j], palette.tint3, palette.tint1))
        {
            shopList->PlaySound(kTapSound);
            // Arrow 0 passes false for a step back, arrow 1 true for a step on.
            shopList->NavStepRow(j != 0);
            shopList->NavHighlightList();
        }
    }
}

void ItemListMenu::OnGUI()
{
    if (GameState::Statics().sceneLoading)
        return;
    // The GUI pass can run several times in a frame; the panel is drawn in the first repaint only.
    if (IsFirstRepaintThisFrame())
    {
        // Comes before the drawing, as it changes the texts, pip counts and rects used below.
        // Several changes since the last repaint cost one reload.
        if (needsRefresh)
            RefreshDetails();
        isTexture = true;
        targetElement = frameElement;
        // The frame's slot only sets up the rotation for the elements that follow; DrawElement is
        // not called for it.
        drawRect = guiRects[0];
        rotationCentre = guiCentres[0];
        ApplyRotation(0);
        isTexture = false;
        for (int32_t i = 0; i < detailTexts->Length(); ++i)
        {
            Ref<String> text = detailTexts[i]->get_text();
            // RefreshDetails empties the price of an owned entry and the amount of armour; these
            // are skipped here.
            if (String::IsNullOrEmpty(text.Get()))
                continue;
            targetElement = detailTexts[i];
            drawRect = guiRects[textRectBase + i];
            DrawElement();
        }
        isTexture = true;
        // The first three stat textures are pips, each repeated as often as its count says.
        for (int32_t j = 0; j < statCounts->Length(); ++j)
        {
            targetElement = statTextures[j];
            const Rect base = guiRects[statRectBase + j];
            // Pips side by side, 1 pixel apart.
            for (int32_t n = 0; n < statCounts[j]; ++n)
            {
                // With a pip 8 wide at x 100, three pips start at 100, 109 and 118. A count of 0
                // draws none.
                drawRect = Rect(base.get_x() + (base.get_width() + 1) * static_cast<float>(n), base.get_y(),
                                base.get_width(), base.get_height());
                DrawElement();
            }
        }
        // From 3 on the stat textures are labels, drawn once each. The start has to match the
        // length of statCounts.
        for (int32_t k = 3; k < statTextures->Length(); ++k)
        {
            targetElement = statTextures[k];
            drawRect = guiRects[statRectBase + k];
            DrawElement();
        }
    }
    // Over the GUI drawn so far, in every GUI call.
    if (previewCamera)
        previewCamera->Render();
}

// Reads the selection from the shop list and rebuilds everything OnGUI draws from it: textures,
// texts, text rects and pip counts.
void ItemListMenu::RefreshDetails()
{
    const int32_t tab = shopList->GetCategory();
    const bool armour = tab == kArmourTab;
    selectedRecord = shopList->GetSelectedRecord();
    const GameData::StaticFields& data = GameData::Statics();
    iconTextures[0]->set_texture(LoadPanelTexture(selectedRecord[data.colDetailImage]));

    entryState = shopList->GetSelectedOwnState();
    // State 0 offers buying and state 1 equipping; state 2 needs no action, so the button goes.
    // Another state leaves the button as it was.
    if (entryState == 0 || entryState == 1)
    {
        actionTexture->set_texture(LoadPanelTexture(entryState == 0 ? kBuyTexture : kEquipTexture));
        actionTexture->set_enabled(true);
    }
    else if (entryState == 2)
        actionTexture->set_enabled(false);

    detailTexts[0]->set_text(selectedRecord[data.colName]);
    detailTexts[1]->set_text(entryState != 0 ? String::Empty()
                                             : String::New(kPricePrefix) + selectedRecord[data.colPrice]);
    // The price is parsed for owned entries too, so the column must hold a whole number in every
    // record. Having exactly the price is enough: 500 against 500 stays white, 499 turns red.
    const bool belowPrice = GameState::GetCurrency() < System::Int32::Parse(selectedRecord[data.colPrice]);
    detailTexts[1]->get_material()->set_color(belowPrice ? Color(1, 0, 0, 1) : Color(1, 1, 1, 1));

    if (armour)
    {
        detailTexts[2]->set_text(String::Empty());
        for (int32_t k = 0; k < 3; ++k)
            statTextures[3 + k]->set_texture(LoadPanelTexture(kArmourLabelTextures[k]));
        // Armour has three labels of its own, and the fourth place shows the first of them again.
        statTextures[6]->set_texture(LoadPanelTexture(kArmourLabelTextures[0]));
    }
    else
    {
        const Ref<String> limit = selectedRecord[data.colMaxAmount];
        const bool explosives = shopList->GetCategory() == kExplosivesTab;
        // Explosives show the limit alone. For the others a table value of 30 with a limit of 90
        // gives 30, the separator and 90.
        detailTexts[2]->set_text(explosives ? limit
                                            : System::Int32::ToString(shopList->GetSelectedTableValue()) +
                                                  String::New(kAmountSeparator) + limit);
        for (int32_t k = 0; k < 3; ++k)
            statTextures[3 + k]->set_texture(LoadPanelTexture(kLabelTextures[k]));
        statTextures[6]->set_texture(
            LoadPanelTexture(shopList->GetCategory() == kExplosivesTab ? kExplosivesFourthLabel : kFourthLabel));
    }

    isTexture = false;
    for (int32_t l = 0; l < detailTexts->Length(); ++l)
    {
        // Measured again after the texts were set, because a text's screen rect depends on its
        // content; the rect from Start would belong to the old text.
        guiRects[textRectBase + l] = ToGuiRect(detailTexts[l]->GetScreenRect());
        guiCentres[textRectBase + l] = rotationCentre;
    }
    statCounts[0] = System::Int32::Parse(selectedRecord[data.colRating1]);
    statCounts[1] = System::Int32::Parse(selectedRecord[data.colRating2]);
    // Armour keeps this rating on a scale ten times larger, and the division drops the rest: 45
    // gives 4 pips, 9 gives none.
    statCounts[2] = System::Int32::Parse(selectedRecord[data.colRating3]) / (armour ? 10 : 1);
    RefreshTabs();
    // Must follow RefreshTabs, which sets the flag. The other way round the details would be
    // loaded again at each repaint.
    needsRefresh = false;
}

void ItemListMenu::RefreshTabs()
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < tabTextures->Length(); ++i)
    {
        const bool current = i == shopList->GetCategory();
        tabTextures[i]->set_color(current ? palette.tint0 : palette.tint5);
        // A larger z is in front: lower tabs over higher ones, the current
        // one over all.
        Ref<KeltoEngine::Transform> t = tabTextures[i]->get_transform();
        const Vector3 p = t->get_localPosition();
        // Four tabs get 5, 4, 3 and 2, and the current one 5 more. Tab 3 as the current one gets 7
        // and so still lies over tab 0 with its 5.
        t->set_localPosition(Vector3(p.x, p.y, static_cast<float>(current ? (5 - i) + 5 : 5 - i)));
    }
    // The shop list calls this when its selection changes: the details follow
    // at the next repaint (whose own call here it clears again).
    needsRefresh = true;
}

void ItemListMenu::SetInputLocked(bool locked) { inputLocked = locked; }

void ItemListMenu::SetKeyNavigationMode(bool active) { keyNavigationMode = active; }

void ItemListMenu::SetPartnersBusy(bool busy)
{
    CallSetBusy(partnerMenu, busy);
    CallSetBusy(partnerList, busy);
}

// Both the touch in Update and the X key in AdEventMenu::HandleKeys come in here, so the two ways
// charge alike.
void ItemListMenu::OnActionTapped() { RunAction(true); }

void ItemListMenu::RunAction(bool charge)
{
    // Kept in a field because ApplyAction takes no argument; it must be set before that call.
    chargeCurrency = charge;
    SetPartnersBusy(true);
    ApplyAction();
}

// Works from the entryState of the last refresh: 0 asks the shop list for 1, and 1 asks for 2. A
// refusal plays a sound and leaves the details as they are.
void ItemListMenu::ApplyAction()
{
    // Buy is state 1 of the shop list, equip 2.
    if (shopList->SetSelectedOwnState(entryState + 1, chargeCurrency))
        needsRefresh = true;
    else
        shopList->PlaySound(kRefusedSound);
    // Reached on success and on refusal alike, as it ends the busy state that RunAction began.
    SetPartnersBusy(false);
}

void ItemListMenu::SetPageButtonsVisible(bool visible)
{
    for (int32_t j = 0; j < pageTextures->Length(); ++j)
        pageTextures[j]->set_enabled(visible);
}

void ItemListMenu::SelectTab(int32_t tab)
{
    shopList->PlaySound(kTapSound);
    // The category changes before the flag is set, so the next repaint reads the new one. Choosing
    // the open tab again reloads it as well.
    shopList->SelectCategory(tab);
    needsRefresh = true;
}

void ItemListMenu::RefreshTabBadges()
{
    Ref<Array<bool>> ready = GameState::GetGroupsWithNotice();
    // Runs over the notices, not the badges, so tabBadges needs at least as many slots. An empty
    // slot is allowed and is reported in debug builds only.
    for (int32_t i = 0; i < ready->Length(); ++i)
    {
        Ref<GUITexture> badge = tabBadges[i];
        if (badge)
            badge->set_enabled(ready[i]);
        else if (KeltoEngine::Debug::get_isDebugBuild())
            KeltoEngine::Debug::LogError("ItemListMenu: no badge for tab "_s + i);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ItemListMenu, "Assembly-CSharp", "Game", "ItemListMenu") {}
