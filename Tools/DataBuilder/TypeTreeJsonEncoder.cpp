/*
 * Encodes JSON values as an object's binary stream by walking its type tree in step with the
 * default stream. Encoder::Walk visits a node with its JSON value (null when not given), the
 * default stream (null inside elements JSON adds) and the output. WalkNode picks a handler by the
 * node's shape, and the handlers recurse through Walk, so alignment is applied in one place. A
 * handler reads its node's default bytes even when JSON replaces them, which keeps the input at
 * the start of the next node. The first failure fills the shared error string and ends the walk.
 */
#include "Tools/DataBuilder/TypeTreeJsonEncoder.h"

#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>

using nlohmann::json;

namespace
{
// The default stream, read alongside the walk. Null streams (elements that
// JSON adds) read as zeros.
class InStream
{
public:
    // Keeps only a pointer, so the vector must outlive the stream and stay unchanged during the
    // walk.
    InStream(const std::vector<uint8_t>& bytes) : m_Bytes(&bytes) {}

    bool Read(void* out, size_t size)
    {
        // A failed read leaves the position where it was; CopyPlainDefaults relies on the same
        // behaviour in Take.
        if (m_Position + size > m_Bytes->size())
            return false;
        std::memcpy(out, m_Bytes->data() + m_Position, size);
        m_Position += size;
        return true;
    }
    // The next size bytes in place (null when the stream holds fewer).
    const uint8_t* Take(size_t size)
    {
        if (m_Position + size > m_Bytes->size())
            return nullptr;
        const uint8_t* bytes = m_Bytes->data() + m_Position;
        m_Position += size;
        return bytes;
    }
    // Rounds up to a multiple of 4 counted from the start of the stream: 5 becomes 8, and 8 stays
    // 8.
    void Align() { m_Position = (m_Position + 3) & ~size_t(3); }

private:
    const std::vector<uint8_t>* m_Bytes;
    size_t m_Position = 0;
};

// The output; a discarding stream only walks (to pass over default elements).
class OutStream
{
public:
    explicit OutStream(std::vector<uint8_t>* bytes) : m_Bytes(bytes) {}

    void Write(const void* data, size_t size)
    {
        if (m_Bytes)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            m_Bytes->insert(m_Bytes->end(), bytes, bytes + size);
        }
        // Counted even when the bytes are discarded, so that Align works from the same arithmetic
        // in both modes.
        m_Position += size;
    }
    void WriteZeros(size_t size)
    {
        if (m_Bytes)
            m_Bytes->insert(m_Bytes->end(), size, uint8_t(0));
        m_Position += size;
    }
    void Align()
    {
        static const uint8_t kZeros[4] = {};
        // Writes 0 to 3 zero bytes: at position 7 one byte, at position 8 none.
        Write(kZeros, ((m_Position + 3) & ~size_t(3)) - m_Position);
    }

private:
    std::vector<uint8_t>* m_Bytes;
    size_t m_Position = 0;
};

// A reference is recognised by its type text and its two children, the first named m_FileID. The
// prefix comparison comes first, so back() is not reached for an empty type name.
bool IsReferenceNode(const TypeTree& node)
{
    // "PPtr<T>[2]" is a fixed array of references, not one.
    return node.m_Type.compare(0, 5, "PPtr<") == 0 && node.m_Type.back() == '>' && node.m_Children.size() == 2 &&
           node.m_Children.front().m_Name == "m_FileID";
}

