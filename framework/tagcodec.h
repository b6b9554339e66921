// The scrambled tagged-field code of the user records. A record is a buffer of 16-bit words,
// each stored low byte first; it holds a sequence of fields
//   tag, length (text bytes), ceil(length / 2) scrambled data words, check word
// The first field (tag 0xFFFF) holds the record's scrambling start value as decimal text; a
// tag of 0 ends the fields, and a filler field may complete the record. Texts are stored in
// code page 1252.
#pragma once

#include "framework/str.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <string>

namespace NLib
{

// The 15-bit pseudo-random stream that scrambles the data words: the classic C run-time
// generator, owned by one writer or reader so that nothing else can consume its values.
class CTagRandom
{
  public:
    void Seed(unsigned nSeed)
    {
        m_state = nSeed;
    }
    WORD Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<WORD>((m_state >> 16) & 0x7FFF);
    }

  private:
    std::uint32_t m_state = 1;
};

// Writes one record. Every Add refuses (FALSE, nothing written) a field that does not fit in
// the rest of the buffer.
class CTagWriter
{
  public:
    // Writes the start-value field, taking the start value from the clock.
    CTagWriter(WORD* pBuf, WORD nSize);
    CTagWriter(const CTagWriter&) = delete;
    CTagWriter& operator=(const CTagWriter&) = delete;

    BOOL AddText(const CStr& text, WORD wTag);
    BOOL AddLong(LONG nValue, WORD wTag);
    BOOL AddInt(int nValue, WORD wTag);
    BOOL AddWord(WORD nValue, WORD wTag);
    // A filler field that makes the record exactly full (an odd last byte stays unused).
    BOOL AddFill(WORD wTag);

  private:
    BOOL AddBytes(const std::string& bytes, WORD wTag);
    void Put(WORD w);

    BYTE* m_pBuf;
    int m_nCapWords;
    int m_nWords = 0;
    WORD m_wStart;
    BOOL m_bBroken = FALSE; // the start-value field did not fit
    CTagRandom m_random;
};

// Reads one record field by field; every read stays inside the buffer.
class CTagReader
{
  public:
    // Throws CExcp "Decoding error." when the first field is damaged or is not the start value.
    CTagReader(const WORD* pBuf, WORD nSize);
    CTagReader(const CTagReader&) = delete;
    CTagReader& operator=(const CTagReader&) = delete;

    // The next field's tag with its text; 0 at the end of the fields and for a damaged field
    // (wrong check word, running past the buffer), the text then empty.
    WORD ReadField(CStr& text);

  private:
    bool Get(WORD& w);

    const BYTE* m_pBuf;
    int m_nCapWords;
    int m_nNext = 0;
    CTagRandom m_random;
};

} // namespace NLib
