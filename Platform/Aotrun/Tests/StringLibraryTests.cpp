// System.String's library operations, composite formatting, Char and the
// value semantics of boxes.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/GcAllocator.h"
#include "Platform/Aotrun/System/Char.h"
#include "Platform/Aotrun/System/Formatting.h"
#include "Platform/Aotrun/System/Text/StringBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace AotTest;
using System::String;

namespace
{
// Checks the managed String, Char, StringBuilder and boxed values against exact expected texts,
// mostly by converting results to UTF-8 and comparing them with literals. Pieces turns a managed
// string array into a vector of plain strings, writing "<null>" for a null element so that it
// cannot pass for an empty one. Units goes the other way and builds the character arrays that
// splitting, trimming and searching take. Failing input is checked by the class of the exception
// raised. Several tests pin down ties, range ends and null handling, where a small change in
// behaviour would otherwise go unnoticed.
std::vector<std::string> Pieces(String::StringArray* array)
{
    std::vector<std::string> pieces;
    for (const Ref<String>& piece : *array)
        pieces.push_back(piece ? piece->ToUtf8() : "<null>");
    return pieces;
}

// Each unit in the result counts as a separator or trim character of its own: u"|-" means either
// '|' or '-', not the pair.
String::CharArray* Units(std::u16string_view units)
{
    String::CharArray* array = String::CharArray::New(static_cast<int32_t>(units.size()));
    std::copy(units.begin(), units.end(), array->begin());
    return array;
}

} // namespace

