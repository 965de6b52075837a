/*
 * Keeps a list of registrations and calls the handlers that match a post. Post copies the matching
 * handler pointers under m_Mutex, releases it, then calls them under m_CallMutex. Removal takes
 * m_CallMutex first and m_Mutex second. Nothing here asks for m_CallMutex while holding m_Mutex;
 * doing so could deadlock with a removal on another thread.
 */
#include "Platform/ShellKit/NotificationCenter.h"

namespace ShellKit
{
NotificationCenter& NotificationCenter::Default()
{
    static NotificationCenter s_Default;
    return s_Default;
}

void NotificationCenter::AddObserver(const void* owner, const std::string& name, const void* object, NotificationHandler handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Registrations.push_back(Registration{owner, name, object, std::make_shared<NotificationHandler>(std::move(handler))});
}

void NotificationCenter::RemoveObserver(const void* owner, const std::string& name, const void* object)
{
    std::lock_guard<std::recursive_mutex> calls(m_CallMutex);
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto it = m_Registrations.begin(); it != m_Registrations.end();)
    {
        if (it->owner == owner && (name.empty() || it->name == name) && (!object || it->object == object))
        {
            // Clearing the shared handler lets a post in progress skip it.
            *it->handler = nullptr;
            it = m_Registrations.erase(it);
        }
        else
            ++it;
    }
}

void NotificationCenter::Post(const std::string& name, const void* object, PropertyValue userInfo)
{
    const Notification notification{name, object, std::move(userInfo)};
    // A snapshot: handlers added during this post wait for the next one, and a handler may change
    // the list without upsetting the loop below.
    std::vector<std::shared_ptr<NotificationHandler>> matching;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const Registration& r : m_Registrations)
            if ((r.name.empty() || r.name == name) && (!r.object || r.object == object))
                matching.push_back(r.handler);
    }
    std::lock_guard<std::recursive_mutex> calls(m_CallMutex);
    for (const std::shared_ptr<NotificationHandler>& handler : matching)
    {
        // Copy: the handler may remove itself while it runs.
        NotificationHandler call = *handler;
        // Empty if a removal cleared it between the snapshot and its turn.
        if (call)
            call(notification);
    }
}

size_t NotificationCenter::ObserverCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Registrations.size();
}
} // namespace ShellKit
