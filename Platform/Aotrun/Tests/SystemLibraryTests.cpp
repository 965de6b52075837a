// Math, Random, Convert, BitConverter, Buffer, Array operations, TimeSpan,
// DateTime and Environment.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/System/ArrayGeneric.h"
#include "Platform/Aotrun/System/BitConverter.h"
#include "Platform/Aotrun/System/Buffer.h"
#include "Platform/Aotrun/System/Convert.h"
#include "Platform/Aotrun/System/DateTime.h"
#include "Platform/Aotrun/System/Environment.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Math.h"
#include "Platform/Aotrun/System/Random.h"
#include "Platform/Aotrun/System/Threading/Thread.h"
#include "Platform/Aotrun/Aotrun.h"

#include <atomic>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace AotTest;
using System::String;

namespace
{
// Exercises the runtime's managed library from native code and pins exact results: rounding,
// number and text conversion, byte layout, array copying, dates, threads and type lookup. Failure
// cases run inside a lambda passed to RaisedClass, whose result is compared with the class object
// of the expected exception. Most tests build their own objects and share nothing, but the local
// clock and the unhandled-exception hook belong to the whole process. A test that sets either one
// must take it away again before it ends.
Array<uint8_t>* Bytes(std::initializer_list<uint8_t> values)
{
    return Array<uint8_t>::New(values);
}
} // namespace

TEST(AotrunMath, RoundsHalfToEvenAndChecks)
{
    using System::Math;
    // Ties go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
    EXPECT_EQ(Math::Round(2.5), 2.0);
    EXPECT_EQ(Math::Round(3.5), 4.0);
    EXPECT_EQ(Math::Round(-2.5), -2.0);
    // 1.125 is exact in binary, so this is a true tie at two digits, and the even digit 2 is kept.
    EXPECT_EQ(Math::Round(1.125, 2), 1.12);
    EXPECT_EQ(Math::Round(1.135, 1), 1.1);
    // NaN is the only value unequal to itself, so the comparison is true only if Max returns NaN
    // and not 1.0.
    EXPECT_EQ(Math::Max(1.0, std::nan("")) != Math::Max(1.0, std::nan("")), true); // NaN wins
    EXPECT_EQ(Math::Sign(-0.5), -1);
    // The magnitude 2147483648 does not fit in an int32_t, so there is no result to return.
    EXPECT_EQ(RaisedClass([] { Math::Abs(INT32_MIN); }), System::OverflowException::GetClass());
    EXPECT_EQ(RaisedClass([] { Math::Sign(std::nan("")); }), System::ArithmeticException::GetClass());
    EXPECT_EQ(RaisedClass([] { Math::Round(1.0, 16); }), System::ArgumentOutOfRangeException::GetClass());
}

