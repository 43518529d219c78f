// The messages of `kestrin-cli transfer`: i2ctransfer's notation, its manual's own examples
// first, then the arguments it must refuse.
#include "cli/TransferArguments.h"
#include "support/MessageDirections.h"

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using kestrin::bus::I2cMessage;
using kestrin::cli::FormatAllMessages;
using kestrin::cli::FormatReadMessages;
using kestrin::cli::ParseTransferArguments;
using kestrin::testing::R;
using kestrin::testing::W;

namespace {

// Splits at blanks, as a shell would hand over unquoted arguments. An empty text gives an empty
// list, which the NoMessage case below relies on.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

/// A read message of `n` bytes, as the parser sizes it.
I2cMessage Read(std::uint8_t address, std::size_t n) {
    // The parentheses make `n` zero bytes; in braces, `n` and 0 would be taken as the elements
    // themselves.
    return {R, address, std::vector<std::uint8_t>(n, 0)};
}

// The sum is formed as int and then cut to 8 bits, so it wraps modulo 256. From 0xFF with step -1
// and 16 bytes it gives 0xFF down to 0xF0.
std::vector<std::uint8_t> Counting(std::uint8_t from, int step, std::size_t n) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < n; ++i)
        bytes.push_back(static_cast<std::uint8_t>(from + step * static_cast<int>(i)));
    return bytes;
}

// `rest` is taken by value, so the insertion changes this function's own copy and a temporary can
// be passed in.
std::vector<std::uint8_t> Prepend(std::uint8_t first, std::vector<std::uint8_t> rest) {
    rest.insert(rest.begin(), first);
    return rest;
}

// `name` becomes part of the test's name, so it must be unique in its table and hold no blanks or
// punctuation. `allowAll` stands for the option -a and is off unless a case sets it.
struct ParseCase {
    const char* name;
    const char* arguments;
    std::vector<I2cMessage> expected;
    bool allowAll = false;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name << ": " << c.arguments << (c.allowAll ? " (-a)" : "");
}

class TransferParses : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TransferParses, IntoTheseMessages) {
    const ParseCase& c = GetParam();
    // Whole lists are compared, so a wrong direction, address, length or data byte fails the case,
    // and so does a missing or extra message.
    EXPECT_EQ(ParseTransferArguments(Words(c.arguments), c.allowAll), c.expected);
}