TEST(AotrunStringFormat, CompositeItemsAlignAndEscape)
{
    struct Case
    {
        String* text;
        const char* expected;
    };
    // Ties round away from zero, so 2.25 with F1 gives 2.3. A positive width pads on the left and
    // a negative one on the right. Doubled braces stand for one literal brace, so "{{{0}}}" is a
    // brace, the item, and a brace. X4 works on the value's own 16 bits, which makes -2 FFFE
    // rather than eight digits. In "0;(0)" the second section formats negatives without their
    // sign, so -3 shows as (3).
    const Case cases[] = {
        {Format("{0}", 5), "5"},
        {Format("{0:F1}", 2.25), "2.3"},
        {Format("{0:D2}:{1:D2}", 7, 5), "07:05"},
        {Format("[{0,5}]", 42), "[   42]"},
        {Format("[{0,-5}]", 42), "[42   ]"},
        {Format("[{0 , 4:F1}]", 1.5f), "[ 1.5]"},
        {Format("{{{0}}}", 1), "{1}"},
        {Format("{0:0.0}", 1.25f), "1.3"},
        {Format("{1} {0}", "a", "b"), "b a"},
        {Format("{0}|{1}|{2}", nullptr, true, u'x'), "|True|x"},
        {Format("{0:N0} pts", 1234567), "1,234,567 pts"},
        {Format("{0}", 0.1f), "0.1"},
        {Format("{0}", 1.0 / 3), "0.333333333333333"},
        {Format("{0:X4}", static_cast<int16_t>(-2)), "FFFE"},
        {Format("{0:0;(0)}", -3), "(3)"},
        {Format("{0} {0}", Mood::Angry), "Angry Angry"},
        {Format("{0:D}", Mood::Angry), "7"},
        {Format("{0}", Point{1, 2, 3}), "AotTest.Point"},
        {Format("no items"), "no items"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.text->ToUtf8(), test.expected);
}

TEST(AotrunStringFormat, MalformedFormatsRaiseFormatException)
{
    // Some of these fail on syntax, such as an unclosed item or a lone closing brace. "x{1}" is
    // well formed but asks for a second argument when only one is given, and it raises the same
    // class.
    for (const char* bad : {"{0", "{a}", "}", "x{1}", "{0:F2", "{ 0}", "{0,}", "{0,-}", "{-1}", "{0}}"})
        EXPECT_EQ(RaisedClass([&] { Format(bad, 1); }), System::FormatException::GetClass()) << bad;
    // The cast selects the overload that takes a single object, since a bare nullptr could match
    // more than one.
    EXPECT_EQ(RaisedClass([] { String::Format(nullptr, static_cast<System::Object*>(nullptr)); }),
              System::ArgumentNullException::GetClass());
    try
    {
        // Two arguments make 0 and 1 the valid indexes, so 2 is the first one beyond the list.
        Format("{2}", 1, 2);
        ADD_FAILURE();
    }
    catch (const ManagedException& raised)
    {
        EXPECT_EQ(DescribeException(raised.Get()), "System.FormatException: Index (zero based) must be greater than or "
                                                   "equal to zero and less than the size of the argument list.");
    }
}

TEST(AotrunString, SplitsJoinsAndTrims)
{
    // Neighbouring separators enclose an empty piece, which is kept unless RemoveEmptyEntries is
    // given.
    EXPECT_EQ(Pieces(S("a,b,,c")->Split(u',')), (std::vector<std::string>{"a", "b", "", "c"}));
    // Empty text splits into one empty piece, not into none. With RemoveEmptyEntries, further
    // down, that piece is dropped as well and the result is empty.
    EXPECT_EQ(Pieces(S("")->Split(u',')), (std::vector<std::string>{""}));
    EXPECT_EQ(Pieces(S("1|2-3")->Split(Units(u"|-"))), (std::vector<std::string>{"1", "2", "3"}));
    // A null separator array means splitting on white space. Spaces and the tab each count singly,
    // so the outer spaces and the double space all leave empty pieces.
    EXPECT_EQ(Pieces(S(" a  b\tc ")->Split(static_cast<String::CharArray*>(nullptr))),
              (std::vector<std::string>{"", "a", "", "b", "c", ""}));
    // The count limits the pieces: after the first split the rest stays whole, separators
    // included, as "b,c,d".
    EXPECT_EQ(Pieces(S("a,b,c,d")->Split(Units(u","), 2)), (std::vector<std::string>{"a", "b,c,d"}));
    EXPECT_EQ(Pieces(S(",a,,b,")->Split(Units(u","), System::StringSplitOptions::RemoveEmptyEntries)),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Pieces(S("")->Split(Units(u","), System::StringSplitOptions::RemoveEmptyEntries)),
              std::vector<std::string>{});
    auto separators = String::StringArray::New({S("::"), S(";")});
    EXPECT_EQ(Pieces(S("x::y;z::")->Split(separators, System::StringSplitOptions::None)),
              (std::vector<std::string>{"x", "y", "z", ""}));

    auto words = String::StringArray::New({S("a"), nullptr, S("c")});
    EXPECT_EQ(String::Join(S(", "), words)->ToUtf8(), "a, , c");
    // Joins two elements from index 1, the null and "c". The null element and the null separator
    // both count as empty text, which leaves "c".
    EXPECT_EQ(String::Join(nullptr, words, 1, 2)->ToUtf8(), "c");
    // Start 2 plus count 2 reaches 4, beyond the three elements.
    EXPECT_EQ(RaisedClass([&] { String::Join(S(","), words, 2, 2); }),
              System::ArgumentOutOfRangeException::GetClass());

    EXPECT_EQ(S("\t x \n")->Trim()->ToUtf8(), "x");
    EXPECT_EQ(S("--x--")->Trim(Units(u"-"))->ToUtf8(), "x");
    EXPECT_EQ(S("--x--")->TrimStart(Units(u"-"))->ToUtf8(), "x--");
    EXPECT_EQ(S("  x  ")->TrimEnd()->ToUtf8(), "  x");
    EXPECT_EQ(S("7")->PadLeft(3, u'0')->ToUtf8(), "007");
    EXPECT_EQ(S("ab")->PadRight(4)->ToUtf8(), "ab  ");
    // A width below the current length leaves the text as it is; padding does not cut.
    EXPECT_EQ(S("abc")->PadLeft(2)->ToUtf8(), "abc");
    EXPECT_EQ(S("hello")->Insert(2, S("--"))->ToUtf8(), "he--llo");
    EXPECT_EQ(S("hello")->Remove(1, 3)->ToUtf8(), "ho");
    EXPECT_EQ(S("hello")->Remove(2)->ToUtf8(), "he");
    EXPECT_EQ(S("a.b.c")->Replace(u'.', u'/')->ToUtf8(), "a/b/c");
    EXPECT_EQ(String::FromChar(u'*', 3)->ToUtf8(), "***");
    EXPECT_EQ(String::Concat(S("n="), BoxValue(5))->ToUtf8(), "n=5");
    EXPECT_EQ(String::Concat(nullptr, BoxValue(1.5f), S("!"))->ToUtf8(), "1.5!");
}

TEST(AotrunString, SearchesAndChecksRanges)
{
    String* text = S("abcabc");
    EXPECT_EQ(text->IndexOf(u'c', 3), 5);
    // The count confines the search to indexes 3 and 4, so the 'c' at 5 is not seen.
    EXPECT_EQ(text->IndexOf(u'c', 3, 2), -1);
    EXPECT_EQ(text->IndexOf(S("bc"), 2), 4);
    // Empty text is found at the start of the search.
    EXPECT_EQ(text->IndexOf(S("")), 0);
    EXPECT_EQ(text->LastIndexOf(u'a'), 3);
    // Searching backwards from index 2 passes over 'c' and 'b' and reaches the 'a' at 0; the one
    // at 3 lies beyond the start.
    EXPECT_EQ(text->LastIndexOf(u'a', 2), 0);
    EXPECT_EQ(text->LastIndexOf(S("abc")), 3);
    EXPECT_EQ(text->IndexOfAny(Units(u"xc")), 2);
    EXPECT_EQ(text->LastIndexOfAny(Units(u"ab")), 4);
    EXPECT_EQ(text->IndexOf(S("BC"), System::StringComparison::OrdinalIgnoreCase), 1);
    EXPECT_TRUE(text->StartsWith(S("ABC"), System::StringComparison::InvariantCultureIgnoreCase));
    EXPECT_FALSE(text->StartsWith(S("ABC"), System::StringComparison::Ordinal));
    EXPECT_TRUE(text->EndsWith(S("BC"), System::StringComparison::CurrentCultureIgnoreCase));
    // The text has 6 units, so a start of 7 is out of range. The calls below fail on the sum
    // instead: 5 + 2 and 2 + 5 both reach 7.
    EXPECT_EQ(RaisedClass([&] { text->IndexOf(u'a', 7); }), System::ArgumentOutOfRangeException::GetClass());
    EXPECT_EQ(RaisedClass([&] { text->IndexOf(u'a', 5, 2); }), System::ArgumentOutOfRangeException::GetClass());
    EXPECT_EQ(RaisedClass([&] { text->Substring(2, 5); }), System::ArgumentOutOfRangeException::GetClass());
    EXPECT_EQ(RaisedClass([&] { text->IndexOf(static_cast<String*>(nullptr)); }),
              System::ArgumentNullException::GetClass());
    // Remove needs a start inside the text, so a start equal to the length is refused too.
    EXPECT_EQ(RaisedClass([&] { text->Remove(6); }), System::ArgumentOutOfRangeException::GetClass());
}

TEST(AotrunString, CaseMappingAndCharClasses)
{
    EXPECT_EQ(S("Hello World 42")->ToUpper()->ToUtf8(), "HELLO WORLD 42");
    EXPECT_EQ(S("\xC3\x89T\xC3\x89 \xCE\xA3")->ToLower()->ToUtf8(), "\xC3\xA9t\xC3\xA9 \xCF\x83"); // ÉTÉ Σ
    // The literal is split before "e" because e is a hexadecimal digit, and the escape would
    // otherwise take it in as part of the number.
    EXPECT_EQ(S("stra\xC3\x9F" "e")->ToUpperInvariant()->ToUtf8(), "STRA\xC3\x9F" "E");          // ß stays
    String* plain = S("plain");
    // Compares pointers, not text: with nothing to change, the same object is returned.
    EXPECT_EQ(plain->ToLower(), plain); // nothing to change: the same text

    using System::Char;
    EXPECT_TRUE(Char::IsDigit(u'7'));
    // Digits are recognised beyond ASCII; this one is the Arabic-Indic three.
    EXPECT_TRUE(Char::IsDigit(u'\u0663'));
    EXPECT_FALSE(Char::IsDigit(u'x'));
    EXPECT_TRUE(Char::IsLetter(u'\u00e9'));
    EXPECT_TRUE(Char::IsLetter(u'\u4e2d'));
    EXPECT_FALSE(Char::IsLetter(u'_'));
    EXPECT_TRUE(Char::IsWhiteSpace(u'\u3000'));
    // A zero-width space is not white space by Unicode's classes, unlike the ideographic space
    // above.
    EXPECT_FALSE(Char::IsWhiteSpace(u'\u200B'));
    EXPECT_TRUE(Char::IsPunctuation(u'!'));
    // '+' is classed as a symbol, not as punctuation.
    EXPECT_FALSE(Char::IsPunctuation(u'+'));
    EXPECT_TRUE(Char::IsUpper(u'\u00c9'));
    EXPECT_EQ(Char::ToUpper(u'\u00e0'), u'\u00c0');
    EXPECT_EQ(Char::ToLower(char16_t(0xD83D)), char16_t(0xD83D)); // a surrogate maps to itself
    EXPECT_EQ(Char::Parse(S("q")), u'q');
    EXPECT_EQ(RaisedClass([] { Char::Parse(S("qq")); }), System::FormatException::GetClass());
}

TEST(AotrunString, CultureOrderDiffersFromOrdinal)
{
    // The invariant culture order: letters before case, punctuation before
    // digits before letters, accents after the base letter.
    std::vector<std::string> words = {"b", "B", "a", "A", "10", "9", "_x", "\xC3\xA9", "e", "f", "ab", "aB", "Ab"};
    Aotrun::GcVector<String*> texts;
    for (const std::string& word : words)
        texts.push_back(S(word.c_str()));
    // std::sort needs a strict order, so the three-way result is reduced to "less than zero".
    std::sort(texts.begin(), texts.end(), [](String* a, String* b) { return String::Compare(a, b) < 0; });
    std::vector<std::string> sorted;
    for (String* text : texts)
        sorted.push_back(text->ToUtf8());
    // "10" precedes "9" because the digits compare one at a time and not as numbers. "ab", "aB"
    // and "Ab" share their letters, so case alone orders them, lower case first from the left. The
    // accented e follows the plain one but still comes before "f".
    EXPECT_EQ(sorted, (std::vector<std::string>{"_x", "10", "9", "a", "A", "ab", "aB", "Ab", "b", "B", "e",
                                                "\xC3\xA9", "f"}));
    // Ordinal order compares code values, where 'B' (66) precedes 'a' (97). The culture comparison
    // on the next line gives the opposite result.
    EXPECT_LT(String::CompareOrdinal(S("B"), S("a")), 0);
    EXPECT_GT(String::Compare(S("B"), S("a")), 0);
    EXPECT_EQ(String::Compare(S("HELLO"), S("hello"), true), 0);
    EXPECT_NE(String::Compare(S("co-op"), S("coop")), 0);
    // Null sorts before everything, even before empty text.
    EXPECT_EQ(String::Compare(nullptr, S("")), -1);
    // Ignoring case maps one character to one character, so ß is not expanded to SS and the two
    // texts differ.
    EXPECT_TRUE(String::Equals(S("Straße"), S("STRASSE"), System::StringComparison::OrdinalIgnoreCase) == false);
    EXPECT_TRUE(String::Equals(S("Apple"), S("aPPLE"), System::StringComparison::OrdinalIgnoreCase));
    EXPECT_EQ(S("b")->CompareTo(static_cast<System::Object*>(nullptr)), 1);
    EXPECT_EQ(RaisedClass([] { S("b")->CompareTo(BoxValue(1)); }), System::ArgumentException::GetClass());
}

TEST(AotrunBoxes, HaveValueSemantics)
{
    System::Object* a = BoxValue(42);
    System::Object* b = BoxValue(42);
    // Two boxes of the same value are separate objects, so pointers differ where Equals says true.
    // Code that compares boxes by address would get the wrong answer.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), 42);
    EXPECT_FALSE(a->Equals(BoxValue(int64_t(42)))); // another type is never equal
    EXPECT_EQ(a->ToString()->ToUtf8(), "42");
    EXPECT_EQ(BoxValue(-0.0)->ToString()->ToUtf8(), "0");
    EXPECT_TRUE(BoxValue(0.0f)->Equals(BoxValue(-0.0f)));
    // Zero and negative zero have different bits but compare equal, so their hashes have to agree
    // too or a hash table would miss the key.
    EXPECT_EQ(BoxValue(0.0f)->GetHashCode(), BoxValue(-0.0f)->GetHashCode());
    // Equals treats NaN as equal to NaN, unlike the == operator, so a NaN key can be found again.
    EXPECT_TRUE(BoxValue(std::numeric_limits<double>::quiet_NaN())->Equals(BoxValue(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(BoxValue(true)->ToString()->ToUtf8(), "True");
    EXPECT_EQ(BoxValue(u'z')->ToString()->ToUtf8(), "z");
    EXPECT_EQ(BoxValue(Mood::Angry)->ToString()->ToUtf8(), "Angry");
    // No name belongs to this value, so the enum shows its number instead.
    EXPECT_EQ(BoxValue(static_cast<Mood>(3))->ToString()->ToUtf8(), "3");
    EXPECT_TRUE(BoxValue(Point{1, 2, 3})->Equals(BoxValue(Point{1, 2, 3})));
    EXPECT_FALSE(BoxValue(Point{1, 2, 3})->Equals(BoxValue(Point{1, 2, 4})));
    EXPECT_EQ(BoxValue(Point{1, 2, 3})->GetHashCode(), BoxValue(Point{1, 2, 3})->GetHashCode());
    // The upper half takes part in the hash: this value has 1 above and 0 below, and the lower
    // half alone would hash to 0.
    EXPECT_EQ(BoxValue(int64_t(1) << 32)->GetHashCode(), 1);

    // ToString found by name on a box runs the value form too.
    const RtMethod* toString = aotrun_class_find_method(System::Object::GetClass(), "ToString", 0, 0);
    AotrunObject* exception = nullptr;
    auto text = static_cast<String*>(aotrun_runtime_invoke(toString, BoxValue(2.5f), nullptr, &exception));
    // Asserted before text is read, since the result is of use only if the call did not raise.
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(text->ToUtf8(), "2.5");
}

TEST(AotrunStringBuilder, AppendsEditsAndGrows)
{
    using System::Text::StringBuilder;
    StringBuilder* builder = New<StringBuilder>();
    // Each Append returns the builder, so calls chain. Each value is added in its ToString form,
    // which is why true becomes "True".
    builder->Append("score: ")->Append(12)->Append(u'/')->Append(2.5f)->Append(true);
    EXPECT_EQ(builder->ToString()->ToUtf8(), "score: 12/2.5True");
    builder->Clear();
    // One hundred single appends push the builder through growth. The capacity has to keep up with
    // the length, but its exact value is left open.
    for (int i = 0; i < 100; ++i)
        builder->Append(u'x');
    EXPECT_EQ(builder->Length(), 100);
    EXPECT_GE(builder->get_Capacity(), 100);
    builder->set_Length(3);
    // Shortened to "xxx", the builder takes "ab" at index 1 to become "xabxx". AppendLine adds "!"
    // and a newline, and 0.25 rounds up to 0.3.
    builder->Insert(1, S("ab"))->AppendLine(S("!"))->AppendFormat(S("{0:F1}"), BoxValue(0.25));
    EXPECT_EQ(builder->ToString()->ToUtf8(), "xabxx!\n0.3");
    // Each x doubles into "yy", giving "yyabyyyy" before the "!". The 'a' then turns into 'A', and
    // Remove drops the two leading y's.
    builder->Replace(S("x"), S("yy"))->Replace(u'a', u'A')->Remove(0, 2);
    EXPECT_EQ(builder->ToString()->ToUtf8(), "Abyyyy!\n0.3");
    EXPECT_EQ(builder->ToString(1, 2)->ToUtf8(), "by");
    builder->set_Chars(0, u'Z');
    EXPECT_EQ(builder->get_Chars(0), u'Z');
    EXPECT_EQ(RaisedClass([&] { builder->get_Chars(99); }), System::ArgumentOutOfRangeException::GetClass());
    // The start is valid, but 5 + 99 runs far past the end, so the range as a whole is refused.
    EXPECT_EQ(RaisedClass([&] { builder->Remove(5, 99); }), System::ArgumentOutOfRangeException::GetClass());

    StringBuilder* seeded = New<StringBuilder>(S("seed"));
    EXPECT_EQ(seeded->ToString()->ToUtf8(), "seed");
    aotrun_gc_collect(); // the units live in a managed array the builder keeps
    EXPECT_EQ(seeded->Append(S("ling"))->ToString()->ToUtf8(), "seedling");
}

TEST(AotrunString, PlusConcatenatesTextAndValuesAsCSharpDoes)
{
    // Shows a null result as "<null>", so that the checks below can tell it from an empty text.
    const auto text = [](const Ref<String>& value) { return value ? value->ToUtf8() : std::string("<null>"); };
    Ref<String> score = "Score: "_s;
    EXPECT_EQ(text(score + 42), "Score: 42");
    // The operators group from the left, so each number meets a text on its left side and is
    // joined to it, not added to the next number.
    EXPECT_EQ(text(score + 1.5f + " / "_s + 0.1 + " "_s + int64_t{-7}), "Score: 1.5 / 0.1 -7");
    EXPECT_EQ(text(3 + " lives"_s), "3 lives");
    EXPECT_EQ(text("alive: "_s + true), "alive: True");
    EXPECT_EQ(text("grade "_s + u'A'), "grade A");

    // Null strings and objects are empty texts; an object shows its ToString.
    Ref<String> none;
    EXPECT_EQ(text(none + 7), "7");
    // Two null strings give an empty text, not null.
    EXPECT_EQ(text(none + none), "");
    // A null object adds nothing, while the live object on the next line shows its class name,
    // which is what its ToString returns.
    EXPECT_EQ(text("target: "_s + Ref<Target>()), "target: ");
    EXPECT_EQ(text("target: "_s + New<Target>()), "target: AotTest.Target");
    EXPECT_EQ(text(New<Target>() + "!"_s), "AotTest.Target!");

    Ref<String> line = "x"_s;
    // Appends in place of a full expression: line goes from "x" to "x2" and then to "x2y".
    line += 2;
    line += "y"_s;
    EXPECT_EQ(text(line), "x2y");
    EXPECT_EQ(text("x2y"_s), "x2y"); // the literal is unchanged
}
