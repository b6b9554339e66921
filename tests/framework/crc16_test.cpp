/*
 * Pins NLib::CCrc16 to known results. The start value goes into the constructor, and AddByte or
 * AddWord feed data into the running value. Get, GetLow and GetHigh read that value at any time,
 * with no closing step.
 */
#include "framework/crc16.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Crc16, KnownValues)
{
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
        WORD start;
        WORD expected;
    };
    const Case cases[] = {
        {"check value", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0xFFFF, 0x4B37},
        {"check value from 0", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0x0000, 0xBB3D},
        {"MODBUS read holding registers", {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, 0xFFFF, 0xCDC5},
        {"nothing fed", {}, 0x1234, 0x1234},
    };
    for (const Case& c : cases)
    {
        NLib::CCrc16 crc(c.start);
        for (BYTE b : c.bytes)
            crc.AddByte(b);
        EXPECT_EQ(crc.Get(), c.expected) << c.what;
    }

    // A MODBUS frame appends the low byte first: 01 03 00 00 00 0A C5 CD.
    NLib::CCrc16 frame(0xFFFF);
    for (BYTE b : {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A})
        frame.AddByte(b);
    // 0xC5 and 0xCD are the low and high halves of 0xCDC5, which the table expects for the same
    // six bytes.
    EXPECT_EQ(frame.GetLow(), 0xC5);
    EXPECT_EQ(frame.GetHigh(), 0xCD);
}

TEST(Crc16, AddWordFeedsAZeroByteAndTheLowByteOnly)
{
    NLib::CCrc16 a(0), b(0), bytes(0);
    a.AddWord(0x1234);
    b.AddWord(0xAB34);
    bytes.AddByte(0x00);
    bytes.AddByte(0x34);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a.Get(), bytes.Get());
    // A nonzero result shows that the low byte 0x34 reached the value, so the equalities above do
    // not hold merely because nothing changed.
    EXPECT_NE(a.Get(), 0);
}
