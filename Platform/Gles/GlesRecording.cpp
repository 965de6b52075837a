// Recording: wrappers that log every call with its arguments (and, when asked,
// the glGetError that follows it) before calling the wrapped table.

#include "Platform/Gles/GlesFunctions.h"

#include "Platform/Gles/GlesFunctions_Local.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace
{
// Borrowed, not owned: a wrapper reads its entry from this table at each call, so the table must
// outlive the recording table, and an entry replaced in it takes effect at the next call.
GlesFunctions* s_Target = nullptr;
bool s_RecordErrors = false;
// Guards s_Calls alone; s_Target and s_RecordErrors are read without it.
std::mutex s_CallsMutex;
std::vector<GlesCall> s_Calls;

// Value arrays longer than this are cut (with "...").
const long long kMaxLoggedValues = 64;

// Components per element of a glUniform*v or glUniformMatrix*fv value array;
// 0 for other functions.
int UniformComponents(const char* name)
{
    // The prefix test runs first, so the name is known not to be empty when its last letter is
    // read. That letter separates the array forms from the scalar ones: glUniform3fv passes,
    // glUniform3f gives 0.
    if (std::strncmp(name, "glUniform", 9) != 0 || name[std::strlen(name) - 1] != 'v')
        return 0;
    const char* rest = name + 9;
    if (std::strncmp(rest, "Matrix", 6) == 0)
    {
        // "glUniformMatrix4fv" has no 'x' after its digit, so it is square and gives 4 * 4 = 16;
        // "glUniformMatrix2x3fv" gives 2 * 3 = 6.
        const int columns = rest[6] - '0';
        const int rows = rest[7] == 'x' ? rest[8] - '0' : columns;
        return columns * rows;
    }
    return rest[0] >= '1' && rest[0] <= '4' ? rest[0] - '0' : 0;
}

// Functions whose text argument comes with a length and need not end in NUL.
bool HasCountedText(const char* name)
{
    return std::strcmp(name, "glPushGroupMarkerEXT") == 0 || std::strcmp(name, "glInsertEventMarkerEXT") == 0 ||
           std::strcmp(name, "glDebugMessageInsertKHR") == 0;
}

void AppendPointer(std::string& out, const void* value)
{
    char text[32];
    // The buffer stays unfilled for null, and the same test below then picks "null" instead of
    // reading it.
    if (value)
        std::snprintf(text, sizeof(text), "%p", value);
    out += value ? text : "null";
}

// Integers arrive as double too, which holds each 32-bit value exactly. With %g, 1.0f is written
// as "1" and 0.5f as "0.5".
void AppendNumber(std::string& out, double value, bool floating)
{
    char text[32];
    if (floating)
        std::snprintf(text, sizeof(text), "%g", value);
    else
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    out += text;
}

template <class T>
void AppendArgument(std::string& out, const char* function, T value)
{
    // Function pointers are taken out first because they do not convert to const void* with the
    // static_cast used for data pointers.
    if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>)
        AppendPointer(out, reinterpret_cast<const void*>(value));
    else if constexpr (std::is_same_v<T, const GLchar*>)
    {
        // Counted text is logged as an address: building a string from it would read on to a NUL
        // that may not be there.
        if (!value || HasCountedText(function))
            AppendPointer(out, value);
        else
            out += "\"" + std::string(value) + "\"";
    }
    else if constexpr (std::is_pointer_v<T>)
        AppendPointer(out, static_cast<const void*>(value));
    else if constexpr (std::is_floating_point_v<T>)
        AppendNumber(out, double(value), true);
    else if constexpr (std::is_signed_v<T>)
        out += std::to_string(static_cast<long long>(value));
    else
        out += std::to_string(static_cast<unsigned long long>(value));
}

// A null array with a small count gives "[]". A count above the limit ends in "...": five 4x4
// matrices are 80 values, of which 64 are written.
template <class T>
void AppendValues(std::string& out, const T* values, long long count)
{
    out += "[";
    for (long long i = 0; values && i < count && i < kMaxLoggedValues; ++i)
    {
        if (i)
            out += ", ";
        AppendNumber(out, double(values[i]), std::is_floating_point_v<T>);
    }
    out += count > kMaxLoggedValues ? ", ...]" : "]";
}

