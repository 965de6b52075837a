// Where a managed exception was raised: the native call stack at the raise
// (its return addresses, kept until the trace is read), symbolised with the
// program's own debug information (libbacktrace, from
// the compiler's runtime) and mapped to the managed methods whose code the
// frames run. Inlined calls are frames of their own, so a null dereference
// inside an inlined Ref::operator-> names the script line that made it.
#include "Platform/Aotrun/Aotrun_Local.h"

#include "Platform/Aotrun/Coroutine.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <backtrace.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace Aotrun
{
namespace
{
struct NativeFrame
{
    uintptr_t pc;
    std::string function; // demangled where it was mangled
    std::string file;
    int line;
};

void IgnoreError(void*, const char*, int) {}

backtrace_state* State()
{
    // Without debug information libbacktrace still reads the symbol table;
    // its complaints about what is missing are not the script's problem.
    static backtrace_state* s_State = backtrace_create_state(nullptr, 1, &IgnoreError, nullptr);
    return s_State;
}

// A function's readable name: symbols are demangled ("_Z..." only: a plain
// C name such as "i" would read as a type), clone suffixes dropped.
std::string FunctionName(const char* name)
{
    if (name == nullptr)
        return std::string();
    if (name[0] != '_' || name[1] != 'Z')
        return name;
    std::string text = ::Demangle(name);
    const size_t clone = text.find(" [clone ");
    if (clone != std::string::npos)
        text.erase(clone);
    return text;
}

int OnFrame(void* data, uintptr_t pc, const char* file, int line, const char* function)
{
    auto& frames = *static_cast<std::vector<NativeFrame>*>(data);
    if (pc == static_cast<uintptr_t>(-1))
        return 1;
    frames.push_back({pc, FunctionName(function), file ? file : "", line});
    return frames.size() >= kMaxNativeFrames ? 1 : 0;
}

struct PcList
{
    uintptr_t* pcs;
    size_t capacity;
    size_t count;
};

int OnPc(void* data, uintptr_t pc)
{
    auto& list = *static_cast<PcList*>(data);
    list.pcs[list.count++] = pc;
    return list.count >= list.capacity ? 1 : 0;
}

void OnSymbol(void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t)
{
    if (symbol)
        *static_cast<std::string*>(data) = FunctionName(symbol);
}

// The source root: this file's path less its place in the tree, so frames
// name files as the tree does ("Game/WaveSpawner.cpp").
const std::string& SourceRoot()
{
    static const std::string s_Root = [] {
        std::string self = __FILE__;
        const char kHere[] = "Platform/Aotrun/NativeStack.cpp";
        self = std::filesystem::path(self).lexically_normal().string();
        const size_t at = self.rfind(kHere);
        return at == std::string::npos ? std::string() : self.substr(0, at);
    }();
    return s_Root;
}

std::string TreePath(const std::string& file)
{
    const std::string path = std::filesystem::path(file).lexically_normal().string();
    const std::string& root = SourceRoot();
    if (!root.empty() && path.compare(0, root.size(), root) == 0)
        return path.substr(root.size());
    return path;
}

// The classes by their C++ names, rebuilt when classes were added.
struct NativeNames
{
    std::mutex mutex;
    size_t classCount = 0;
    std::unordered_map<std::string, const RtClass*> byName;
};

NativeNames& Names()
{
    static NativeNames* s_Names = new NativeNames;
    return *s_Names;
}

const RtClass* ClassOfNativeName(const std::string& name)
{
    std::vector<std::pair<const char*, const RtClass*>> added;
    NativeNames& names = Names();
    {
        RegistryLock lock;
        const std::vector<RtClass*>& classes = GetClassTable().classes;
        std::lock_guard<std::mutex> guard(names.mutex);
        for (size_t i = names.classCount; i < classes.size(); ++i)
            if (classes[i]->cxxTypeName && !classes[i]->Is(kRtClassSharedClone))
                added.emplace_back(classes[i]->cxxTypeName, classes[i]);
        names.classCount = classes.size();
    }
    std::lock_guard<std::mutex> guard(names.mutex);
    for (const auto& [typeName, klass] : added)
    {
        std::string demangled;
        if (TryDemangle(typeName, demangled))
            names.byName.emplace(std::move(demangled), klass);
    }
    const auto found = names.byName.find(name);
    return found == names.byName.end() ? nullptr : found->second;
}

// "A::B::C(args) const" (or "R A::B::C<T>(args)") into owner "A::B" and
// method "C". Lambdas name the method that holds them.
bool SplitFunction(std::string text, std::string& owner, std::string& method)
{
    const char kAnonymous[] = "(anonymous namespace)";
    for (size_t at = text.find(kAnonymous); at != std::string::npos; at = text.find(kAnonymous))
        text.replace(at, sizeof(kAnonymous) - 1, "{anonymous}");
    if (text.find("operator") != std::string::npos)
        return false;
    int angle = 0;
    size_t end = std::string::npos;
    size_t start = 0;
    for (size_t i = 0; i < text.size() && end == std::string::npos; ++i)
    {
        const char c = text[i];
        if (c == '<')
            ++angle;
        else if (c == '>')
            --angle;
        else if (c == '(' && angle == 0)
            end = i;
        else if (c == ' ' && angle == 0)
            start = i + 1; // a return type before the name
    }
    std::string qualified = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A method template's arguments are not part of its managed name.
    if (!qualified.empty() && qualified.back() == '>')
    {
        int depth = 0;
        for (size_t i = qualified.size(); i-- > 0;)
        {
            depth += qualified[i] == '>' ? 1 : qualified[i] == '<' ? -1 : 0;
            if (depth == 0)
            {
                qualified.erase(i);
                break;
            }
        }
    }
    angle = 0;
    size_t split = std::string::npos;
    for (size_t i = 0; i + 1 < qualified.size(); ++i)
    {
        if (qualified[i] == '<')
            ++angle;
        else if (qualified[i] == '>')
            --angle;
        else if (angle == 0 && qualified[i] == ':' && qualified[i + 1] == ':')
            split = i;
    }
    if (split == std::string::npos)
        return false;
    owner = qualified.substr(0, split);
    method = qualified.substr(split + 2);
    return !owner.empty() && !method.empty();
}

const RtMethod* FindOwnMethod(const RtClass* klass, const std::string& name)
{
    for (const RtMethod* method : klass->methods)
        if (name == method->name)
            return method;
    return nullptr;
}

bool IsQualified(const std::string& function) { return function.find("::") != std::string::npos; }
} // namespace

bool ResolveNativeFunction(const char* function, ManagedFrame& frame)
{
    std::string owner;
    std::string method;
    if (function == nullptr || !SplitFunction(FunctionName(function), owner, method))
        return false;
    const RtClass* klass = ClassOfNativeName(owner);
    if (klass == nullptr)
        return false;
    frame.klass = klass;
    frame.method = FindOwnMethod(klass, method);
    frame.methodName = method;
    return true;
}

// Never inlined: its own frame is the one it skips.
__attribute__((noinline)) size_t CaptureNativeStack(uintptr_t* pcs, size_t capacity)
{
    backtrace_state* state = State();
    if (state == nullptr || capacity == 0)
        return 0;
    PcList list{pcs, capacity, 0};
    backtrace_simple(state, 1, &OnPc, &IgnoreError, &list);
    return list.count;
}

std::vector<ManagedFrame> ManagedFramesAt(const uintptr_t* pcs, size_t count)
{
    std::vector<ManagedFrame> managed;
    backtrace_state* state = State();
    if (state == nullptr)
        return managed;
    // What backtrace_full would have told at the capture: each address with
    // the calls inlined there, at most kMaxNativeFrames frames in all.
    std::vector<NativeFrame> frames;
    frames.reserve(kMaxNativeFrames);
    for (size_t i = 0; i < count; ++i)
        if (backtrace_pcinfo(state, pcs[i], &OnFrame, &IgnoreError, &frames) != 0)
            break;
    // The last entry of a program counter is the real function (the ones
    // before it were inlined into it); the symbol table names it when the
    // debug information does not, or names only its unqualified part (a
    // coroutine body's "Method [clone .actor]").
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const bool outermost = i + 1 == frames.size() || frames[i + 1].pc != frames[i].pc;
        if (outermost && !IsQualified(frames[i].function))
            backtrace_syminfo(state, frames[i].pc, &OnSymbol, &IgnoreError, &frames[i].function);
    }
    // Line tables name an inlined method by its bare name: its class is the
    // one the real function names it with (Invoker<&Game::Spawner::Spawn>),
    // or else that of the frame it was inlined into (a sibling method).
    // Outer frames first, so that frame is qualified already.
    for (size_t i = frames.size(); i-- > 0;)
    {
        NativeFrame& native = frames[i];
        if (IsQualified(native.function) || native.function.empty() ||
            native.function.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") !=
                std::string::npos)
            continue;
        size_t last = i;
        while (last + 1 < frames.size() && frames[last + 1].pc == native.pc)
            ++last;
        if (last == i)
            continue;
        const std::string& outer = frames[last].function;
        const std::string named = "::" + native.function;
        size_t at = outer.find(named);
        while (at != std::string::npos)
        {
            const size_t after = at + named.size();
            if (after == outer.size() || !(std::isalnum(static_cast<unsigned char>(outer[after])) || outer[after] == '_'))
                break;
            at = outer.find(named, after);
        }
        std::string owner;
        std::string method;
        if (at != std::string::npos)
        {
            size_t begin = at;
            while (begin > 0 && (std::isalnum(static_cast<unsigned char>(outer[begin - 1])) || outer[begin - 1] == '_' ||
                                 outer[begin - 1] == ':'))
                --begin;
            native.function = outer.substr(begin, at - begin) + named + "()";
        }
        else if (SplitFunction(frames[i + 1].function, owner, method))
            native.function = owner + named + "()";
    }
    const RtClass* generator = Generator::GetClass();
    for (size_t i = 0; i < frames.size(); ++i)
    {
        NativeFrame& native = frames[i];
        ManagedFrame frame;
        if (!ResolveNativeFunction(native.function.c_str(), frame) || frame.klass == generator)
            continue;
        frame.file = TreePath(native.file);
        frame.line = native.line;
        managed.push_back(std::move(frame));
    }
    return managed;
}

std::string FormatManagedFrames(const std::vector<ManagedFrame>& frames)
{
    std::string text;
    for (const ManagedFrame& frame : frames)
    {
        if (!text.empty())
            text += "\n";
        std::string name = frame.method ? FormatMethod(frame.method)
                                        : frame.klass->fullName + ":" + frame.methodName + " ()";
        const size_t colon = name.find(':');
        if (colon != std::string::npos)
            name[colon] = '.';
        text += "  at " + name + " [0x00000] in ";
        text += frame.file.empty() ? std::string("<filename unknown>:0") : FormatString("%s:%d", frame.file.c_str(), frame.line);
    }
    return text;
}
} // namespace Aotrun
