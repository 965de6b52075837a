// SaveStore's typed values on the table, and the integer array texts.
#include "Game/DataIO/SaveStore.h"

#include "Platform/Aotrun/System/Boolean.h"
#include "Platform/Aotrun/System/Int32.h"
#include "Platform/Aotrun/System/Text/StringBuilder.h"

namespace Game
{
using System::String;
using System::Text::StringBuilder;

namespace
{
// The stored value of key as T. A value of another kind, or an entry read
// without a value, raises InvalidCastException.
template<class T>
T Stored(Ref<System::Object> value, Ref<String> key)
{
    // Checked before unboxing so that the error names the key. ParseText leaves such empty entries
    // for unknown tags and values that could not be parsed.
    if (!value)
        Raise<System::InvalidCastException>(("The save entry \"" + key->ToUtf8() + "\" holds no value.").c_str());
    return Unbox<T>(value.Get());
}

// Reading a missing key stores the default and sets dirty, so even a plain read can make the next
// Save write. An entry that exists without a value is not replaced by the default; it raises in
// Stored.
template<class T>
T ReadOrAdd(Ref<String> key, T defaultValue)
{
    Ref<System::Collections::Hashtable> values = SaveStore::Statics().values;
    if (values->ContainsKey(key))
        return Stored<T>(values->get_Item(key), key);
    values->set_Item(key, BoxValue(defaultValue));
    SaveStore::Statics().dirty = true;
    return defaultValue;
}

// Unlike ReadOrAdd, this leaves the table and dirty alone when the key is missing, and gives 0,
// 0.0 or false.
template<class T>
T ReadOrZero(Ref<String> key)
{
    Ref<System::Collections::Hashtable> values = SaveStore::Statics().values;
    if (!values->ContainsKey(key))
        return T();
    return Stored<T>(values->get_Item(key), key);
}

// Used by all the setters. It sets dirty without comparing, so storing the value a key already has
// counts as a change too.
void Store(Ref<String> key, Ref<System::Object> value)
{
    SaveStore::Statics().values->set_Item(key, value);
    SaveStore::Statics().dirty = true;
}

// A split that keeps empty pieces; null and the empty text have none.
Ref<String::StringArray> Pieces(Ref<String> text, char16_t separator)
{
    // Splitting an empty text would give one empty piece, and SplitInts would then raise on it
    // instead of returning an empty array.
    if (String::IsNullOrEmpty(text))
        return String::StringArray::New(0);
    return text->Split(separator);
}

// The items' texts joined by separator; none gives the empty text, a
// missing element an empty piece.
template<class E, class Convert>
Ref<String> Joined(Ref<Array<E>> items, char16_t separator, Convert convert)
{
    Ref<StringBuilder> text = New<StringBuilder>();
    // A null array joins like an empty one, which is what lets a missing row or block inside a
    // larger array become an empty piece.
    if (items)
        for (int32_t k = 0; k < items->Length(); ++k)
        {
            if (k > 0)
                text->Append(separator);
            text->Append(convert(items[k]));
        }
    return text->ToString();
}

// Converts each piece in order. An exception from convert leaves the method at once, so the caller
// never gets a partly filled array.
template<class E, class Convert>
Ref<Array<E>> Split(Ref<String> text, char16_t separator, Convert convert)
{
    Ref<String::StringArray> pieces = Pieces(text, separator);
    Ref<Array<E>> items = Array<E>::New(pieces->Length());
    for (int32_t k = 0; k < pieces->Length(); ++k)
        items[k] = convert(pieces[k]);
    return items;
}

// Copies the items before index, places the new value and moves the rest up by one: inserting 9 at
// 1 into 1, 2, 3 gives 1, 9, 2, 3. For nested arrays only the references are copied, so the old
// and the new array share their rows.
template<class E>
Ref<Array<E>> Inserted(Ref<Array<E>> source, int32_t index, typename Array<E>::Element value)
{
    if (!source)
        RaiseArgumentNull("array");
    // An index equal to the length is allowed and adds at the end, which is how Append works.
    if (index < 0 || index > source->Length())
        RaiseIndexOutOfRange();
    Ref<Array<E>> grown = Array<E>::New(source->Length() + 1);
    for (int32_t k = 0; k < index; ++k)
        grown[k] = source[k];
    grown[index] = value;
    for (int32_t k = index; k < source->Length(); ++k)
        grown[k + 1] = source[k];
    return grown;
}
} // namespace

bool SaveStore::HasKey(Ref<String> key) { return Statics().values->ContainsKey(key); }

void SaveStore::SetString(Ref<String> key, Ref<String> value) { Store(key, value); }
void SaveStore::SetInt(Ref<String> key, int32_t value) { Store(key, BoxValue(value)); }
void SaveStore::SetFloat(Ref<String> key, float value) { Store(key, BoxValue(value)); }
void SaveStore::SetBool(Ref<String> key, bool value) { Store(key, BoxValue(value)); }

// Formats whatever kind is stored, so an int 5 reads as "5", whereas GetInt on a text value
// raises. A missing key gives null and is not added.
Ref<String> SaveStore::GetString(Ref<String> key) { return TextForm(Statics().values->get_Item(key)); }

Ref<String> SaveStore::GetString(Ref<String> key, Ref<String> defaultValue)
{
    // Tests for the key and not for a null value: an entry without a value gives null here, not
    // the default.
    if (Statics().values->ContainsKey(key))
        return TextForm(Statics().values->get_Item(key));
    Store(key, defaultValue);
    return defaultValue;
}

int32_t SaveStore::GetInt(Ref<String> key) { return ReadOrZero<int32_t>(key); }
int32_t SaveStore::GetInt(Ref<String> key, int32_t defaultValue) { return ReadOrAdd(key, defaultValue); }
float SaveStore::GetFloat(Ref<String> key) { return ReadOrZero<float>(key); }
float SaveStore::GetFloat(Ref<String> key, float defaultValue) { return ReadOrAdd(key, defaultValue); }
bool SaveStore::GetBool(Ref<String> key) { return ReadOrZero<bool>(key); }
bool SaveStore::GetBool(Ref<String> key, bool defaultValue) { return ReadOrAdd(key, defaultValue); }

void SaveStore::Remove(Ref<String> key) { Statics().values->Remove(key); }

void SaveStore::Clear() { Statics().values->Clear(); }

Ref<String> SaveStore::JoinInts(Ref<Ints> values)
{
    return Joined<int32_t>(values, u',', [](int32_t value) { return System::Int32::ToString(value); });
}

Ref<String> SaveStore::JoinInts2(Ref<Ints2> rows) { return Joined<Ints>(rows, u'|', &JoinInts); }

// Builds on JoinInts2, which builds on JoinInts. A block with rows 1, 2 and 3, followed by a block
// with the single row 4, gives "1,2|3-4".
Ref<String> SaveStore::JoinInts3(Ref<Ints3> blocks) { return Joined<Ints2>(blocks, u'-', &JoinInts2); }

Ref<SaveStore::Ints> SaveStore::SplitInts(Ref<String> text)
{
    return Split<int32_t>(text, u',', [](Ref<String> piece) { return System::Int32::Parse(piece); });
}

Ref<SaveStore::Ints2> SaveStore::SplitInts2(Ref<String> text) { return Split<Ints>(text, u'|', &SplitInts); }

// Takes the separators apart from the outside in: "1,2|3-4" is first cut at '-', then each block
// at '|' and each row at ','. The order has to mirror JoinInts3.
Ref<SaveStore::Ints3> SaveStore::SplitInts3(Ref<String> text) { return Split<Ints2>(text, u'-', &SplitInts2); }

Ref<SaveStore::Ints> SaveStore::InsertAt(Ref<Ints> values, int32_t index, int32_t value)
{
    return Inserted<int32_t>(values, index, value);
}

Ref<SaveStore::Ints2> SaveStore::InsertAt(Ref<Ints2> rows, int32_t index, Ref<Ints> row)
{
    return Inserted<Ints>(rows, index, row);
}

Ref<SaveStore::Ints3> SaveStore::InsertAt(Ref<Ints3> blocks, int32_t index, Ref<Ints2> block)
{
    return Inserted<Ints2>(blocks, index, block);
}

// The null check is needed here although Inserted has one, because the length is read before that
// check is reached.
Ref<SaveStore::Ints> SaveStore::Append(Ref<Ints> values, int32_t value)
{
    if (!values)
        RaiseArgumentNull("array");
    return InsertAt(values, values->Length(), value);
}

Ref<SaveStore::Ints2> SaveStore::Append(Ref<Ints2> rows, Ref<Ints> row)
{
    if (!rows)
        RaiseArgumentNull("array");
    return InsertAt(rows, rows->Length(), row);
}

Ref<SaveStore::Ints3> SaveStore::Append(Ref<Ints3> blocks, Ref<Ints2> block)
{
    if (!blocks)
        RaiseArgumentNull("array");
    return InsertAt(blocks, blocks->Length(), block);
}
} // namespace Game