template <class T>
constexpr bool kIsValueArray = std::is_same_v<T, const GLfloat*> || std::is_same_v<T, const GLint*> ||
                               std::is_same_v<T, const GLuint*>;

// Formats the arguments of one call; the value array of a uniform setter is
// written out, its count being the second argument.
struct CallFormatter
{
    const char* name;

    template <class... T>
    std::string operator()(T... values) const
    {
        // Worked out once per call; 0 makes array pointers print as plain addresses.
        const int components = UniformComponents(name);
        std::string out = "(";
        size_t index = 0;
        long long count = 0;
        // The fold below runs this from left to right, which is what makes index right and has
        // count set before the array is reached.
        const auto one = [&](auto value) {
            using V = decltype(value);
            if (index)
                out += ", ";
            // For glUniform3fv(7, 2, vector) this keeps the 2, and 2 * 3 components makes six
            // values. For other functions the number is kept but not used.
            if constexpr (std::is_integral_v<V>)
                if (index == 1)
                    count = static_cast<long long>(value);
            if constexpr (kIsValueArray<V>)
            {
                // The array is the last argument of a uniform setter, even in the matrix forms,
                // where the transpose flag stands between it and the count.
                if (components > 0 && index + 1 == sizeof...(T))
                    AppendValues(out, value, count * components);
                else
                    AppendArgument(out, name, value);
            }
            else
                AppendArgument(out, name, value);
            ++index;
        };
        (one(values), ...);
        (void)one;
        return out + ")";
    }
};

// Runs before the driver is called, so arrays and text are logged as they were passed in. The name
// is stored as a pointer, which works because the wrappers pass string literals. The error stays 0
// until RecordError fills it in.
void Record(const char* name, std::string arguments)
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    s_Calls.push_back(GlesCall{name, std::move(arguments), 0});
}

// Asks the target table directly, so this check does not appear in the log. Reading the error also
// clears it in GL, so a later glGetError by the program does not report it again.
void RecordError()
{
    if (!s_RecordErrors || !s_Target->glGetError)
        return;
    const unsigned error = s_Target->glGetError();
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    // The log may have been cleared between the call and this check, and back() needs an entry.
    if (!s_Calls.empty())
        s_Calls.back().error = error;
}

// The result is kept in a variable so that the error check can run between the call and the
// return; a void call has nothing to keep and needs its own branch.
template <class ReturnType, class Call>
ReturnType CallRecorded(Call call)
{
    if constexpr (std::is_void_v<ReturnType>)
    {
        call();
        RecordError();
    }
    else
    {
        ReturnType result = call();
        RecordError();
        return result;
    }
}

namespace Recording
{
// The list supplies arguments with its parentheses, so the same text serves as the argument list
// of the formatter and of the real call.
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement)    \
    ReturnType GL_APIENTRY name parameters                                         \
    {                                                                              \
        Record(#name, CallFormatter{#name} arguments);                             \
        return CallRecorded<ReturnType>([&] { return s_Target->name arguments; }); \
    }
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
} // namespace Recording
} // namespace

void MakeGlesRecordingTable(GlesFunctions* target, bool checkErrors, GlesFunctions& out)
{
    s_Target = target;
    s_RecordErrors = checkErrors;
// A function the target lacks stays null here, so code that tests an entry before using it decides
// the same way while recording. The choice is made once: a target whose set of functions changes
// needs a new table.
#define KELTO_GL_FUNCTION(ReturnType, name, parameters, arguments, requirement) \
    out.name = target->name ? &Recording::name : nullptr;
#include "Platform/Gles/GlesFunctionList.h"
#undef KELTO_GL_FUNCTION
}

// Returns a copy made under the lock, so the caller can walk through it while other calls are
// being logged.
std::vector<GlesCall> GetGlesCalls()
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    return s_Calls;
}

// Compares the text of the names, not their addresses, so any string will do; each match adds 1.
size_t CountGlesCalls(const char* name)
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    size_t count = 0;
    for (const GlesCall& call : s_Calls)
        count += std::strcmp(call.name, name) == 0;
    return count;
}

// Empties the log alone; the target and the error setting stay, so recording carries on.
void ClearGlesCalls()
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    s_Calls.clear();
}
