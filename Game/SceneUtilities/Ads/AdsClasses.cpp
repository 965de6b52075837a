/*
 * Calls GetClass on each ad script class, so one call from outside reaches them all; a class added
 * to this folder needs its own line here.
 */
#include "Game/SceneUtilities/Ads/AdsClasses.h"

#include "Game/SceneUtilities/Ads/AdTestScreen.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"
#include "Game/SceneUtilities/Ads/BannerAdEventLogger.h"
#include "Game/SceneUtilities/Ads/VideoAdEvents.h"
#include "Game/SceneUtilities/Ads/VideoAdOffer.h"

namespace Game
{
void RegisterAdsClasses()
{
    BannerAdController::GetClass();
    BannerAdEventLogger::GetClass();
    AdTestScreen::GetClass();
    VideoAdEvents::GetClass();
    VideoAdOffer::GetClass();
}
} // namespace Game
