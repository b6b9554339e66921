/*
 * Plays the partner side of a 3964R link over a pseudo-terminal. Step reads whatever is available
 * and drives a state machine through the DLE handshake: it receives a telegram up to DLE ETX and
 * its check byte, then checks it and acknowledges with DLE STX. After the program's DLE it sends
 * an answer built from a word table. Telegrams are kept both raw and unstuffed, and counters
 * record refused STX and bad check bytes.
 */
#include "tests/link/ui/partner_3964r.h"

#include <algorithm>

namespace NTest
{

namespace
{
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char DLE = 0x10;
constexpr char NAK = 0x15;

// Doubles each DLE in the data and appends DLE ETX and an XOR of all those bytes; bBadBcc flips
// bits of that check byte so the receiver sees it wrong.
std::string Framed(const std::string& data, bool bBadBcc)
{
    std::string t;
    for (char c : data)
    {
        t += c;
        if (c == DLE)
            t += DLE;
    }
    t += DLE;
    t += ETX;
    char bcc = 0;
    for (char c : t)
        bcc = static_cast<char>(bcc ^ c);
    t += static_cast<char>(bBadBcc ? bcc ^ 0x5A : bcc);
    return t;
}
} // namespace

bool C3964Partner::Step()
{
    bool bEnded = false;
    const std::string in = m_pty.ReadAvailable();
    if (m_bGone)
        return false;
    for (char c : in)
    {
        switch (m_state)
        {
        case IDLE:
            if (c == STX && m_nNakStx > 0)
            {
                ++m_nStx;
                --m_nNakStx;
                m_pty.Send(std::string(1, NAK));
                bEnded = true;
            }
            else if (c == STX)
            {
                ++m_nStx;
                m_pty.Send(std::string(1, DLE));
                m_cur.clear();
                m_bDle = false;
                m_state = RECEIVING;
            }
            break;
        case RECEIVING:
            m_cur += c;
            if (m_bDle && c == ETX)
                m_state = BCC;
            // A DLE after a DLE is a doubled data byte, so the flag clears; only an unpaired DLE
            // followed by ETX ends the telegram.
            m_bDle = c == DLE && !m_bDle;
            break;
        case BCC:
            m_cur += c;
            TakeTelegram();
            break;
        case WAIT_DLE:
            if (c == DLE)
            {
                SendAnswer();
                m_state = WAIT_END;
            }
            break;
        case WAIT_END:
            if (c == DLE)
            {
                m_state = IDLE;
                bEnded = true;
            }
            else if (c == STX) // the answer was refused: the program starts anew
            {
                m_pty.Send(std::string(1, DLE));
                m_cur.clear();
                m_bDle = false;
                m_state = RECEIVING;
            }
            break;
        }
    }
    return bEnded;
}

void C3964Partner::TakeTelegram()
{
    char bcc = 0;
    for (std::size_t i = 0; i + 1 < m_cur.size(); ++i)
        bcc = static_cast<char>(bcc ^ m_cur[i]);
    m_raw.push_back(m_cur);
    std::string data;
    // Stops before the last three bytes (DLE, ETX and the check byte) and skips the second of each
    // doubled DLE.
    for (std::size_t i = 0; i + 3 < m_cur.size(); ++i)
    {
        data += m_cur[i];
        if (m_cur[i] == DLE)
            ++i;
    }
    m_data.push_back(data);
    if (bcc != m_cur.back())
    {
        ++m_nBadBcc;
        m_state = IDLE;
        return;
    }
    // Acknowledged, and the answer announced in one write.
    m_pty.Send(std::string{DLE, STX});
    m_state = WAIT_DLE;
}

void C3964Partner::SendAnswer()
{
    const std::string& t = m_data.back();
    const auto b = [&](std::size_t i) { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0u; };
    std::string answer{0, 0, 0, static_cast<char>(m_byError)};
    int nWords = 0;
    // A telegram starting with 0 and 'E' opens a fetch: byte 5 is the first word and bytes 6 and 7
    // the count, with at most 64 words per answer. A telegram starting with 0xFF and 'E' continues
    // that fetch.
    if (b(0) == 0 && b(2) == 'E' && t.size() >= 10)
    {
        const int nCount = static_cast<int>((b(6) << 8) | b(7));
        m_nFetchAt = static_cast<int>(b(5));
        nWords = std::min(nCount, 64);
        m_nFetchLeft = nCount - nWords;
    }
    else if (b(0) == 0xFF && b(2) == 'E')
    {
        nWords = std::min(m_nFetchLeft, 64);
        m_nFetchLeft -= nWords;
    }
    if (m_byError == 0)
        for (int i = 0; i < nWords; ++i, ++m_nFetchAt)
        {
            const std::uint16_t w = m_words[static_cast<std::size_t>(m_nFetchAt) % m_words.size()];
            answer += static_cast<char>(w >> 8);
            answer += static_cast<char>(w & 0xFF);
        }
    m_pty.Send(Framed(answer, m_bBadBccNext));
    m_bBadBccNext = false;
}

} // namespace NTest
