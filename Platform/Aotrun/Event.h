#pragma once
// Event<D>: a field holding the handlers of a delegate type D (C#'s event
// field). One reference, so it sits in managed fields like Ref<D>.
//
//   KELTO_FIELD(public, Event<System::Action<int32_t>>, ScoreChanged);
//   hud->ScoreChanged += System::Action<int32_t>::From<&Hud::OnScore>(hud);
//   ScoreChanged(10);                  // invokes the handlers, if any
//   hud->ScoreChanged -= System::Action<int32_t>::From<&Hud::OnScore>(hud);
//
// Handlers run in the order added; an exception from one stops the rest and
// leaves the invocation. Adding or removing during an invocation affects the
// next one.

#include "Platform/Aotrun/System/Delegate.h"

namespace Aotrun
{
template<class D>
class Event
{
public:
    using ReferencedClass = D;

    Event& operator+=(Ref<D> handler)
    {
        m_Handlers = static_cast<D*>(System::Delegate::Combine(m_Handlers.Get(), handler.Get()).Get());
        return *this;
    }
    Event& operator-=(Ref<D> handler)
    {
        m_Handlers = static_cast<D*>(System::Delegate::Remove(m_Handlers.Get(), handler.Get()).Get());
        return *this;
    }

    // Invokes the handlers when there are any (`ScoreChanged?.Invoke(10)`).
    template<class... A>
    void operator()(A&&... args) const
    {
        if (D* handlers = m_Handlers.Get())
            handlers->Invoke(std::forward<A>(args)...);
    }

    // Subscribes a method in one call, as C#'s `health.Died += OnOwnerDied;`:
    //   health->Died.Add<&Sentry::OnOwnerDied>(this);
    //   health->Died.Remove<&Sentry::OnOwnerDied>(this);   // the same pair
    // Static functions: Add<&F>().
    template<auto F>
    Event& Add(typename FunctionTraits<decltype(F)>::Class* target)
    {
        return *this += D::template From<F>(target);
    }
    template<auto F>
    Event& Add()
    {
        return *this += D::template From<F>();
    }
    template<auto F>
    Event& Remove(typename FunctionTraits<decltype(F)>::Class* target)
    {
        return *this -= D::template From<F>(target);
    }
    template<auto F>
    Event& Remove()
    {
        return *this -= D::template From<F>();
    }

    Ref<D> Get() const { return m_Handlers; }
    explicit operator bool() const { return m_Handlers.Get() != nullptr; }
    void Clear() { m_Handlers = nullptr; }

private:
    Ref<D> m_Handlers;
};
} // namespace Aotrun