// Writes value as a T in the machine's byte order, or returns false without touching out when it
// does not fit. Booleans become 1 or 0; a number with a fraction part such as 1.0 is refused,
// because JSON holds it as floating point.
template<class T>
bool EncodeInteger(const json& value, uint8_t* out)
{
    if (value.is_boolean())
    {
        const T number = value.get<bool>() ? 1 : 0;
        std::memcpy(out, &number, sizeof(T));
        return true;
    }
    if (!value.is_number_integer())
        return false;
    if constexpr (std::is_signed_v<T>)
    {
        // The library stores integers as either unsigned or signed 64-bit, so each form gets its
        // own range check. For int8_t, 200 arrives unsigned and fails against 127, while -129
        // arrives signed and fails against -128.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            return false;
        const int64_t wide = value.get<int64_t>();
        if (!value.is_number_unsigned() &&
            (wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max()))
            return false;
        const T number = static_cast<T>(value.is_number_unsigned() ? static_cast<int64_t>(value.get<uint64_t>()) : wide);
        std::memcpy(out, &number, sizeof(T));
    }
    else
    {
        // The sign is tested before the conversion to uint64_t, which would turn -1 into a huge
        // positive number.
        if (!value.is_number_unsigned() && value.get<int64_t>() < 0)
            return false;
        const uint64_t wide = value.get<uint64_t>();
        if (wide > std::numeric_limits<T>::max())
            return false;
        const T number = static_cast<T>(wide);
        std::memcpy(out, &number, sizeof(T));
    }
    return true;
}