// A suffix fills the bytes still missing from its message, beginning with the value itself: in
// "w17@0x50 0x42 0xff-" one byte is 0x42 and the other 16 run from 0xFF to 0xF0. In "w2@0x50 1 2+"
// nothing is missing after the 2, so the suffix has no effect. A message without '@' takes the
// address of the one before: the first "r2" reads from 0x50, the second from 0x48. A write may
// have length 0.
INSTANTIATE_TEST_SUITE_P(
    Table, TransferParses,
    ::testing::Values(
        // The manual's first example: set the EEPROM's pointer to 0x64, read 8 bytes.
        ParseCase{"PointerThenRead", "w1@0x50 0x64 r8", {{W, 0x50, {0x64}}, Read(0x50, 8)}},
        // Its second: at 0x42 write 0xff 0xfe ... 0xf0, 16 bytes counted down.
        ParseCase{"CountDownSuffix",
                  "w17@0x50 0x42 0xff-",
                  {{W, 0x50, Prepend(0x42, Counting(0xFF, -1, 16))}}},
        // The suffixes as the manual lists them.
        ParseCase{"KeepSuffix", "w3@0x50 0=", {{W, 0x50, {0, 0, 0}}}},
        ParseCase{"CountUpSuffix", "w3@0x50 0+", {{W, 0x50, {0, 1, 2}}}},
        ParseCase{"PseudoRandomSuffix", "w3@0x50 0p", {{W, 0x50, {0x00, 0x50, 0xB0}}}},
        ParseCase{"CountUpWrapsAtFF", "w3@0x50 0xfe+", {{W, 0x50, {0xFE, 0xFF, 0x00}}}},
        ParseCase{"SuffixOnTheLastByteChangesNothing", "w2@0x50 1 2+", {{W, 0x50, {1, 2}}}},
        // C notation everywhere: decimal 80 is 0x50, a leading 0 is octal.
        ParseCase{"DecimalAndOctal", "w2@80 010 8", {{W, 0x50, {8, 8}}}},
        ParseCase{"HexLength", "r0x10@0x50", {Read(0x50, 16)}},
        ParseCase{"AddressOnlyWrite", "w0@0x48", {{W, 0x48, {}}}},
        ParseCase{"AddressKeptUntilANewOne",
                  "w1@0x50 0 r2 w1@0x48 0 r2",
                  {{W, 0x50, {0}}, Read(0x50, 2), {W, 0x48, {0}}, Read(0x48, 2)}},
        ParseCase{"ReservedAddressWithAll", "r1@0x03", {Read(0x03, 1)}, true},
        ParseCase{"TopAddressWithAll", "r1@0x7f", {Read(0x7F, 1)}, true}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// `reason` is matched as a part of the message, so wording around it may change without breaking
// the case.
struct RefuseCase {
    const char* name;
    const char* arguments;
    const char* reason; ///< a part of the message that says what is wrong
};

void PrintTo(const RefuseCase& c, std::ostream* os) {
    *os << c.name << ": " << c.arguments;
}

class TransferRefuses : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(TransferRefuses, NamingWhatIsWrong) {
    const RefuseCase& c = GetParam();
    try {
        // The flag is false for the whole table, which is why 0x03 and 0x78 are refused here while
        // ReservedAddressWithAll accepts 0x03. If nothing is thrown, FAIL() records the failure
        // and leaves the test.
        ParseTransferArguments(Words(c.arguments), false);
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
}

// Messages are counted from 0, and most reasons quote the argument at fault. A missing data byte
// shows up in two ways: the arguments end, or "r1" comes where data is due. 0xa0 gets a hint of
// its own, because shifted right by one bit it is the seven-bit address 0x50. 65536 is one above
// the largest length, and a read of length 0 is refused although a write of length 0 is valid.
INSTANTIATE_TEST_SUITE_P(
    Table, TransferRefuses,
    ::testing::Values(
        RefuseCase{"MissingDataByte", "w2@0x50 0x00", "message 0 (w2@0x50) has 1 of its 2"},
        RefuseCase{"MissingDataBeforeTheNextMessage", "w2@0x50 0x00 r1",
                   "'r1': message 0 (w2@0x50) has 1 of its 2 data bytes, and this is none"},
        RefuseCase{"MoreDataThanTheLength", "w1@0x50 0x00 0x01",
                   "'0x01': message 0 (w1@0x50) already has its 1 bytes"},
        RefuseCase{"DataAfterARead", "r2@0x50 0x00", "'0x00': message 0 (r2@0x50) already"},
        RefuseCase{"AddressAboveSevenBits", "w1@0x80 0", "'w1@0x80': chip address '0x80'"},
        RefuseCase{"EightBitWriteAddress", "r1@0xa0", "the write address 0xa0 is chip 0x50"},
        RefuseCase{"ReservedAddressWithoutAll", "r1@0x03", "outside 0x08 to 0x77"},
        RefuseCase{"ReservedHighAddressWithoutAll", "r1@0x78", "-a allows 0x00 to 0x7f"},
        RefuseCase{"AddressNotANumber", "r1@eeprom", "is not a number"},
        RefuseCase{"NoAddressYet", "r2", "'r2': the first message needs its address"},
        RefuseCase{"NoDirection", "x1@0x50", "starts with r (read) or w (write)"},
        RefuseCase{"ModifierFlag", "pw1@0x50 0", "flags before r or w are not supported"},
        RefuseCase{"BlockLength", "r?@0x50", "'?'"},
        RefuseCase{"NoLength", "w@0x50", "the length must be a number from 0 to 65535"},
        RefuseCase{"LengthTooLarge", "r65536@0x50", "from 0 to 65535"},
        RefuseCase{"SeparatorNotAt", "w1#0x50 0", "after the length comes '@'"},
        RefuseCase{"EmptyRead", "r0@0x50", "at least 1 byte"},
        RefuseCase{"DataByteTooLarge", "w1@0x50 0x100", "'0x100': a data byte is at most 0xff"},
        RefuseCase{"DataByteNotANumber", "w1@0x50 0xzz", "'0xzz': a data byte is a number"},
        RefuseCase{"UnknownSuffix", "w2@0x50 0x01*", "suffixes = + - p"},
        RefuseCase{"TwoSuffixes", "w3@0x50 0x01++", "suffixes = + - p"},
        RefuseCase{"NoMessage", "", "at least one message"}),
    [](const ::testing::TestParamInfo<RefuseCase>& info) { return info.param.name; });

TEST(TransferOutput, ReadMessagesOneLineEachAndVerboseListsAll) {
    const std::vector<I2cMessage> done{
        {W, 0x50, {0x64}}, {R, 0x50, {0x12, 0x34}}, {W, 0x48, {}}, {R, 0x48, {0x19}}};
    // The two writes leave no trace here, not even an empty line; each read gives one line of its
    // bytes.
    EXPECT_EQ(FormatReadMessages(done), "0x12 0x34\n0x19\n");
    // The numbers count writes and reads together, from 0. Message 2 has no data, so its line ends
    // after "len 0" without a "buf" part.
    EXPECT_EQ(FormatAllMessages(done), "msg 0: addr 0x50, write, len 1, buf 0x64\n"
                                       "msg 1: addr 0x50, read, len 2, buf 0x12 0x34\n"
                                       "msg 2: addr 0x48, write, len 0\n"
                                       "msg 3: addr 0x48, read, len 1, buf 0x19\n");
}

} // namespace
