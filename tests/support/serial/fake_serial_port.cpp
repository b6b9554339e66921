/*
 * Keeps the port's whole state in plain members. The result set for Open decides the open flag,
 * which Setup returns and Write needs. Writes are stored whole and in order. Bytes the test feeds
 * wait in a string that Read consumes from the front.
 */
#include "tests/support/serial/fake_serial_port.h"

#include "platform/base/msgtarget.h"

#include <algorithm>
#include <cstring>

namespace NTest
{

NPlat::EOpenResult CFakeSerialPort::Open(int nPort)
{
    m_nPort = nPort;
    m_bOpen = m_openResult == NPlat::EOpenResult::Ok;
    return m_openResult;
}

void CFakeSerialPort::Close()
{
    m_bOpen = false;
}

bool CFakeSerialPort::Setup(int nBaud, int nDataBits, NPlat::EParity parity, int)
{
    ++m_nSetups;
    m_nBaud = nBaud;
    m_nDataBits = nDataBits;
    m_parity = parity;
    // The refusal is only reported, and only for a parity other than None; the settings are stored
    // either way.
    m_bParityRefused = m_bRefuseParity && parity != NPlat::EParity::None;
    return m_bOpen;
}

bool CFakeSerialPort::Write(const void* pData, int nLen, int)
{
    if (!m_bOpen)
        return false;
    if (m_nFailWrites > 0)
    {
        --m_nFailWrites;
        return false;
    }
    m_writes.emplace_back(static_cast<const char*>(pData), static_cast<std::size_t>(nLen));
    return true;
}

int CFakeSerialPort::Read(void* pBuf, int nMax)
{
    // For example, with 10 bytes waiting and nMax 4, it returns 4 and leaves 6.
    const int n = std::min(nMax, static_cast<int>(m_input.size()));
    if (n <= 0)
        return 0;
    std::memcpy(pBuf, m_input.data(), static_cast<std::size_t>(n));
    m_input.erase(0, static_cast<std::size_t>(n));
    return n;
}

void CFakeSerialPort::Deliver(std::string_view bytes)
{
    Feed(bytes);
    // As the real port: one more event while unread bytes wait.
    for (std::size_t nLeft = m_input.size() + 1; !m_input.empty() && m_input.size() < nLeft;)
    {
        // nLeft starts one above the size, so the first event always goes out. Another follows
        // only while bytes wait and the last event made the target read some, so a target that
        // stops reading ends the loop.
        nLeft = m_input.size();
        ::SendMessage(m_hTarget, NPlat::WM_SERIAL_EVENT, MAKEWPARAM(NPlat::SERIAL_EV_RECV, 0), 0);
    }
}

std::string CFakeSerialPort::Written() const
{
    std::string all;
    for (const auto& w : m_writes)
        all += w;
    return all;
}

} // namespace NTest