TEST(AotrunRandom, SeededSequencesRepeatAndStayInRange)
{
    auto first = New<System::Random>(0);
    auto second = New<System::Random>(0);
    EXPECT_EQ(first->Next(), 1559595546); // the class library's first value for seed 0
    // Drops the value that first has already given, so both generators stand at the same position
    // before the loop compares them.
    second->Next();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(first->Next(), second->Next());
    // A negative seed must give a working generator too.
    auto random = New<System::Random>(-12345);
    for (int i = 0; i < 1000; ++i)
    {
        // The lower bound is included and the upper one is not: the results are 5 to 9.
        const int32_t value = random->Next(5, 10);
        ASSERT_GE(value, 5);
        ASSERT_LT(value, 10);
        const double real = random->NextDouble();
        ASSERT_GE(real, 0.0);
        ASSERT_LT(real, 1.0);
    }
    // An upper bound of zero is allowed and gives 0, although the range holds no value; a negative
    // bound raises.
    EXPECT_EQ(random->Next(0), 0);
    // The width of this range is 4294967295, more than an int32_t holds, so the range must be
    // scaled in a wider type.
    const int32_t wide = random->Next(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
    EXPECT_EQ(RaisedClass([&] { random->Next(-1); }), System::ArgumentOutOfRangeException::GetClass());
    EXPECT_EQ(RaisedClass([&] { random->Next(3, 2); }), System::ArgumentOutOfRangeException::GetClass());
}

TEST(AotrunConvert, NumbersTextsAndBase64)
{
    using System::Convert;
    EXPECT_EQ(Convert::ToInt32(2.5), 2);
    EXPECT_EQ(Convert::ToInt32(3.5), 4);
    EXPECT_EQ(Convert::ToInt32(-2.5), -2);
    // The range check applies after rounding: .4 rounds down to INT32_MAX, while .5 is a tie that
    // goes to the even 2147483648 and overflows.
    EXPECT_EQ(Convert::ToInt32(2147483647.4), INT32_MAX);
    EXPECT_EQ(RaisedClass([] { Convert::ToInt32(2147483647.5); }), System::OverflowException::GetClass());
    EXPECT_EQ(RaisedClass([] { Convert::ToInt32(std::nan("")); }), System::OverflowException::GetClass());
    // The 0x prefix is accepted for base 16.
    EXPECT_EQ(Convert::ToInt32(S("0x1F"), 16), 31);
    // Hexadecimal text gives the 32 bits of the result, so eight F digits are -1 and no overflow.
    EXPECT_EQ(Convert::ToInt32(S("FFFFFFFF"), 16), -1);
    EXPECT_EQ(Convert::ToInt32(S("101"), 2), 5);
    EXPECT_EQ(RaisedClass([] { Convert::ToInt32(S("12"), 2); }), System::FormatException::GetClass());
    EXPECT_EQ(Convert::ToString(255, 16)->ToUtf8(), "ff");
    EXPECT_EQ(Convert::ToString(-1, 2)->ToUtf8(), std::string(32, '1'));
    // The cast picks the String overload; null text converts to 0 and does not raise.
    EXPECT_EQ(Convert::ToInt32(static_cast<String*>(nullptr)), 0);
    EXPECT_EQ(Convert::ToInt32(BoxValue(2.5f)), 2);
    EXPECT_EQ(Convert::ToInt32(BoxValue(int64_t(-5))), -5);
    // The cast to Object forces the overload that looks at the run-time class; a string found
    // there is parsed, with the spaces around it ignored.
    EXPECT_EQ(Convert::ToInt32(static_cast<System::Object*>(S(" 12 "))), 12);
    EXPECT_EQ(RaisedClass([] { Convert::ToInt32(static_cast<System::Object*>(New<Target>())); }),
              System::InvalidCastException::GetClass());
    // 300 is above 255, and the conversion raises where a plain cast would wrap to 44.
    EXPECT_EQ(RaisedClass([] { Convert::ToByte(BoxValue(300)); }), System::OverflowException::GetClass());
    EXPECT_EQ(Convert::ToDouble(S("1.5")), 1.5);
    EXPECT_EQ(Convert::ToSingle(BoxValue(3)), 3.0f);
    EXPECT_TRUE(Convert::ToBoolean(S("True")));
    EXPECT_TRUE(Convert::ToBoolean(BoxValue(2)));
    EXPECT_EQ(Convert::ToString(BoxValue(1.5))->ToUtf8(), "1.5");

    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // The lengths 0 to 4 cover each padding form: one byte left over gives two '=' signs, two give
    // one, and three give none. The bytes FB FF BF split into the six-bit values 62, 63, 62, 63,
    // which reach the last two characters of the alphabet, '+' and '/'.
    const Case cases[] = {{{}, ""}, {{0}, "AA=="}, {{1, 2}, "AQI="}, {{'M', 'a', 'n'}, "TWFu"}, {{0xFB, 0xFF, 0xBF, 0x10}, "+/+/EA=="}};
    for (const Case& test : cases)
    {
        auto bytes = Array<uint8_t>::New(static_cast<int32_t>(test.bytes.size()));
        std::copy(test.bytes.begin(), test.bytes.end(), bytes->begin());
        EXPECT_EQ(Convert::ToBase64String(bytes)->ToUtf8(), test.text);
        auto back = Convert::FromBase64String(S(test.text));
        EXPECT_EQ(std::vector<uint8_t>(back->begin(), back->end()), test.bytes) << test.text;
    }
    // White space inside the text is skipped, so the four remaining characters decode to three
    // bytes.
    EXPECT_EQ(Convert::FromBase64String(S("TW\nFu"))->Length(), 3);
    // Three characters without padding are not a full group of four.
    EXPECT_EQ(RaisedClass([] { Convert::FromBase64String(S("TWF")); }), System::FormatException::GetClass());
    EXPECT_EQ(RaisedClass([] { Convert::FromBase64String(S("TW*u")); }), System::FormatException::GetClass());
}

TEST(AotrunBytes, LittleEndianConversionsAndBlockCopy)
{
    using System::BitConverter;
    auto bytes = BitConverter::GetBytes(int32_t(0x01020304));
    EXPECT_EQ(BitConverter::ToString(bytes)->ToUtf8(), "04-03-02-01");
    EXPECT_EQ(BitConverter::ToInt32(bytes, 0), 0x01020304);
    // Offset 2 holds the bytes 02 01, which read low byte first as 0x0102.
    EXPECT_EQ(BitConverter::ToUInt16(bytes, 2), 0x0102);
    EXPECT_EQ(BitConverter::ToSingle(BitConverter::GetBytes(1.5f), 0), 1.5f);
    EXPECT_EQ(BitConverter::ToString(Bytes({}))->ToUtf8(), "");
    // Index 1 lies inside the array but leaves only three of the four bytes needed, which is a
    // different exception from an index at or past the end, as on the next check.
    EXPECT_EQ(RaisedClass([&] { BitConverter::ToInt32(bytes, 1); }), System::ArgumentException::GetClass());
    EXPECT_EQ(RaisedClass([&] { BitConverter::ToInt16(bytes, 4); }), System::ArgumentOutOfRangeException::GetClass());

    auto words = Array<int16_t>::New({0x0102, 0x0304});
    auto out = Array<uint8_t>::New(6);
    // Offsets and count are in bytes, not elements. The words lie in memory as 02 01 04 03, so
    // three bytes from offset 1 are 01 04 03, and they land at out[2].
    System::Buffer::BlockCopy(words, 1, out, 2, 3);
    EXPECT_EQ(std::vector<uint8_t>(out->begin(), out->end()), (std::vector<uint8_t>{0, 0, 0x01, 0x04, 0x03, 0}));
    EXPECT_EQ(System::Buffer::ByteLength(words), 4);
    // Offset 2 plus 3 bytes passes the 4 bytes of words.
    EXPECT_EQ(RaisedClass([&] { System::Buffer::BlockCopy(words, 2, out, 0, 3); }), System::ArgumentException::GetClass());
    EXPECT_EQ(RaisedClass([&] { System::Buffer::ByteLength(Array<String>::New(1)); }),
              System::ArgumentException::GetClass());
}

TEST(AotrunArrayOperations, CopySortReverseResize)
{
    auto numbers = Array<int32_t>::New({5, 2, 8, 1});
    auto objects = Array<System::Object>::New(4);
    System::Array::Copy(numbers, objects, 4); // boxes
    EXPECT_EQ(Unbox<int32_t>(objects->At(2)), 8);
    // Replaces one box, so the 7 found in back proves that the values came from objects and not
    // from numbers.
    objects->At(1) = BoxValue(7);
    auto back = Array<int32_t>::New(4);
    System::Array::Copy(objects, 0, back, 0, 4); // unboxes
    EXPECT_EQ(std::vector<int32_t>(back->begin(), back->end()), (std::vector<int32_t>{5, 7, 8, 1}));
    objects->At(0) = S("text");
    // A boxed string cannot be unboxed to int32_t; the failure shows up while copying the element,
    // since the object array itself may hold anything.
    EXPECT_EQ(RaisedClass([&] { System::Array::Copy(objects, back, 1); }), System::InvalidCastException::GetClass());
    // Copying does not widen int32_t elements to double; the array types are refused.
    EXPECT_EQ(RaisedClass([&] { System::Array::Copy(numbers, Array<double>::New(4), 4); }),
              System::ArrayTypeMismatchException::GetClass());
    EXPECT_EQ(RaisedClass([&] { System::Array::Copy(numbers, 2, back, 0, 3); }), System::ArgumentException::GetClass());
    // The source must be read as it was before the copy: {5, 2, 8} moves up by one and gives {5,
    // 5, 2, 8}. A plain forward loop would spread the first 5 over the whole array.
    System::Array::Copy(numbers, 0, numbers, 1, 3); // overlapping
    EXPECT_EQ(std::vector<int32_t>(numbers->begin(), numbers->end()), (std::vector<int32_t>{5, 5, 2, 8}));

    System::Array::Sort(numbers);
    EXPECT_EQ(std::vector<int32_t>(numbers->begin(), numbers->end()), (std::vector<int32_t>{2, 5, 5, 8}));
    // A positive result puts a after b, so b - a sorts in descending order; the subtraction cannot
    // overflow with values this small.
    System::Array::Sort(numbers, [](int32_t a, int32_t b) { return b - a; });
    EXPECT_EQ(std::vector<int32_t>(numbers->begin(), numbers->end()), (std::vector<int32_t>{8, 5, 5, 2}));
    // The arguments are start and length: elements 1 to 3, {5, 5, 2}, become {2, 5, 5}.
    System::Array::Reverse(numbers, 1, 3);
    EXPECT_EQ(std::vector<int32_t>(numbers->begin(), numbers->end()), (std::vector<int32_t>{8, 2, 5, 5}));
    EXPECT_EQ(System::Array::IndexOf(numbers, 5), 2);
    EXPECT_EQ(System::Array::IndexOf(numbers, BoxValue(2)), 1);
    System::Array::Clear(numbers, 0, 2);
    EXPECT_EQ(numbers->At(1), 0);
    // After the call numbers refers to an array of six elements that begins with the old four, {0,
    // 0, 5, 5}.
    System::Array::Resize(numbers, 6);
    EXPECT_EQ(numbers->Length(), 6);
    EXPECT_EQ(numbers->At(3), 5);

    auto words = Array<String>::New({S("pear"), S("apple"), nullptr});
    // Null sorts before any text.
    System::Array::Sort(words);
    EXPECT_EQ(words->At(0).Get(), nullptr);
    EXPECT_EQ(words->At(1)->ToUtf8(), "apple");
    // SetValue checks the boxed value against the element class, which the compiler cannot do for
    // it.
    EXPECT_EQ(RaisedClass([&] { words->SetValue(BoxValue(1), 0); }), System::InvalidCastException::GetClass());
    auto points = Array<Point>::New(2);
    points->SetValue(BoxValue(Point{1, 2, 3}), 1);
    EXPECT_EQ(points->At(1).weight, 3);
    EXPECT_EQ(Unbox<Point>(points->GetValue(1)).x, 1.0f);
}

TEST(AotrunTime, TimeSpansAndDates)
{
    using System::DateTime;
    using System::TimeSpan;
    EXPECT_EQ(TimeSpan::FromSeconds(1.5).ToString()->ToUtf8(), "00:00:01.5000000");
    // A quarter of a day is six hours; the day count is set off by a dot.
    EXPECT_EQ(TimeSpan::FromDays(1.25).ToString()->ToUtf8(), "1.06:00:00");
    EXPECT_EQ(TimeSpan::FromMinutes(-90).ToString()->ToUtf8(), "-01:30:00");
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.4).get_Ticks(), 0); // whole milliseconds
    EXPECT_EQ(BoxValue(TimeSpan::FromHours(2))->ToString()->ToUtf8(), "02:00:00");

    const DateTime moment = DateTime::Make(2014, 3, 5, 17, 4, 9, 120);
    EXPECT_EQ(moment.ToString()->ToUtf8(), "03/05/2014 17:04:09");
    EXPECT_EQ(moment.ToString(S("yyyy-MM-dd HH:mm:ss.fff"))->ToUtf8(), "2014-03-05 17:04:09.120");
    EXPECT_EQ(moment.ToString(S("dddd, MMMM d, yyyy h:mm tt"))->ToUtf8(), "Wednesday, March 5, 2014 5:04 PM");
    EXPECT_EQ(moment.ToString(S("s"))->ToUtf8(), "2014-03-05T17:04:09");
    // Quoted text and a character after a backslash are copied as they stand, so this h is no hour
    // field.
    EXPECT_EQ(moment.ToString(S("ddd dd MMM yy 'at' H\\h"))->ToUtf8(), "Wed 05 Mar 14 at 17h");
    // F drops trailing zeros, so 120 milliseconds print as .12, where fff above prints .120.
    EXPECT_EQ(moment.ToString(S("HH:mm:ss.FFF"))->ToUtf8(), "17:04:09.12");
    EXPECT_EQ(RaisedClass([&] { moment.ToString(S("Q")); }), System::FormatException::GetClass());
    EXPECT_EQ(moment.get_DayOfWeek(), System::DayOfWeek::Wednesday);
    // 31 days of January, 28 of February and 5 of March make 64.
    EXPECT_EQ(moment.get_DayOfYear(), 64);
    // February 2014 has no day 31, so the day is cut back to the last of the month.
    EXPECT_EQ(DateTime::Make(2014, 1, 31).AddMonths(1).get_Day(), 28);
    EXPECT_EQ(DateTime::Make(2016, 2, 29).AddYears(1).ToString(S("yyyy-MM-dd"))->ToUtf8(), "2017-02-28");
    // Century years are leap years only when divisible by 400: 2000 is, 1900 is not.
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_DOUBLE_EQ((DateTime::Make(2014, 3, 6, 5, 0, 0) - DateTime::Make(2014, 3, 5, 17, 0, 0)).get_TotalDays(), 0.5);
    EXPECT_EQ(DateTime::Make(1, 1, 1).get_Ticks(), 0);
    EXPECT_EQ(DateTime::Make(1970, 1, 1).get_Ticks(), DateTime::UnixEpochTicks);
    EXPECT_EQ(DateTime::Make(9999, 12, 31, 23, 59, 59, 999).get_Year(), 9999);
    EXPECT_EQ(RaisedClass([] { DateTime::Make(2014, 2, 29); }), System::ArgumentOutOfRangeException::GetClass());

    // The fraction .12 means 120 milliseconds, not 12, which makes this equal to moment.
    EXPECT_EQ(DateTime::Parse(S("2014-03-05 17:04:09.12")), moment);
    EXPECT_EQ(DateTime::Parse(S(" 3/5/2014 5:04:09.120 PM")), moment);
    EXPECT_EQ(DateTime::Parse(S("2014/03/05")), DateTime::Make(2014, 3, 5));
    // The Z marks universal time, but Parse returns local time. Its ticks therefore depend on the
    // machine's time zone, and the check converts back before comparing.
    const DateTime utc = DateTime::Parse(S("2014-03-05T17:04:09Z"));
    EXPECT_EQ(utc.get_Kind(), System::DateTimeKind::Local);
    EXPECT_EQ(utc.ToUniversalTime().get_Ticks(), DateTime::Make(2014, 3, 5, 17, 4, 9).get_Ticks());
    EXPECT_EQ(DateTime::ParseExact(S("05/03/2014 17h04"), S("dd/MM/yyyy HH'h'mm")), DateTime::Make(2014, 3, 5, 17, 4, 0));
    DateTime parsed{};
    // An impossible day, a word, an hour past 23, no text at all and text left over after a valid
    // date must each give false without raising.
    for (const char* bad : {"2014-02-30", "hello", "2014-03-05 25:00", "", "2014-03-05 17:04:09 trailing"})
        EXPECT_FALSE(DateTime::TryParse(S(bad), parsed)) << bad;
    EXPECT_EQ(RaisedClass([] { DateTime::Parse(S("x")); }), System::FormatException::GetClass());

    const DateTime now = DateTime::get_Now();
    EXPECT_EQ(now.get_Kind(), System::DateTimeKind::Local);
    // The two clocks are read one after the other, so a small gap is allowed; a wrong zone offset
    // would be far larger.
    EXPECT_LT(std::fabs((now - DateTime::get_UtcNow().ToLocalTime()).get_TotalSeconds()), 2.0);
    EXPECT_EQ(DateTime::get_Today().get_TimeOfDay().get_Ticks(), 0);

    // A set local clock answers Now, Today and UtcNow until it is taken away.
    DateTime::SetLocalClock([] { return DateTime::Make(2014, 3, 5, 17, 4, 9, 120); });
    EXPECT_EQ(DateTime::get_Now(), DateTime::Make(2014, 3, 5, 17, 4, 9, 120));
    EXPECT_EQ(DateTime::get_Now().get_Kind(), System::DateTimeKind::Local);
    EXPECT_EQ(DateTime::get_Today(), DateTime::Make(2014, 3, 5));
    // UtcNow is derived from the set local clock, so converting it back must give the same moment
    // in any time zone.
    EXPECT_EQ(DateTime::get_UtcNow().ToLocalTime(), DateTime::Make(2014, 3, 5, 17, 4, 9, 120));
    // The clock is process-wide; left in place, it would freeze the time for later tests.
    DateTime::SetLocalClock(nullptr);
    EXPECT_GT(DateTime::get_Now().get_Year(), 2014);
}

