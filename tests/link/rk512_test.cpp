// RK512 telegrams over 3964R: headers, DLE doubling, block check character, and the decoding of
// answers bounded by what arrived.
#include "link/rk512.h"
#include "tests/link/bytes_fixture.h"

#include <gtest/gtest.h>

using NTest::Bytes;

TEST(Rk512Telegram, FetchIsFramedWithDleEtxAndBlockCheck)
{
    const auto t = NRk512::Frame(NRk512::FetchHeader(20, 0, 250));
    // 00 00 45 44 14 00 00 FA 00 00, DLE ETX, XOR of all before
    BYTE bcc = 0x45 ^ 0x44 ^ 0x14 ^ 0xFA ^ 0x10 ^ 0x03;
    EXPECT_EQ(t, Bytes({0x00, 0x00, 0x45, 0x44, 0x14, 0x00, 0x00, 0xFA, 0x00, 0x00, 0x10, 0x03, bcc}));
}

TEST(Rk512Telegram, EveryDleIsDoubledAndCountsInTheBlockCheck)
{
    // DB 16 (0x10) and the value 0x1010: each 0x10 goes out twice.
    const auto t = NRk512::Frame(NRk512::SendTelegram(0x10, 2, 1, 1, 0x1010));
    const auto expect =
        Bytes({0x00, 0x00, 0x41, 0x44, 0x10, 0x10, 0x02, 0x00, 0x01, 0xFF, 0xFF, 0x10, 0x10, 0x10, 0x10, 0x10, 0x03});
    ASSERT_EQ(t.size(), expect.size() + 1);
    EXPECT_EQ(std::vector<BYTE>(t.begin(), t.end() - 1), expect);
    BYTE bcc = 0;
    for (BYTE b : expect)
        bcc ^= b;
    EXPECT_EQ(t.back(), bcc);
}

TEST(Rk512Telegram, FollowUpsAndTheWordLimit)
{
    EXPECT_EQ(NRk512::NextFetchHeader(), Bytes({0xFF, 0x00, 0x45, 0x44}));
    const auto next = NRk512::NextSendTelegram(3, 0x0102);
    EXPECT_EQ(next, Bytes({0xFF, 0x00, 0x41, 0x44, 1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(NRk512::SendTelegram(1, 0, 250, 250, 7).size(), 10u + 2 * 64);
}

TEST(Rk512Answer, DoubledDleIsOneDataByte)
{
    const auto a =
        NRk512::DecodeAnswer(Bytes({0, 0, 0, 0, 0x10, 0x10, 0x10, 0x10, 0x00, 0x03, 0x10, 0x03, 0x99}).data(), 13, 64);
    EXPECT_TRUE(a.bEnded);
    EXPECT_TRUE(a.bHeader);
    EXPECT_EQ(a.byError, 0);
    EXPECT_EQ(a.words, (std::vector<WORD>{0x1010, 0x0003}));
}

TEST(Rk512Answer, PartnerErrorByte)
{
    const auto a = NRk512::DecodeAnswer(Bytes({0, 0, 0, 0x0A, 0x10, 0x03, 0x09}).data(), 7, 64);
    EXPECT_TRUE(a.bHeader);
    EXPECT_EQ(a.byError, 0x0A);
    EXPECT_TRUE(a.words.empty());
}

TEST(Rk512Answer, BoundedByTheBytesReceivedAndTheWordsWanted)
{
    // Announced 64 words, but only one and a half arrived, without DLE ETX.
    const auto part = Bytes({0, 0, 0, 0, 0x12, 0x34, 0x56});
    auto a = NRk512::DecodeAnswer(part.data(), static_cast<int>(part.size()), 64);
    EXPECT_FALSE(a.bEnded);
    EXPECT_EQ(a.words, (std::vector<WORD>{0x1234}));
    // More words than wanted are not taken.
    const auto many = Bytes({0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0x10, 0x03, 0});
    a = NRk512::DecodeAnswer(many.data(), static_cast<int>(many.size()), 2);
    EXPECT_EQ(a.words, (std::vector<WORD>{1, 2}));
    // A lone DLE at the end is not a data byte yet; fewer than 4 bytes is no header.
    const auto lone = Bytes({0, 0, 0, 0x10});
    a = NRk512::DecodeAnswer(lone.data(), 4, 64);
    EXPECT_FALSE(a.bHeader);
    EXPECT_FALSE(NRk512::DecodeAnswer(nullptr, 5, 64).bHeader);
}
