#include "tests/support/zntr/sim_zntr.h"

#include "framework/crc16.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace NTest
{

namespace
{
std::vector<std::string> Words(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool IsNumber(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The unit's answer to "[n] io m": input and output word, then the request number.
std::string IoAnswer(std::uint32_t in, std::uint32_t out, const std::string& num)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "I:%08X O:%08X %s", static_cast<unsigned>(in), static_cast<unsigned>(out),
                  num.c_str());
    return buf;
}
} // namespace

CSimZntr::CSimZntr(int nPort)
{
    if (!m_pty.IsOk())
        return;
    m_pty.BindToPort(nPort);
    m_notifier = std::make_unique<QSocketNotifier>(m_pty.MasterFd(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this]() { OnReadable(); });
    m_writeNotifier = std::make_unique<QSocketNotifier>(m_pty.MasterFd(), QSocketNotifier::Write);
    m_writeNotifier->setEnabled(false);
    QObject::connect(m_writeNotifier.get(), &QSocketNotifier::activated, [this]() { Flush(); });
}

CSimZntr::~CSimZntr() = default;

bool CSimZntr::IsOk() const
{
    return m_pty.IsOk() && m_notifier;
}

const std::string& CSimZntr::Device() const
{
    return m_pty.SlavePath();
}

std::uint16_t CSimZntr::Crc16(std::string_view bytes)
{
    NLib::CCrc16 crc(0);
    for (unsigned char b : bytes)
        crc.AddByte(b);
    return crc.Get();
}

void CSimZntr::OnReadable()
{
    char buf[512];
    const ssize_t n = ::read(m_pty.MasterFd(), buf, sizeof buf);
    if (n > 0)
        TakeBytes(std::string_view(buf, static_cast<std::size_t>(n)));
}

void CSimZntr::TakeBytes(std::string_view bytes)
{
    for (char ch : bytes)
    {
        if (m_nBlockLeft > 0)
        {
            m_block += ch;
            if (--m_nBlockLeft == 0)
                TakeBlock();
            continue;
        }
        if (ch == '\n')
        {
            std::string line;
            line.swap(m_line);
            TakeLine(line);
        }
        else if (ch != '\r')
            m_line += ch;
    }
}

void CSimZntr::TakeLine(const std::string& line)
{
    m_transcript.push_back({'>', line});
    for (auto it = m_scripts.begin(); it != m_scripts.end(); ++it)
    {
        if (line.rfind(it->prefix, 0) != 0)
            continue;
        const std::vector<std::string> lines = it->lines;
        if (--it->nTimes <= 0)
            m_scripts.erase(it);
        Answer(lines);
        return;
    }
    Answer(DefaultAnswer(line));
}

void CSimZntr::TakeBlock()
{
    std::string block;
    block.swap(m_block);
    if (m_bCorruptNext && !block.empty())
    {
        block[0] = static_cast<char>(block[0] ^ 0x5A);
        m_bCorruptNext = false;
    }
    bool bOk = false;
    if (block.size() >= 2)
    {
        const std::uint16_t crc = Crc16(std::string_view(block).substr(0, block.size() - 2));
        const auto lo = static_cast<unsigned char>(block[block.size() - 2]);
        const auto hi = static_cast<unsigned char>(block[block.size() - 1]);
        bOk = lo == (crc & 0xFF) && hi == (crc >> 8);
    }
    m_blocks.push_back(block);
    m_transcript.push_back({'#', std::to_string(block.size()) + (bOk ? " bytes CRC OK" : " bytes CRC ERR")});
    Answer({bOk ? "CRC OK" : "CRC ERR"});
}

std::vector<std::string> CSimZntr::DefaultAnswer(const std::string& line)
{
    std::vector<std::string> w = Words(line);
    if (w.empty())
        return {};

    // Numbered requests "[n] word ...": I/O reads are answered with their number.
    std::string num;
    if (w[0].size() > 2 && w[0].front() == '[' && w[0].back() == ']')
    {
        num = w[0];
        w.erase(w.begin());
        if (w.empty())
            return {"wrong command"};
        if (w[0] == "io" && w.size() > 1 && IsNumber(w[1]))
        {
            const auto it = m_io.find(std::atoi(w[1].c_str()));
            return {it == m_io.end() ? IoAnswer(0, 0, num) : IoAnswer(it->second.first, it->second.second, num)};
        }
        if (w[0] == "maintenance" && w.size() > 2 && w[1] == "get")
            return {num + " MAINTENANCE " + w[2] + "=0"};
        // Other numbered commands are acknowledged like plain ones; the manager takes a bare
        // "OK" or "ERROR" for the request slot taken last.
        return {"OK"};
    }

    const std::string& cmd = w[0];
    if (cmd == "ping")
        return {"PONG"};
    if (cmd == "version")
        return {m_sVersion};
    if (cmd == "whoami")
        return {m_sWhoami};
    if (cmd == "signature")
    {
        if (w.size() > 1)
        {
            m_sSignature = w[1];
            return {"OK"};
        }
        return {m_sSignature};
    }
    if (cmd == "parameter" && w.size() == 2 && w[1] == "project")
        return {m_sProject};
    if (cmd == "parameter" && w.size() == 2 && w[1] == "serial")
        return {m_sSerial};
    if (cmd == "upload" && w.size() == 3 && IsNumber(w[2]))
    {
        m_nBlockLeft = static_cast<std::size_t>(std::atol(w[2].c_str()));
        return {"OK"};
    }
    if (cmd == "upblock" && w.size() == 2 && IsNumber(w[1]))
    {
        m_nBlockLeft = 514;
        return {"OK"};
    }
    static const char* const s_ok[] = {"login",    "logout",   "external",   "loglevel", "quit",   "clock",
                                       "bacnet",   "protocol", "clear",      "build",    "scan",   "upblock",
                                       "ipconfig", "update",   "simulation", "flag",     "manual", "parameter",
                                       "pause",    "synch",    "status",     "modbus",   "3964r",  "poll"};
    for (const char* ok : s_ok)
        if (cmd == ok)
            return {"OK"};
    return {"wrong command"};
}

void CSimZntr::Answer(const std::vector<std::string>& lines)
{
    if (m_bSilent)
        return;
    for (const std::string& l : lines)
    {
        if (m_bHold)
            m_held.push_back(l);
        else
            Write(l);
    }
}

void CSimZntr::ReleaseHeld()
{
    while (!m_held.empty())
    {
        Write(m_held.front());
        m_held.pop_front();
    }
}

void CSimZntr::ScriptAnswer(const std::string& prefix, std::vector<std::string> lines, int nTimes)
{
    m_scripts.push_back({prefix, std::move(lines), nTimes});
}

void CSimZntr::SendLine(const std::string& line)
{
    Write(line);
}

void CSimZntr::SendRaw(std::string_view bytes)
{
    Output(bytes);
}

void CSimZntr::Write(const std::string& line)
{
    m_transcript.push_back({'<', line});
    Output(line + "\r\n");
}

void CSimZntr::Output(std::string_view bytes)
{
    m_out.append(bytes);
    Flush();
}

void CSimZntr::Flush()
{
    while (!m_out.empty())
    {
        const ssize_t n = ::write(m_pty.MasterFd(), m_out.data(), m_out.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
        {
            m_out.clear(); // the line is gone
            break;
        }
        if (n <= 0)
            break; // full: the write notifier calls again
        m_out.erase(0, static_cast<std::size_t>(n));
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_out.empty());
}

std::vector<std::string> CSimZntr::Lines(char dir) const
{
    std::vector<std::string> out;
    for (const CEntry& e : m_transcript)
        if (e.dir == dir)
            out.push_back(e.text);
    return out;
}

std::string CSimZntr::TranscriptText() const
{
    std::string out;
    for (const CEntry& e : m_transcript)
        out += std::string(1, e.dir) + " " + e.text + "\n";
    return out;
}

void CSimZntr::ClearTranscript()
{
    m_transcript.clear();
    m_blocks.clear();
}

} // namespace NTest
