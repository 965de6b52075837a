// The texts of the kit's result codes 0-95 (written for this kit; the
// numbers that callers rely on are fixed in AudioKitTypes.h).
#include "Platform/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
namespace
{
// Turns a result code into a fixed English sentence by using the code itself as an index into a
// constant table. GetErrorString is the way in: it converts the result to an integer, answers
// codes outside the table with one fallback text, and otherwise returns the entry at that index.
// The order of the entries is therefore the contract, and the numbers behind them are notes that
// the language does not check. A line inserted in the middle would shift the later texts onto
// wrong codes. Nothing here changes at run time, so no set-up call or lock is needed.
const char* const kErrorStrings[96] = {
    "No errors.",                                                                          // 0
    "The call is not allowed for this object or in its current state.",                   // 1
    "No channel is free and every voice playing ranks above the new one.",                // 2
    "A resource the call needs is locked by another operation.",                          // 3
    "The unit or group cannot be connected there (it would form a loop).",                // 4
    "The unit cannot process audio in this format.",                                      // 5
    "The unit is not connected where the call expected it.",                              // 6
    "The unit is processing and cannot be changed now.",                                  // 7
    "The unit has too many inputs or outputs.",                                           // 8
    "This kind of unit does not exist in this kit.",                                      // 9
    "The file or data is corrupt or does not match its own header.",                      // 10
    "The file could not be read.",                                                        // 11
    "The file was not found.",                                                            // 12
    "The file could not be opened.",                                                      // 13
    "The file is locked by another user.",                                                // 14
    "A name or path is too long.",                                                        // 15
    "The data ends inside a header.",                                                     // 16
    "A chunk of the file is larger than the file.",                                       // 17
    "The file holds more channels than the kit can play.",                                // 18
    "The sample rate of the file is outside what the kit can play.",                      // 19
    "The file cannot seek to the position asked for.",                                    // 20
    "A disk or medium was removed during the operation.",                                 // 21
    "The end of the file was reached.",                                                   // 22
    "The file ended unexpectedly.",                                                       // 23
    "The file is encrypted and cannot be read.",                                          // 24
    "The sound's format or type is not supported.",                                       // 25
    "The codec could not decode a packet of the sound.",                                  // 26
    "The codec's headers are missing or damaged.",                                        // 27
    "A stream was opened on something that cannot be streamed.",                          // 28
    "Too many streams are open at once.",                                                 // 29
    "The call must be made before init (or while no kit memory is in use).",              // 30
    "An internal error of the kit; please report it.",                                    // 31
    "An internal buffer is too small for the data.",                                      // 32
    "The same object was released twice.",                                                // 33
    "The object belongs to another system.",                                              // 34
    "A handle of a wrong kind was passed.",                                               // 35
    "The voice is gone: it ended, was stopped or was taken by another voice.",            // 36
    "A parameter is invalid or out of range.",                                            // 37
    "The position is beyond the end of the sound.",                                       // 38
    "The speaker mode is not available.",                                                 // 39
    "The call would block on the mixing thread.",                                         // 40
    "The sample rate asked for is not available.",                                        // 41
    "The listener index is not available (only listener 0 exists).",                      // 42
    "Not enough memory.",                                                                 // 43
    "A fixed memory pool is not supported; pass the allocation callbacks instead.",       // 44
    "The memory callbacks gave a block that is not aligned.",                             // 45
    "The sound has no sub-sounds.",                                                       // 46
    "The sound's mode does not allow this call.",                                         // 47
    "The sound is still opening.",                                                        // 48
    "The sound is in use by a stream and cannot be changed now.",                         // 49
    "The sound was released while playing.",                                              // 50
    "A stream can feed only one voice at a time.",                                        // 51
    "Network access is not available to the kit.",                                        // 52
    "The data is not in a recognised container.",                                         // 53
    "The data is not ready yet; try again later.",                                        // 54
    "The operation timed out.",                                                           // 55
    "The output has not been set up.",                                                    // 56
    "The output could not allocate its buffers.",                                         // 57
    "The output driver returned an error.",                                               // 58
    "The output format is not supported by the device.",                                  // 59
    "The output device failed or could not be opened.",                                   // 60
    "The output device was lost.",                                                        // 61
    "The output file could not be written.",                                              // 62
    "There is no output driver.",                                                         // 63
    "The driver index is outside the list of drivers.",                                   // 64
    "The output's buffer size is not supported.",                                         // 65
    "The mixer clock cannot be read now.",                                                // 66
    "The channel group cannot take more groups.",                                         // 67
    "The master group cannot be changed that way.",                                       // 68
    "The group is released.",                                                             // 69
    "A reverb instance is not available.",                                                // 70
    "The reverb properties are out of range.",                                            // 71
    "3D was asked of a 2D voice.",                                                        // 72
    "The distance range is invalid: the minimum exceeds the maximum.",                    // 73
    "The cone angles are invalid: inside exceeds outside.",                               // 74
    "The delay is before the current mixer clock.",                                       // 75
    "The voice is a unit's voice and has no sound.",                                      // 76
    "A parameter index is outside the unit's parameters.",                                // 77
    "The unit is a built-in unit and has no callbacks.",                                  // 78
    "The unit's callbacks reported an error.",                                            // 79
    "The system has not been started with init.",                                         // 80
    "The operation is not supported by this kit.",                                        // 81
    "The version of a structure does not match the kit's (check cbsize).",                // 82
    "The thread could not be started.",                                                   // 83
    "The stream thread is not running.",                                                  // 84
    "The user data callback failed.",                                                     // 85
    "The file callbacks are incomplete: give all four or none.",                          // 86
    "The user sound's read callback failed.",                                             // 87
    "The text is not valid UTF-16 or UTF-8.",                                             // 88
    "The tag is not supported.",                                                          // 89
    "The loop points are outside the sound.",                                             // 90
    "The priority is outside 0 to 256.",                                                  // 91
    "The volume is not a finite number.",                                                 // 92
    "The frequency is not a finite number.",                                              // 93
    "The position is not a finite number.",                                               // 94
    "The call was made on the wrong thread.",                                             // 95
};
} // namespace

// The pointer returned refers to a string literal, which lives as long as the program. The caller
// must not free it or write through it, and may keep it without copying. An answer comes back for
// a code outside the table too, so the result can go straight into a log line without a null test,
// as long as each of the 96 entries has its text. For example, code 12 gives "The file was not
// found." and code 96 gives "Unknown error.".
const char* GetErrorString(Result result)
{
    // The range test and the array index below both need a plain number, so the conversion is made
    // once and shared. A signed int matters here: a result made from a negative number stays
    // negative and is caught by the lower bound, for instance -1. The cast itself checks nothing,
    // since an enum variable can hold a number that none of its named values has.
    const int code = static_cast<int>(result);
    // Both ends are tested before the table is read, because an index outside it would be
    // undefined behaviour. The 95 is the last index of the 96 entries and has to move together
    // with the array size: a 97th text at index 96 needs the size 97 and the bound 96. With the
    // old bound the new text would be unreachable. With a size larger than the number of texts,
    // the spare entries would be null pointers and would be returned as such. Codes 0 and 95 pass,
    // -1 and 96 do not.
    if (code < 0 || code > 95)
        return "Unknown error.";
    // The index lies in 0 to 95 here, so the read stays inside the table. It is a single array
    // access without a search, which is why the position of a text decides its code: index 43
    // yields "Not enough memory.". Rewording a text leaves its code alone, while moving one
    // changes what callers are told. Since the literal itself is handed out, two calls with the
    // same code return the same pointer.
    return kErrorStrings[code];
}
} // namespace AudioKit
