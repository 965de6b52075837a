/*
 * Maps the four main-view notifications to a listener's handlers through one table, so that adding
 * and removing walk the same rows with the listener's address as the observer.
 */
#include "Classes/MainViewListeners.h"

#include "Classes/ShellState.h"

const char kKeltoMainViewDidDisappear[] = "kKeltoMainViewDidDisappear";
const char kKeltoMainViewWillDisappear[] = "kKeltoMainViewWillDisappear";
const char kKeltoMainViewDidAppear[] = "kKeltoMainViewDidAppear";
const char kKeltoMainViewWillAppear[] = "kKeltoMainViewWillAppear";

namespace
{
struct ListenerRow
{
    const char* name;
    // A pointer to member, so one table serves any listener.
    ShellKit::NotificationHandler MainViewListener::*handler;
};

const ListenerRow kRows[] = {
    {kKeltoMainViewDidDisappear, &MainViewListener::viewDidDisappear},
    {kKeltoMainViewWillDisappear, &MainViewListener::viewWillDisappear},
    {kKeltoMainViewDidAppear, &MainViewListener::viewDidAppear},
    {kKeltoMainViewWillAppear, &MainViewListener::viewWillAppear},
};
} // namespace

void AddMainViewListener(const MainViewListener& listener)
{
    for (const ListenerRow& row : kRows)
        if (listener.*row.handler)
            ShellKit::NotificationCenter::Default().AddObserver(&listener, row.name, nullptr, listener.*row.handler);
}

void RemoveMainViewListener(const MainViewListener& listener)
{
    // Goes by name without looking at the handlers, so a handler emptied after registration does
    // not leave its notification behind.
    for (const ListenerRow& row : kRows)
        ShellKit::NotificationCenter::Default().RemoveObserver(&listener, row.name);
}

void InitShellFeatureFlags() { gyroscopeEnabled = false; }