TEST(AotrunEnvironment, ClockAndTexts)
{
    const int32_t before = System::Environment::get_TickCount();
    const int32_t after = System::Environment::get_TickCount();
    // Both reads may fall in the same tick, so equal values pass.
    EXPECT_GE(after - before, 0);
    EXPECT_EQ(System::Environment::get_NewLine()->ToUtf8(), "\n");
    EXPECT_GE(System::Environment::get_ProcessorCount(), 1);
    EXPECT_EQ(System::Environment::GetEnvironmentVariable(S("KELTO_SURELY_UNSET_VARIABLE")), nullptr);
}

TEST(AotrunThreads, WorkerThreadsRunJoinAndReport)
{
    using System::Threading::Thread;
    using System::Threading::ThreadStart;
    Target* target = New<Target>();
    auto work = ThreadStart::FromLambda([target] {
        // Allocate enough to collect while the main thread waits.
        for (int i = 0; i < 2000; ++i)
            New<Target>()->tag = i;
        target->tag = 7;
    });
    Thread* thread = New<Thread>(work);
    EXPECT_FALSE(thread->get_IsAlive());
    thread->Start();
    // A thread starts once: the second call raises whether the worker is still running or already
    // done.
    EXPECT_EQ(RaisedClass([&] { thread->Start(); }), System::Threading::ThreadStateException::GetClass());
    // Join returns true once the worker has ended, false on a timeout. Reading target->tag is
    // sound only after that.
    EXPECT_TRUE(thread->Join(10000));
    EXPECT_FALSE(thread->get_IsAlive());
    EXPECT_EQ(target->tag, 7);
    thread->Join(); // again: returns at once

    // An exception ends the thread and reaches the unhandled-exception hook.
    static std::atomic<int> s_Unhandled{0};
    // The counter is static, so it keeps its value if the test runs again in the same process.
    s_Unhandled = 0;
    // The hook runs on the failing thread, hence the atomic counter. The counter's address is
    // passed again when the hook is removed below.
    aotrun_install_unhandled_exception_hook([](AotrunObject*, void*) { ++s_Unhandled; }, &s_Unhandled);
    Thread* failing = New<Thread>(ThreadStart::FromLambda([] { Raise<System::InvalidOperationException>("worker"); }));
    failing->Start();
    // Waiting here makes sure the hook has run before it is removed and the count is read.
    failing->Join();
    aotrun_install_unhandled_exception_hook(nullptr, &s_Unhandled);
    EXPECT_EQ(s_Unhandled.load(), 1);
    EXPECT_EQ(RaisedClass([] { New<Thread>(static_cast<ThreadStart*>(nullptr)); }),
              System::ArgumentNullException::GetClass());
    Thread::Sleep(1);
}

TEST(AotrunTypes, FindsTypesByName)
{
    EXPECT_EQ(System::Type::GetType(S("System.Collections.Hashtable"))->GetRtClassOfType(),
              System::Collections::Hashtable::GetClass());
    EXPECT_EQ(System::Type::GetType(S("AotTest.Target, AotrunTests"))->GetRtClassOfType(), Target::GetClass());
    // Naming an assembly limits the search to it, so a class registered elsewhere is not found and
    // the result is null.
    EXPECT_EQ(System::Type::GetType(S("AotTest.Target, mscorlib")), nullptr);
    EXPECT_EQ(System::Type::GetType(S("No.Such.Type")), nullptr);
    EXPECT_EQ(System::Type::GetType(S("")), nullptr);
}
