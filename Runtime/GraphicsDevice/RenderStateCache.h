#pragma once
// One state object per distinct description, for back ends: FindOrCreate
// returns the object made for an equal description earlier, or stores the one
// made now. Descriptions are ordered by their bytes (their padding is always
// zero), a total order even for odd float values. The cache owns its objects
// until it is destroyed. Not thread-safe: the device's thread only.
//
// Include from back-end sources only; it pulls in <map>.

#include <cstring>
#include <map>
#include <memory>

template<class Description, class StateObject>
class RenderStateCache
{
public:
    // StateObject is the back end's own object type (derived from the
    // matching Gfx*State). make() is called only for a new description and
    // returns a new StateObject whose description is set.
    template<class MakeFunction>
    StateObject* FindOrCreate(const Description& description, MakeFunction make)
    {
        auto found = m_Objects.find(description);
        if (found != m_Objects.end())
            return found->second.get();
        std::unique_ptr<StateObject> made(make(description));
        StateObject* object = made.get();
        m_Objects.emplace(description, std::move(made));
        return object;
    }

    size_t GetCount() const { return m_Objects.size(); }

private:
    struct ByteOrder
    {
        bool operator()(const Description& a, const Description& b) const
        {
            return std::memcmp(&a, &b, sizeof(Description)) < 0;
        }
    };
    std::map<Description, std::unique_ptr<StateObject>, ByteOrder> m_Objects;
};
