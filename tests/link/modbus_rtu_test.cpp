// MODBUS-RTU requests and the check of replies as they arrive on the line.
#include "link/modbus_rtu.h"
#include "tests/link/bytes_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using NTest::Bytes;

// A reply with its CRC.
std::vector<BYTE> WithCrc(std::vector<BYTE> b)
{
    // Appends the two CRC bytes, so expected bytes need no hand-worked CRC.
    return NTest::WithModbusCrc(std::move(b));
}
} // namespace

TEST(ModbusRequest, ReadHoldingRegistersHasTheKnownCrc)
{
    BYTE req[NModbus::REQ_LEN];
    // Slave 1, function 3, register 0, count 10. That is eight bytes: address and count high byte
    // first, then a CRC fixed in the expected bytes.
    NModbus::BuildRequest(req, 1, 3, 0, 10);
    EXPECT_EQ(std::vector<BYTE>(req, req + 8), Bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
    NModbus::BuildRequest(req, 0x11, 6, 0xC351, 1); // register 50001
    // Here the expected CRC comes from the helper, so the request builder and the helper must
    // compute the same CRC.
    EXPECT_EQ(std::vector<BYTE>(req, req + 8), WithCrc(Bytes({0x11, 0x06, 0xC3, 0x51, 0x00, 0x01})));
}

TEST(ModbusRequest, CoilValues)
{
    // w starts at 7, so each accepted call is seen to overwrite it: 0 gives 0, while 1 and 0xFF00
    // both give 0xFF00.
    WORD w = 7;
    EXPECT_TRUE(NModbus::CoilValue(0, w));
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(NModbus::CoilValue(1, w));
    EXPECT_EQ(w, 0xFF00);
    EXPECT_TRUE(NModbus::CoilValue(0xFF00, w));
    EXPECT_EQ(w, 0xFF00);
    // Any other value returns false.
    EXPECT_FALSE(NModbus::CoilValue(2, w));
    EXPECT_FALSE(NModbus::CoilValue(0x00FF, w));
}

// Every case follows a request of function nFunc to slave 5, register 1, with count or value 2.
struct ReplyCase
{
    const char* name;
    int nFunc;               // of the request
    std::vector<BYTE> reply; // as received, after a request to slave 5, register 1, count/value 2
    bool bEcho;              // the request in front
    NModbus::CReply::EResult result;
    int nLen; // bytes counted, without the echo
    std::vector<WORD> regs;
    int nException;
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModbusReply : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P(ModbusReply, IsCheckedAsItArrived)
{
    const ReplyCase& c = GetParam();
    BYTE req[NModbus::REQ_LEN];
    // The request is built the same way for every case; only its function differs.
    NModbus::BuildRequest(req, 5, static_cast<BYTE>(c.nFunc), 1, 2);
    std::vector<BYTE> data;
    // With bEcho, the whole eight-byte request stands in front of the reply, as on a line that
    // echoes what was written, and nEcho must count it.
    if (c.bEcho)
        data.assign(req, req + 8);
    data.insert(data.end(), c.reply.begin(), c.reply.end());
    const NModbus::CReply r = NModbus::CheckReply(data.data(), static_cast<int>(data.size()), req);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.nLen, c.nLen);
    EXPECT_EQ(r.nEcho, c.bEcho ? 8 : 0);
    EXPECT_EQ(r.regs, c.regs);
    EXPECT_EQ(r.nException, c.nException);
}

// Slave 5, function 3, byte count 4, registers 0x1234 and 0x0010, then the CRC: 3 + 4 + 2 = 9
// bytes, the nLen of the Ok cases.
const std::vector<BYTE> c_regs = WithCrc(Bytes({5, 3, 4, 0x12, 0x34, 0x00, 0x10}));

// Lengths follow from the bytes. Cut by one gives Short at 8. A byte count of 40 with two data
// bytes is Short at 7. One extra byte gives Long at 10. An exception is slave, function with 0x80
// set, code and CRC, 5 bytes. A write's answer copies its request, so after the echo the same
// eight bytes come twice. Every failure leaves regs empty and nException 0, even an exception with
// a wrong CRC.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModbusReply,
    ::testing::Values(
        ReplyCase{"Registers", 3, c_regs, false, NModbus::CReply::Ok, 9, {0x1234, 0x0010}, 0},
        ReplyCase{"RegistersAfterEcho", 3, c_regs, true, NModbus::CReply::Ok, 9, {0x1234, 0x0010}, 0},
        ReplyCase{"EchoAlone", 3, {}, true, NModbus::CReply::Empty, 0, {}, 0},
        ReplyCase{"CutShort",
                  3,
                  std::vector<BYTE>(c_regs.begin(), c_regs.end() - 1),
                  false,
                  NModbus::CReply::Short,
                  8,
                  {},
                  0},
        ReplyCase{
            "ByteCountBeyondTheBytes", 4, WithCrc(Bytes({5, 4, 40, 0, 1})), false, NModbus::CReply::Short, 7, {}, 0},
        ReplyCase{"WrongCrc",
                  3,
                  Bytes({5, 3, 4, 0x12, 0x34, 0x00, 0x10, 0x00, 0x00}),
                  false,
                  NModbus::CReply::BadCrc,
                  9,
                  {},
                  0},
        ReplyCase{"Exception", 3, WithCrc(Bytes({5, 0x83, 2})), false, NModbus::CReply::Exception, 5, {}, 2},
        ReplyCase{"ExceptionWithWrongCrc", 3, Bytes({5, 0x83, 2, 0, 0}), false, NModbus::CReply::BadCrc, 5, {}, 0},
        ReplyCase{"TrailingBytes",
                  3,
                  [] {
                      // c_regs with one zero byte appended.
                      auto b = c_regs;
                      b.push_back(0);
                      return b;
                  }(),
                  false,
                  NModbus::CReply::Long,
                  10,
                  {},
                  0},
        ReplyCase{"InputsForHolding", 3, WithCrc(Bytes({5, 4, 2, 0, 1})), false, NModbus::CReply::OtherFunc, 7, {}, 0},
        ReplyCase{"FewerRegistersThanAsked",
                  3,
                  WithCrc(Bytes({5, 3, 2, 0x12, 0x34})),
                  false,
                  NModbus::CReply::Count,
                  7,
                  {},
                  0},
        ReplyCase{
            "ExceptionOfAnotherFunction", 3, WithCrc(Bytes({5, 0x84, 2})), false, NModbus::CReply::OtherFunc, 5, {}, 0},
        ReplyCase{"WriteAnswered", 6, WithCrc(Bytes({5, 6, 0, 1, 0, 2})), false, NModbus::CReply::Ok, 8, {}, 0},
        ReplyCase{"WriteAnsweredAfterEcho", 6, WithCrc(Bytes({5, 6, 0, 1, 0, 2})), true, NModbus::CReply::Ok, 8, {}, 0},
        ReplyCase{"NothingAtAll", 4, {}, false, NModbus::CReply::Empty, 0, {}, 0}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// The length that completes a reply, from the request and the bytes so far; 0 while they do not
// tell it.
TEST(ModbusReplyLength, FollowsTheFunctionAndTheRegistersAsked)
{
    BYTE read[NModbus::REQ_LEN];
    // A read of two registers: once slave, function and byte count are in, 3 + 2 * 2 + 2 = 9
    // bytes, or 8 + 9 = 17 after its echo. An exception is 5 bytes, or 13 after the echo.
    NModbus::BuildRequest(read, 5, 3, 1, 2);
    BYTE write[NModbus::REQ_LEN];
    // A write's answer copies the request, so its eight bytes alone may be either the echo or the
    // answer and give 0. Once two more bytes follow, the length is 8 + 8 = 16.
    NModbus::BuildRequest(write, 5, 6, 1, 2);
    const std::vector<BYTE> readEcho(read, read + 8);
    const std::vector<BYTE> writeEcho(write, write + 8);
    const auto cat = [](std::vector<BYTE> a, const std::vector<BYTE>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct
    {
        const char* name;
        // A pointer to the request array lets each case pick the read or the write request.
        const BYTE (*req)[NModbus::REQ_LEN];
        std::vector<BYTE> got;
        int nLen;
    } const cases[] = {
        {"one byte", &read, Bytes({5}), 0},
        {"read, its first bytes", &read, Bytes({5, 3, 4}), 9},
        {"read after its echo", &read, cat(readEcho, Bytes({5, 3})), 17},
        {"the echo of a read, partly", &read, std::vector<BYTE>(read, read + 5), 0},
        {"exception", &read, Bytes({5, 0x83}), 5},
        {"exception after the echo", &read, cat(readEcho, Bytes({5, 0x83})), 13},
        {"write: echo or answer", &write, writeEcho, 0},
        {"write after its echo", &write, cat(writeEcho, Bytes({5, 6})), 16},
        {"another function", &read, Bytes({5, 4, 4}), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NModbus::ExpectedLength(c.got.data(), static_cast<int>(c.got.size()), *c.req), c.nLen);
    }
}
