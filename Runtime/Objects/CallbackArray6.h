#pragma once
// CallbackArray6: a fixed list of six argument-less callbacks that engine
// modules use to hook global events (a level has loaded, the engine is
// initialised, unused objects were unloaded...). A full list ignores further
// registrations; a callback registered twice is called twice.
//
// Thread: main thread only.

class CallbackArray6
{
public:
    using Callback = void (*)();
    static constexpr int kCapacity = 6;

    constexpr CallbackArray6() = default;
    // name (static text) appears in the error logged for a full array.
    constexpr explicit CallbackArray6(const char* name) : m_Name(name) {}

    // All slots null.
    void Clear();
    // Stores the callback in the first null slot; ignored when all are taken
    // (and for null). False when it was not stored.
    bool Register(Callback callback);
    // Clears every slot that holds the callback.
    void Unregister(Callback callback);
    // Calls every non-null slot in slot order. A callback may unregister
    // itself or others: a slot cleared during the call is not called after.
    void Invoke() const;

    Callback GetCallback(int slot) const { return m_Callbacks[slot]; }

private:
    Callback m_Callbacks[kCapacity] = {};
    const char* m_Name = nullptr;
};
