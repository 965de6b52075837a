#pragma once
// Following the main view's appearance without being a view controller, and
// the start-up feature switch.
//
// Threads: main thread only.

#include "Platform/ShellKit/NotificationCenter.h"

extern const char kKeltoMainViewDidDisappear[];
extern const char kKeltoMainViewWillDisappear[];
extern const char kKeltoMainViewDidAppear[];
extern const char kKeltoMainViewWillAppear[];

// A listener answers the handlers it sets; an empty one is a method it does
// not have. The listener is identified by its address: it must stay where it
// is while registered.
struct MainViewListener
{
    ShellKit::NotificationHandler viewDidDisappear;
    ShellKit::NotificationHandler viewWillDisappear;
    ShellKit::NotificationHandler viewDidAppear;
    ShellKit::NotificationHandler viewWillAppear;
};

// Registers the listener, from any sender, for each notification whose
// handler it has, in the order above.
void AddMainViewListener(const MainViewListener& listener);
// Removes the listener from all four notifications; one never added is
// ignored.
void RemoveMainViewListener(const MainViewListener& listener);

// Run once by the process entry: clears gyroscopeEnabled, so gyroscope and
// device-motion updates never start.
void InitShellFeatureFlags();
