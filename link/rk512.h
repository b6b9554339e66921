// RK512 telegrams over the 3964R procedure, as the 3964R test window builds and reads them:
// fetch and send headers with their follow-up forms, the framing (DLE doubled, DLE ETX, block
// check character) and the decoding of the unit's answer telegram.
#pragma once

#include "platform/base/wintypes.h"

#include <vector>

namespace NRk512
{

inline constexpr int WORDS_PER_TELEGRAM = 64;
inline constexpr int HEADER_LEN = 10;     // fetch and send
inline constexpr int NEXT_HEADER_LEN = 4; // follow-up telegrams
inline constexpr int ANSWER_HEADER_LEN = 4;

// Header and data of one telegram, before the framing.
std::vector<BYTE> FetchHeader(BYTE byDb, BYTE byDw, WORD wCount);
std::vector<BYTE> NextFetchHeader();
// A send telegram with nWords words of the value (at most WORDS_PER_TELEGRAM), high byte first.
std::vector<BYTE> SendTelegram(BYTE byDb, BYTE byDw, WORD wCount, int nWords, WORD wValue);
std::vector<BYTE> NextSendTelegram(int nWords, WORD wValue);

// Every DLE doubled, then DLE ETX, then the block check character: the XOR of all bytes
// before it.
std::vector<BYTE> Frame(const std::vector<BYTE>& payload);

struct CAnswer
{
    bool bEnded = false;  // the DLE ETX was found within the bytes received
    bool bHeader = false; // the 4-byte answer header is there
    BYTE byError = 0;     // the partner's error number (0: none)
    std::vector<WORD> words;
};

// Reads an answer telegram from its first data byte (DLE pairs stand for one byte 0x10),
// never beyond nLen, taking at most nMaxWords whole words.
CAnswer DecodeAnswer(const BYTE* pData, int nLen, int nMaxWords);

} // namespace NRk512
