#pragma once
// NotificationCenter: named notifications with an optional sender and user
// info, delivered synchronously on the posting thread to every matching
// observer in registration order. An observer registers a handler under an
// owner pointer and removes its handlers by owner (and optionally name and
// sender).
//
// Threads: every method may be called from any thread. A handler removed
// while a post is under way is not called after its removal returns.

#include "Platform/ShellKit/PropertyValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ShellKit
{
struct Notification
{
    std::string name;
    const void* object = nullptr; // the sender; not owned
    PropertyValue userInfo;       // None when the poster gave none
};

using NotificationHandler = std::function<void(const Notification&)>;

class NotificationCenter
{
public:
    static NotificationCenter& Default();

    // name empty: every name; object null: every sender. owner identifies the
    // registration for removal and is never dereferenced.
    void AddObserver(const void* owner, const std::string& name, const void* object, NotificationHandler handler);
    // Removes owner's registrations that match name (empty: any) and object
    // (null: any). Removing what was never added does nothing.
    void RemoveObserver(const void* owner, const std::string& name = std::string(), const void* object = nullptr);
    void Post(const std::string& name, const void* object, PropertyValue userInfo = PropertyValue());
    size_t ObserverCount() const;

private:
    struct Registration
    {
        const void* owner;
        std::string name;
        const void* object;
        std::shared_ptr<NotificationHandler> handler;
    };

    mutable std::mutex m_Mutex;
    std::vector<Registration> m_Registrations;
    // Handlers being called; removal waits for them unless it comes from
    // inside one of them on the same thread.
    std::recursive_mutex m_CallMutex;
};
} // namespace ShellKit
