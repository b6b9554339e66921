/*
 * Writes and reads records of scrambled tagged fields. Writer and reader each own one
 * pseudo-random stream and use one value of it per data word, so fields must be read in the order
 * they were written. Both scramble the start-value field from a fixed seed and then reseed with
 * that start value. A check word over each field's length and unscrambled data words detects
 * damage.
 */
#include "framework/tagcodec.h"

#include "framework/crc16.h"
#include "framework/excp.h"
#include "platform/base/clock.h"
#include "platform/base/codec.h"

#include <cstdio>
#include <cstring>

namespace NLib
{
namespace
{
// Scrambles the start-value field of every record.
constexpr unsigned kFixedSeed = 4800;
constexpr WORD kStartTag = 0xFFFF;
constexpr char kFiller = '*';

// "%d" of 0..65535 as the writer makes it: digits only, no leading zero.
bool ParseStartValue(const char* text, WORD& value)
{
    const std::size_t len = std::strlen(text);
    // Rejecting a leading zero and more than five digits accepts only the exact text AddWord
    // writes: "0" passes and "07" does not, and 99999 still fits in unsigned before the range
    // check.
    if (len == 0 || len > 5 || (len > 1 && text[0] == '0'))
        return false;
    unsigned v = 0;
    for (std::size_t i = 0; i < len; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (v > 0xFFFF)
        return false;
    value = static_cast<WORD>(v);
    return true;
}
} // namespace

// --- writer ---

CTagWriter::CTagWriter(WORD* pBuf, WORD nSize)
    : m_pBuf(reinterpret_cast<BYTE*>(pBuf)), m_nCapWords(pBuf ? nSize / 2 : 0),
      m_wStart(static_cast<WORD>(NPlat::Now() & 0xFFFF))
{
    m_random.Seed(kFixedSeed);
    m_bBroken = AddWord(m_wStart, kStartTag) ? FALSE : TRUE;
    m_random.Seed(m_wStart);
}

void CTagWriter::Put(WORD w)
{
    m_pBuf[2 * m_nWords] = static_cast<BYTE>(w & 0xFF);
    m_pBuf[2 * m_nWords + 1] = static_cast<BYTE>(w >> 8);
    ++m_nWords;
}

BOOL CTagWriter::AddBytes(const std::string& bytes, WORD wTag)
{
    const std::size_t len = bytes.size();
    if (m_bBroken || len > 0xFFFF)
        return FALSE;
    // Tag, length and check word take 3 words, and the data takes ceil(len/2): 5 bytes need 3 + 3
    // = 6 words.
    const std::size_t words = 3 + (len + 1) / 2;
    if (static_cast<std::size_t>(m_nWords) + words > static_cast<std::size_t>(m_nCapWords))
        return FALSE;

    Put(wTag);
    Put(static_cast<WORD>(len));
    CCrc16 crc(0);
    crc.AddWord(static_cast<WORD>(len));
    for (std::size_t i = 0; i < len; i += 2)
    {
        const BYTE hi = static_cast<BYTE>(bytes[i]);
        // Byte i goes to the high half and byte i+1 to the low half; an odd last byte gets a zero
        // low half.
        const BYTE lo = i + 1 < len ? static_cast<BYTE>(bytes[i + 1]) : 0;
        const WORD plain = static_cast<WORD>(hi << 8 | lo);
        Put(plain ^ m_random.Next());
        crc.AddWord(plain);
    }
    Put(crc.Get());
    return TRUE;
}

BOOL CTagWriter::AddText(const CStr& text, WORD wTag)
{
    return AddBytes(NPlat::Utf8ToCp1252(static_cast<const char*>(text)), wTag);
}

BOOL CTagWriter::AddLong(LONG nValue, WORD wTag)
{
    return AddInt(static_cast<int>(nValue), wTag);
}

BOOL CTagWriter::AddInt(int nValue, WORD wTag)
{
    return AddBytes(std::to_string(nValue), wTag);
}

BOOL CTagWriter::AddWord(WORD nValue, WORD wTag)
{
    return AddBytes(std::to_string(static_cast<unsigned>(nValue)), wTag);
}

BOOL CTagWriter::AddFill(WORD wTag)
{
    // Room is counted in bytes, less 6 for tag, length and check word: 8 free words give 10 filler
    // bytes, which fill those words exactly.
    const int room = 2 * (m_nCapWords - m_nWords) - 6;
    if (room < 0)
        return FALSE;
    return AddBytes(std::string(static_cast<std::size_t>(room), kFiller), wTag);
}

// --- reader ---

CTagReader::CTagReader(const WORD* pBuf, WORD nSize)
    : m_pBuf(reinterpret_cast<const BYTE*>(pBuf)), m_nCapWords(pBuf ? nSize / 2 : 0)
{
    m_random.Seed(kFixedSeed);
    CStr text;
    WORD start = 0;
    if (ReadField(text) != kStartTag || !ParseStartValue(text, start))
        throw CExcp("Decoding error.");
    m_random.Seed(start);
}

bool CTagReader::Get(WORD& w)
{
    if (m_nNext >= m_nCapWords)
        return false;
    w = static_cast<WORD>(m_pBuf[2 * m_nNext] | m_pBuf[2 * m_nNext + 1] << 8);
    ++m_nNext;
    return true;
}

WORD CTagReader::ReadField(CStr& text)
{
    text.Empty();
    WORD tag = 0, len = 0;
    if (!Get(tag) || tag == 0)
        return 0;
    // Checking that the data and check words fit keeps every Get below inside the buffer: at word
    // 2, length 5 needs 2 + 3 + 1 = 6 words.
    if (!Get(len) || m_nNext + (len + 1) / 2 + 1 > m_nCapWords)
    {
        m_nNext = m_nCapWords; // nothing after a field that runs past the end can be trusted
        return 0;
    }

    std::string bytes;
    bytes.reserve(len);
    CCrc16 crc(0);
    crc.AddWord(len);
    for (int i = 0; i < len; i += 2)
    {
        WORD stored = 0;
        Get(stored);
        const WORD plain = stored ^ m_random.Next();
        // High byte first, as the writer packs it; the zero pad of an odd length is dropped.
        bytes += static_cast<char>(plain >> 8);
        if (i + 1 < len)
            bytes += static_cast<char>(plain & 0xFF);
        crc.AddWord(plain);
    }
    WORD check = 0;
    // Even when the check fails, the cursor and the stream have moved past this field, so the next
    // field still decodes in step.
    Get(check);
    // The writer never stores a zero byte inside a text.
    if (check != crc.Get() || bytes.find('\0') != std::string::npos)
        return 0;
    text = NPlat::Cp1252ToUtf8(bytes).c_str();
    return tag;
}

} // namespace NLib