// Writes value as a float or double, from a JSON number or one of the two named infinities.
template<class T>
bool EncodeFloat(const json& value, uint8_t* out)
{
    double wide = 0.0;
    if (value.is_string())
    {
        // JSON has no infinities (a curve's step slope is one): they are named.
        const std::string& text = value.get_ref<const std::string&>();
        if (text != "Infinity" && text != "-Infinity")
            return false;
        wide = text[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    else if (value.is_number())
        wide = value.get<double>();
    else
        return false;
    // A finite number beyond the float range, such as 1e39, is refused here instead of being
    // narrowed. The isfinite test lets the named infinities through.
    if (std::is_same_v<T, float> && std::isfinite(wide) && std::fabs(wide) > std::numeric_limits<float>::max())
        return false;
    const T number = static_cast<T>(wide);
    std::memcpy(out, &number, sizeof(T));
    return true;
}

// Whether key is a name child was stored under before (FormerFieldNames.h);
// the node's type is the class name at an object's top level.
bool IsFormerName(const TypeTree& node, const TypeTree& child, const std::string& key)
{
    // The set is looked up by the owning type and the current field name; null means the field has
    // no former names.
    const FormerNameSet* former = GetFormerFieldNames(node.m_Type.c_str(), child.m_Name.c_str());
    return former && former->count(key.c_str()) != 0;
}

// One encoding run. The recursion carries value, streams and path as arguments, so the only
// members are the resolver and the caller's error string.
class Encoder
{
public:
    Encoder(const JsonReferenceResolver& resolver, std::string& error) : m_Resolver(resolver), m_Error(error) {}

    bool Walk(const TypeTree& node, const json* value, InStream* in, OutStream& out, const std::string& path)
    {
        if (!WalkNode(node, value, in, out, path))
            return false;
        // Padding follows the whole node, children included. Input and output are aligned
        // separately, because their positions drift apart once JSON changes an array's length. A
        // three-character string takes 4 + 3 bytes, then one byte of padding if it began on a
        // multiple of 4.
        if (node.m_MetaFlag & kMetaAlignAfter)
        {
            if (in)
                in->Align();
            out.Align();
        }
        return true;
    }

private:
    // Returns false so that callers can write "return Fail(...)". The root has an empty path and
    // is reported as "fields".
    bool Fail(const std::string& path, const std::string& what)
    {
        m_Error = (path.empty() ? std::string("fields") : path) + ": " + what;
        return false;
    }

    // Fills out with the node's default bytes, or with zeros when there is no default stream.
    // Callers then overwrite them with the JSON value, if one was given.
    bool ReadDefault(InStream* in, void* out, size_t size, const std::string& path)
    {
        if (!in)
        {
            std::memset(out, 0, size);
            return true;
        }
        return in->Read(out, size) || Fail(path, "the object's own stream ends early (its type tree and transfer "
                                                 "routine disagree)");
    }

    // The order of the tests matters. References and arrays both have children, so they must be
    // picked out before the leaf and structure cases; otherwise a reference would be walked as two
    // plain integers.
    bool WalkNode(const TypeTree& node, const json* value, InStream* in, OutStream& out, const std::string& path)
    {
        if (IsReferenceNode(node))
            return WalkReference(node, value, in, out, path);
        if (node.m_IsArray)
            return WalkArray(node, value, in, out, path);
        if (node.m_Children.empty())
            return WalkLeaf(node, value, in, out, path);
        return WalkStructure(node, value, in, out, path);
    }

    // Copies or replaces the two 32-bit words of a reference. Without a value both default words
    // are kept; with one, the resolver supplies the first word and the second becomes 0.
    bool WalkReference(const TypeTree& node, const json* value, InStream* in, OutStream& out, const std::string& path)
    {
        int32_t words[2];
        if (!ReadDefault(in, words, sizeof(words), path))
            return false;
        if (value)
        {
            // Cuts the class name out of the type: "PPtr<Texture>" gives "Texture", without the
            // five leading characters and the closing bracket.
            const std::string type(node.m_Type.begin() + 5, node.m_Type.end() - 1);
            std::string error;
            if (!m_Resolver(*value, type, words[0], error))
                return Fail(path, error);
            words[1] = 0;
        }
        out.Write(words, sizeof(words));
        return true;
    }

    bool WalkLeaf(const TypeTree& node, const json* value, InStream* in, OutStream& out, const std::string& path)
    {
        // A node with neither children nor bytes, such as an empty structure. JSON may leave it
        // out or give {}, and nothing is read or written.
        if (node.m_ByteSize <= 0)
        {
            if (value && !(value->is_object() && value->empty()))
                return Fail(path, "the field '" + std::string(node.m_Name.c_str()) + "' holds no data");
            return true;
        }
        uint8_t bytes[8];
        const size_t size = static_cast<size_t>(node.m_ByteSize);
        if (size > sizeof(bytes))
            return Fail(path, "a basic value of " + std::to_string(size) + " bytes cannot be described");
        // Read even when value is given: skipping it would leave the input behind, and each later
        // default field would take the wrong bytes.
        if (!ReadDefault(in, bytes, size, path))
            return false;
        if (value && !EncodeBasic(node.m_Type.c_str(), size, *value, bytes))
            return Fail(path, "expects a value of type " + std::string(node.m_Type.c_str()) + ", got " + value->dump());
        out.Write(bytes, size);
        return true;
    }

    // Chooses the encoder by type name and, for the numeric types, byte size together. False means
    // either that the value does not suit the type or that the type is not listed; WalkLeaf
    // reports both with the same message.
    static bool EncodeBasic(const char* type, size_t size, const json& value, uint8_t* out)
    {
        const std::string name = type;
        if (name == "bool")
        {
            if (value.is_boolean())
            {
                out[0] = value.get<bool>() ? 1 : 0;
                return true;
            }
            // Only the integers 0 and 1 stand in for a boolean; 2 is refused although it would fit
            // in the byte.
            return value.is_number_integer() && (value.get<int64_t>() == 0 || value.get<int64_t>() == 1) &&
                   EncodeInteger<uint8_t>(value, out);
        }
        if (name == "char")
        {
            // A string counts as a char only if it is one byte long, so a character that takes
            // several UTF-8 bytes is refused. Integers must lie in -128 to 127.
            if (value.is_string() && value.get<std::string>().size() == 1)
            {
                out[0] = static_cast<uint8_t>(value.get<std::string>()[0]);
                return true;
            }
            return EncodeInteger<int8_t>(value, out);
        }
        if (name == "float" && size == 4)
            return EncodeFloat<float>(value, out);
        if (name == "double" && size == 8)
            return EncodeFloat<double>(value, out);
        if (name == "SInt8" && size == 1)
            return EncodeInteger<int8_t>(value, out);
        if (name == "UInt8" && size == 1)
            return EncodeInteger<uint8_t>(value, out);
        if (name == "SInt16" && size == 2)
            return EncodeInteger<int16_t>(value, out);
        if (name == "UInt16" && size == 2)
            return EncodeInteger<uint16_t>(value, out);
        if (name == "int" && size == 4)
            return EncodeInteger<int32_t>(value, out);
        if (name == "unsigned int" && size == 4)
            return EncodeInteger<uint32_t>(value, out);
        if (name == "SInt64" && size == 8)
            return EncodeInteger<int64_t>(value, out);
        if (name == "UInt64" && size == 8)
            return EncodeInteger<uint64_t>(value, out);
        return false;
    }

    // Walks the children in type tree order, whatever order JSON uses, since that is the order of
    // both streams. The value can be absent, an array by position or an object by name.
    bool WalkStructure(const TypeTree& node, const json* value, InStream* in, OutStream& out, const std::string& path)
    {
        const auto childPath = [&](const TypeTree& child) {
            return path.empty() ? std::string(child.m_Name.c_str()) : path + "." + child.m_Name.c_str();
        };
        // With no value the children are still walked one by one: they copy their defaults, or
        // zeros without a default stream, and apply their own alignment.
        if (!value)
        {
            for (const TypeTree& child : node.m_Children)
            {
                if (!Walk(child, nullptr, in, out, childPath(child)))
                    return false;
            }
            return true;
        }
        // Strings, vectors and maps hold one array node: the value is its.
        if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray)
            return Walk(node.m_Children.front(), value, in, out, path);
        // Fields by position: a structure of three floats accepts [1, 2, 3]. The count must match
        // exactly, so a field cannot be left out in this form.
        if (value->is_array())
        {
            if (value->size() != node.m_Children.size())
                return Fail(path, "expects " + std::to_string(node.m_Children.size()) + " values in field order, got " +
                                      std::to_string(value->size()));
            size_t index = 0;
            for (const TypeTree& child : node.m_Children)
            {
                if (!Walk(child, &(*value)[index++], in, out, childPath(child)))
                    return false;
            }
            return true;
        }
        if (!value->is_object())
            return Fail(path, "expects an object of fields for " + std::string(node.m_Type.c_str()) + ", got " +
                                  value->dump());
        // All keys are checked before any field of this structure is written, so a misspelt name
        // is an error and does not silently leave the default in place.
        for (auto it = value->begin(); it != value->end(); ++it)
        {
            bool known = false;
            for (const TypeTree& child : node.m_Children)
                known = known || it.key() == child.m_Name.c_str() || IsFormerName(node, child, it.key());
            if (!known)
                return Fail(path, "unknown field '" + it.key() + "' of " + std::string(node.m_Type.c_str()));
        }
        for (const TypeTree& child : node.m_Children)
        {
            // The current name wins. Former names are searched only when it is missing, and the
            // loop stops at the first match.
            auto found = value->find(child.m_Name.c_str());
            // A field saved under a name the class used before.
            for (auto it = value->begin(); found == value->end() && it != value->end(); ++it)
            {
                if (IsFormerName(node, child, it.key()))
                    found = it;
            }
            if (!Walk(child, found != value->end() ? &*found : nullptr, in, out, childPath(child)))
                return false;
        }
        return true;
    }

    // The elements JSON gives for an array node.
    bool ArrayElements(const TypeTree& element, const json& value, json& elements, const std::string& path)
    {
        if (value.is_array())
        {
            elements = value;
            return true;
        }
        // Characters go through int8_t because EncodeBasic takes a char only in that range: byte
        // 0xC3 becomes -61, where 195 would be refused.
        if (value.is_string() && element.m_Type == "char")
        {
            elements = json::array();
            for (char c : value.get<std::string>())
                elements.push_back(static_cast<int>(static_cast<int8_t>(c)));
            return true;
        }
        if (value.is_object() && element.m_Type == "pair" && element.m_Children.size() == 2)
        {
            // Map keys are JSON object keys: text as it is, numbers parsed.
            const bool textKeys = element.m_Children.front().m_Type == "string";
            elements = json::array();
            for (auto it = value.begin(); it != value.end(); ++it)
            {
                json key = it.key();
                if (!textKeys)
                {
                    // Parsing with exceptions off gives a discarded value for bad text, which
                    // is_number() rejects. The key "5" becomes the number 5.
                    key = json::parse(it.key(), nullptr, false);
                    if (!key.is_number())
                        return Fail(path, "map key '" + it.key() + "' is not a number");
                }
                // Each entry becomes a two-value array, which WalkStructure then encodes as the
                // pair's fields by position: {"5": 7} turns into [[5, 7]].
                elements.push_back(json::array({key, it.value()}));
            }
            return true;
        }
        return Fail(path, "expects an array, got " + value.dump());
    }

    // The default elements of an array of plain values (bytes of a font or
    // a texture) copied at once: an element-by-element walk made the data
    // builds of the game's content take most of their time. False (nothing
    // read) when they must be walked one by one, or when the stream ends
    // early, so that the walk names the element.
    static bool CopyPlainDefaults(const TypeTree& element, int32_t count, InStream* in, OutStream& out)
    {
        // Only childless elements of 1 to 8 bytes without trailing alignment lie back to back, so
        // that one block equals the walk's result. A count of 0 also returns false, and the
        // caller's loop then runs zero times.
        if (element.m_IsArray || !element.m_Children.empty() || element.m_ByteSize <= 0 || element.m_ByteSize > 8 ||
            (element.m_MetaFlag & kMetaAlignAfter) || count == 0)
            return false;
        const size_t size = size_t(count) * size_t(element.m_ByteSize);
        if (!in)
        {
            out.WriteZeros(size);
            return true;
        }
        // Take does not move when it fails, so the caller's walk starts again at the first
        // element.
        const uint8_t* bytes = in->Take(size);
        if (!bytes)
            return false;
        out.Write(bytes, size);
        return true;
    }

    // An array is a 32-bit count followed by its elements. Without a value the default array is
    // copied; with one, it is replaced as a whole and never merged by element.
    bool WalkArray(const TypeTree& node, const json* value, InStream* in, OutStream& out, const std::string& path)
    {
        if (node.m_Children.size() != 2)
            return Fail(path, "array without element description");
        // The second child describes one element; the count is handled here directly, not through
        // the first child.
        const TypeTree& element = node.m_Children.back();
        // Stays 0 when there is no default stream, so an array left out of an added element comes
        // out empty.
        int32_t defaultCount = 0;
        if (!ReadDefault(in, &defaultCount, sizeof(defaultCount), path))
            return false;
        if (defaultCount < 0)
            return Fail(path, "the object's own stream holds a negative count");
        if (!value)
        {
            out.Write(&defaultCount, sizeof(defaultCount));
            if (CopyPlainDefaults(element, defaultCount, in, out))
                return true;
            for (int32_t i = 0; i < defaultCount; ++i)
            {
                if (!Walk(element, nullptr, in, out, path + "[" + std::to_string(i) + "]"))
                    return false;
            }
            return true;
        }
        // The defaults are passed over, the JSON elements written.
        OutStream discard(nullptr);
        // Starts at defaultCount, and so does nothing, when the block copy has already passed the
        // defaults. With three default ints and JSON [7, 8], the input moves 4 + 12 bytes while
        // the output gets a count of 2 and 8 bytes.
        for (int32_t i = CopyPlainDefaults(element, defaultCount, in, discard) ? defaultCount : 0; i < defaultCount; ++i)
        {
            if (!Walk(element, nullptr, in, discard, path))
                return false;
        }
        json elements;
        if (!ArrayElements(element, *value, elements, path))
            return false;
        const int32_t count = static_cast<int32_t>(elements.size());
        out.Write(&count, sizeof(count));
        for (int32_t i = 0; i < count; ++i)
        {
            // The null input makes fields missing from a JSON element zero; they do not take the
            // values of the default element at the same index.
            if (!Walk(element, &elements[static_cast<size_t>(i)], nullptr, out, path + "[" + std::to_string(i) + "]"))
                return false;
        }
        return true;
    }

    // Both are references to the caller's objects, so an Encoder must not outlive them.
    const JsonReferenceResolver& m_Resolver;
    std::string& m_Error;
};
} // namespace

// out is cleared first, so it must not be the same vector as defaults. After a failure it holds
// whatever was written before the error.
bool EncodeFieldsFromJson(const TypeTree& root, const json& fields, const std::vector<uint8_t>& defaults,
                          const JsonReferenceResolver& resolver, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    InStream in(defaults);
    OutStream stream(&out);
    Encoder encoder(resolver, error);
    return encoder.Walk(root, &fields, &in, stream, "");
}
