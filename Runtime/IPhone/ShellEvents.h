#pragma once
// Shell events that must reach scripts, raised at moments when script code
// must not run (inside the platform's callbacks): raising only sets a flag,
// and the player loop delivers the raised ones once per frame, before the
// fixed steps, by calling a static method of the engine's managed API
// without arguments ("KeltoEngine.dll", namespace "KeltoEngine"). Raising
// the same event twice before a frame delivers it once; a flag raised while
// the loop is paused waits for the first frame that runs.
//
// Thread: main thread.

// "Display.FireDisplaysUpdated".
void RaiseDisplaysChanged();
// "ADBannerView.FireBannerWasClicked".
void RaiseBannerClicked();
// "ADBannerView.FireBannerWasLoaded".
void RaiseBannerLoaded();
// "ADInterstitialAd.FireInterstitialWasLoaded".
void RaiseInterstitialLoaded();

// In the order above, calls the method of each raised flag; every flag is
// cleared after its turn, raised or not. A method the managed API lacks
// (or no scripting manager) is skipped.
void RaisePendingShellEvents();
