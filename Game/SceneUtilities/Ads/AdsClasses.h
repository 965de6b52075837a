#pragma once
// The classes of Game/SceneUtilities/Ads, one line each in AdsClasses.cpp.

namespace Game
{
void RegisterAdsClasses();
} // namespace Game
