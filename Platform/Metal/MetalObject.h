#pragma once
// The fake Metal layer's object model. Every Metal object is reference
// counted (retain/release, as the platform's objects are) and knows its class
// name; classes are found by name, standing in for the framework bundle's
// class lookup. Every message that makes or changes GPU work is written to
// one process-wide call log, "selector args", so tests can check what the
// device sent.
//
// Main thread, except Retain/Release and the call log, which are thread-safe.

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace Mtl
{
class Object
{
public:
    explicit Object(const char* className);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const char* GetClassName() const { return m_ClassName; }
    // Objects start with one reference, owned by whoever made them.
    void Retain();
    void Release();
    int GetRetainCount() const { return m_RetainCount.load(); }

protected:
    virtual ~Object();

private:
    const char* m_ClassName;
    std::atomic<int> m_RetainCount{1};
};

// Number of live fake objects (leak checks in tests).
size_t LiveObjectCount();

// A strong reference: retains on copy, releases when dropped.
template<class T>
class Strong
{
public:
    Strong() = default;
    // Takes over the reference of a newly made object.
    static Strong Adopt(T* object)
    {
        Strong s;
        s.m_Object = object;
        return s;
    }
    Strong(T* object) : m_Object(object)
    {
        if (m_Object)
            m_Object->Retain();
    }
    Strong(const Strong& o) : Strong(o.m_Object) {}
    Strong(Strong&& o) noexcept : m_Object(o.m_Object) { o.m_Object = nullptr; }
    Strong& operator=(const Strong& o)
    {
        Strong copy(o);
        std::swap(m_Object, copy.m_Object);
        return *this;
    }
    Strong& operator=(Strong&& o) noexcept
    {
        std::swap(m_Object, o.m_Object);
        return *this;
    }
    ~Strong()
    {
        if (m_Object)
            m_Object->Release();
    }
    T* get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    void reset() { *this = Strong(); }

private:
    T* m_Object = nullptr;
};

// A class found by name: its name, and a maker of a new instance (one
// reference) for descriptor classes; null for classes only looked up.
struct Class
{
    const char* name;
    Object* (*make)();
};
// The class of this name, or null ("classNamed:").
const Class* ClassNamed(const char* name);

// --- The call log.
void LogCall(const std::string& line);
void LogCallf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::vector<std::string> GetCallLog();
void ClearCallLog();
// Lines that start with prefix.
int CountCalls(const char* prefix);
} // namespace Mtl
