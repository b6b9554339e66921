/*
 * Builds RK512 telegrams and reads the answer to them. A fetch or send header, or its four-byte
 * follow-up form, goes through Frame to become the bytes on the line. DecodeAnswer does the
 * reverse for what the partner returns: it removes the DLE pairs, stops at DLE ETX, then splits
 * off the answer header and the data words. All functions are stateless and each returns a new
 * vector.
 */
#include "link/rk512.h"

namespace NRk512
{

namespace
{
constexpr BYTE ETX = 0x03;
constexpr BYTE DLE = 0x10;

// Appends the same word nWords times, high byte first. The count is capped at WORDS_PER_TELEGRAM,
// and zero or a negative count adds nothing. For example, 0x1234 becomes 0x12 then 0x34.
void AddWords(std::vector<BYTE>& t, int nWords, WORD wValue)
{
    for (int i = 0; i < nWords && i < WORDS_PER_TELEGRAM; ++i)
    {
        t.push_back(static_cast<BYTE>(wValue >> 8));
        t.push_back(static_cast<BYTE>(wValue & 0xFF));
    }
}

std::vector<BYTE> Header(BYTE byKind, BYTE byDb, BYTE byDw, WORD wCount, BYTE byCoord)
{
    // Two zero bytes, the kind letter, 'D', block and word, the count high byte first, then the
    // coordination byte twice, for ten bytes (HEADER_LEN).
    return {0x00,    0x00,   byKind, 'D', byDb, byDw, static_cast<BYTE>(wCount >> 8), static_cast<BYTE>(wCount & 0xFF),
            byCoord, byCoord};
}
} // namespace

std::vector<BYTE> FetchHeader(BYTE byDb, BYTE byDw, WORD wCount)
{
    return Header('E', byDb, byDw, wCount, 0x00);
}

std::vector<BYTE> NextFetchHeader()
{
    return {0xFF, 0x00, 'E', 'D'};
}

std::vector<BYTE> SendTelegram(BYTE byDb, BYTE byDw, WORD wCount, int nWords, WORD wValue)
{
    std::vector<BYTE> t = Header('A', byDb, byDw, wCount, 0xFF);
    AddWords(t, nWords, wValue);
    return t;
}

std::vector<BYTE> NextSendTelegram(int nWords, WORD wValue)
{
    std::vector<BYTE> t{0xFF, 0x00, 'A', 'D'};
    AddWords(t, nWords, wValue);
    return t;
}

std::vector<BYTE> Frame(const std::vector<BYTE>& payload)
{
    std::vector<BYTE> t;
    // Worst case: every byte is a DLE and gets doubled, plus DLE, ETX and the check byte.
    t.reserve(payload.size() * 2 + 3);
    for (BYTE b : payload)
    {
        t.push_back(b);
        if (b == DLE)
            t.push_back(DLE);
    }
    t.push_back(DLE);
    t.push_back(ETX);
    BYTE bcc = 0;
    // The check covers the stuffed bytes and the closing DLE ETX. For payload {0x10, 0x05} the
    // bytes are 10 10 05 10 03 and the check is 0x16.
    for (BYTE b : t)
        bcc ^= b;
    t.push_back(bcc);
    return t;
}

CAnswer DecodeAnswer(const BYTE* pData, int nLen, int nMaxWords)
{
    CAnswer a;
    std::vector<BYTE> bytes;
    for (int i = 0; pData && i < nLen; ++i)
    {
        if (pData[i] != DLE)
        {
            bytes.push_back(pData[i]);
            continue;
        }
        // Stopping here leaves bEnded false, so the caller can tell the telegram is incomplete.
        if (i + 1 >= nLen)
            break; // a DLE at the very end: its partner has not arrived
        if (pData[i + 1] == ETX)
        {
            a.bEnded = true;
            break;
        }
        bytes.push_back(DLE); // DLE DLE is one data byte; a DLE before anything else is taken as it is
        if (pData[i + 1] == DLE)
            ++i;
    }
    // bEnded can be true even when the header is short, so both flags must be checked.
    if (bytes.size() < static_cast<std::size_t>(ANSWER_HEADER_LEN))
        return a;
    a.bHeader = true;
    a.byError = bytes[3];
    // Words are taken as whole pairs after the header, so a final odd byte is dropped. For
    // example, 00 00 00 00 12 34 56 gives one word, 0x1234.
    for (std::size_t i = ANSWER_HEADER_LEN; i + 1 < bytes.size() && static_cast<int>(a.words.size()) < nMaxWords;
         i += 2)
        a.words.push_back(static_cast<WORD>((bytes[i] << 8) | bytes[i + 1]));
    return a;
}

} // namespace NRk512
