/*
 * Carries bytes between the window's descriptor and the slave's pseudo-terminal in one polling
 * thread. Requests are gathered into 8-byte groups and written to the slave, rewritten if a
 * rewrite is given. The slave's replies are buffered and written back no faster than the baud rate
 * allows, using a byte credit that grows with the elapsed time.
 */
#include "tests/link/ui/paced_line.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace NTest
{

CPacedLine::CPacedLine(int nWindowFd, int nBaud, CRewrite rewrite)
    : m_nWindowFd(nWindowFd), m_nBaud(nBaud), m_rewrite(std::move(rewrite))
{
    m_nLineFd = ::open(m_slaveSide.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    m_thread = std::thread([this] { Loop(); });
}

CPacedLine::~CPacedLine()
{
    m_bStop = true;
    m_thread.join();
    if (m_nLineFd >= 0)
        ::close(m_nLineFd);
}

void CPacedLine::Loop()
{
    using Clock = std::chrono::steady_clock;
    std::string request;
    std::string reply; // bytes of the slave not yet carried
    Clock::time_point tSent = Clock::now();
    double dCredit = 0; // bytes the line may carry now
    char buf[512];
    while (!m_bStop)
    {
        pollfd fds[2] = {{m_nWindowFd, POLLIN, 0}, {m_nLineFd, POLLIN, 0}};
        ::poll(fds, 2, 1);
        const ssize_t nReq = ::read(m_nWindowFd, buf, sizeof buf);
        for (ssize_t i = 0; i < nReq; ++i)
        {
            request += buf[i];
            // Every 8 bytes count as one request; a shorter tail waits in request for the next
            // read.
            if (request.size() < 8)
                continue;
            const std::string out = m_rewrite ? m_rewrite(request) : request;
            (void)!::write(m_nLineFd, out.data(), out.size());
            request.clear();
        }
        const ssize_t nRep = ::read(m_nLineFd, buf, sizeof buf);
        if (nRep > 0)
            reply.append(buf, static_cast<std::size_t>(nRep));
        // 10 bits a byte.
        const Clock::time_point now = Clock::now();
        // At 9600 baud, 10 ms adds 0.01 * 9600 / 10 = 9.6 bytes of credit.
        dCredit += std::chrono::duration<double>(now - tSent).count() * m_nBaud / 10.0;
        tSent = now;
        if (reply.empty())
        {
            // Credit is dropped while nothing waits, so an idle spell cannot let a later reply out
            // in one burst.
            dCredit = 0;
            continue;
        }
        const std::size_t n = std::min(reply.size(), static_cast<std::size_t>(dCredit));
        if (n == 0)
            continue;
        const ssize_t nWritten = ::write(m_nWindowFd, reply.data(), n);
        if (nWritten > 0)
        {
            reply.erase(0, static_cast<std::size_t>(nWritten));
            dCredit -= static_cast<double>(nWritten);
        }
    }
}

} // namespace NTest
