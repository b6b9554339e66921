/*
 * Plays the central unit's side of the line on the master end of a pseudo-terminal. Bytes the
 * program writes arrive through a read notifier, wait in a queue when a baud rate is set, and are
 * then split into command lines or the raw bytes of an announced block. Lines get a scripted or
 * default answer, blocks a CRC verdict, and both pass through the silent, hold and delay switches
 * to Write. Write records the transcript and queues the bytes, paced or flushed, with a write
 * notifier resuming a full line. A 1 ms clock timer, made on first need, sends delayed answers,
 * gives up stalled blocks and reports damper end switches.
 */
#include "tests/support/zntr/sim_zntr.h"

#include "framework/crc16.h"
#include "platform/base/clock.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace NTest
{

namespace
{
// Digits only: a sign, a blank or an empty string makes it false, so "-1" or "+5" as an argument
// is refused as a number.
bool IsNumber(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

// When the pseudo-terminal could not be made, no notifiers exist and IsOk stays false. The write
// notifier starts disabled; Flush enables it only while bytes are left over.
CSimZntr::CSimZntr(int nPort)
{
    if (!m_pty.IsOk())
        return;
    m_pty.BindToPort(nPort);
    m_notifier = std::make_unique<QSocketNotifier>(m_pty.MasterFd(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this]() { ReadPty(); });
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

// The last two bytes are the CRC, low byte first: a 514-byte block is checked with the CRC of its
// first 512 bytes against byte 512 (low) and byte 513 (high).
bool CSimZntr::BlockCrcOk(std::string_view block)
{
    if (block.size() < 2)
        return false;
    const std::uint16_t crc = Crc16(block.substr(0, block.size() - 2));
    return static_cast<unsigned char>(block[block.size() - 2]) == (crc & 0xFF) &&
           static_cast<unsigned char>(block[block.size() - 1]) == (crc >> 8);
}

std::vector<std::string> CSimZntr::Words(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

void CSimZntr::ReadPty()
{
    char buf[512];
    const ssize_t n = ::read(m_pty.MasterFd(), buf, sizeof buf);
    // End of file, EAGAIN and errors are all ignored alike; the notifier calls again on the next
    // data.
    if (n <= 0)
        return;
    m_nFromProgram += n;
    // While the cable is pulled, the bytes never reach the unit: whole lines are kept as lost
    // lines, and a part line waits in m_lostLine across reads. They still count in m_nFromProgram.
    if (m_bPulled)
    {
        for (char ch : std::string_view(buf, static_cast<std::size_t>(n)))
            if (ch == '\n')
                m_lost.push_back(std::exchange(m_lostLine, {}));
            else if (ch != '\r')
                m_lostLine += ch;
        return;
    }
    if (m_nBaud == 0)
    {
        TakeBytes(std::string_view(buf, static_cast<std::size_t>(n)));
        return;
    }
    // The bytes are on their way: they arrive one after another at the line rate.
    if (m_rx.empty())
        m_tRxFree = std::max(m_tRxFree, PaceNow());
    m_rx.append(buf, static_cast<std::size_t>(n));
    m_paceTimer->start();
}

void CSimZntr::SetBaud(int nBaud, bool bProgramClock)
{
    m_nBaud = nBaud;
    m_bPaceProgramClock = bProgramClock;
    // The pace timer and its clock are made once, by the first nonzero rate; later calls only
    // change the rate and which clock counts.
    if (nBaud == 0 || m_paceTimer)
        return;
    m_clock.start();
    m_paceTimer = std::make_unique<QTimer>();
    m_paceTimer->setTimerType(Qt::PreciseTimer);
    m_paceTimer->setInterval(2);
    QObject::connect(m_paceTimer.get(), &QTimer::timeout, [this]() { OnPace(); });
}

double CSimZntr::PaceNow() const
{
    return static_cast<double>(m_bPaceProgramClock ? NPlat::TickMs() : m_clock.elapsed());
}

void CSimZntr::OnPace()
{
    // Ten bits a byte: at 9600 baud one byte takes 10000/9600 ≈ 1.04 ms, so a 2 ms tick carries
    // about two bytes a side.
    const double msPerByte = 10000.0 / m_nBaud;
    const double now = PaceNow();
    // Whole bytes the line has carried by now, in each direction.
    const auto carried = [&](double& tFree, std::string& queue) {
        std::size_t n = 0;
        while (n < queue.size() && tFree + msPerByte <= now)
        {
            tFree += msPerByte;
            ++n;
        }
        std::string out = queue.substr(0, n);
        queue.erase(0, n);
        return out;
    };
    const std::string in = carried(m_tRxFree, m_rx);
    const std::string out = carried(m_tTxFree, m_tx);
    // Answers produced by the bytes taken in this tick go into m_tx after it was read, so they
    // start travelling on the next tick.
    if (!out.empty())
    {
        m_out.append(out);
        Flush();
    }
    if (!in.empty())
        TakeBytes(in);
    // ReadPty and Output start the timer again when new bytes queue.
    if (m_rx.empty() && m_tx.empty())
        m_paceTimer->stop();
}

void CSimZntr::Unplug()
{
    // The timer and notifiers go before the hangup, so nothing is left watching the master
    // descriptor; m_notifier being null also makes IsOk and Answering false from now on.
    m_paceTimer.reset();
    m_writeNotifier.reset();
    m_notifier.reset();
    m_pty.Hangup();
}

void CSimZntr::TakeBytes(std::string_view bytes)
{
    // Counted before the pulled check below, so bytes lost after the hook pulled the cable still
    // count in BytesIn.
    m_nBytesIn += static_cast<std::int64_t>(bytes.size());
    for (char ch : bytes)
    {
        if (m_bPulled)
            return; // the rest is lost on its way
        // While a block is announced every byte, CR and LF included, belongs to it. The hook runs
        // once, at the first byte that reaches its share: 50 % of 602 bytes fires at byte 301
        // (30100 >= 30100). The last byte completes the block first, so a 100 % hook stays set for
        // the next block.
        if (m_nBlockLeft > 0)
        {
            m_block += ch;
            ++m_nBlockBytes;
            m_nBlockByteMs = NPlat::TickMs();
            if (--m_nBlockLeft == 0)
                TakeBlock();
            else if (m_blockHook && m_block.size() * 100 >= static_cast<std::size_t>(m_nHookPercent) * m_nBlockTotal)
                std::exchange(m_blockHook, {})();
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
    m_lastTaken = line;
    const std::vector<std::string> w = Words(line);
    if (w.size() >= 2 && w[0] == "login")
        m_sRole = w[1];
    // "upload iolist1 602" sets the kind "iolist1"; "upblock 2" and the closing "upblock iolist1
    // 1202" both set "upblock".
    if (w.size() >= 2 && (w[0] == "upload" || w[0] == "upblock"))
        m_blockKind = w[0] == "upload" ? w[1] : w[0];
    // Scripts are tried in the order they were added; the first whose prefix begins the line wins.
    // A scripted answer to an upload starts no block, since only DefaultAnswer calls BeginBlock.
    for (auto it = m_scripts.begin(); it != m_scripts.end(); ++it)
    {
        if (line.rfind(it->prefix, 0) != 0)
            continue;
        // Copied before the erase, which destroys the script; the return right after keeps the
        // loop from using the erased iterator.
        const std::vector<std::string> lines = it->lines;
        if (--it->nTimes <= 0)
            m_scripts.erase(it);
        Answer(lines);
        return;
    }
    Answer(DefaultAnswer(line));
}

void CSimZntr::BeginBlock(std::size_t nBytes)
{
    m_nBlockLeft = m_nBlockTotal = nBytes;
    m_block.clear();
    // It waits for the bytes from the time its answer goes.
    m_nBlockByteMs = NPlat::TickMs() + m_nDelayMs;
    EnsureClockTimer();
}

void CSimZntr::TakeBlock()
{
    std::string block;
    block.swap(m_block);
    if (m_bCorruptNext && !block.empty())
    {
        // Flipping bits of the first byte makes the CRC check fail while the length stays the
        // same.
        block[0] = static_cast<char>(block[0] ^ 0x5A);
        m_bCorruptNext = false;
    }
    const bool bOk = BlockCrcOk(block);
    m_blocks.push_back(block);
    m_blockKinds.push_back(m_blockKind);
    m_transcript.push_back({'#', std::to_string(block.size()) + (bOk ? " bytes CRC OK" : " bytes CRC ERR")});
    std::vector<std::string> lines{bOk ? "CRC OK" : "CRC ERR"};
    // A scripted verdict replaces "CRC OK" or "CRC ERR"; scripts are used front first.
    if (!m_blockScripts.empty())
    {
        lines = m_blockScripts.front().lines;
        if (--m_blockScripts.front().nTimes <= 0)
            m_blockScripts.erase(m_blockScripts.begin());
    }
    // The unit keeps what it confirmed.
    if (bOk && std::find(lines.begin(), lines.end(), "CRC OK") != lines.end())
    {
        const std::string data = block.substr(0, block.size() - 2);
        if (m_blockKind == "upblock")
            m_upblocks[m_nUpblock] = data;
        else
            m_tables[m_blockKind] = data;
    }
    // Silent or holding falls through to Answer, which drops or holds the verdict; otherwise the
    // verdict waits for the longer of the verdict delay and the answer delay.
    if (m_nVerdictDelayMs <= 0 || m_bSilent || m_bHold)
    {
        Answer(lines);
        return;
    }
    for (const std::string& l : lines)
        m_delayed.emplace_back(NPlat::TickMs() + std::max(m_nVerdictDelayMs, m_nDelayMs), l);
}

std::string CSimZntr::CloseUpblocks(const std::string& kind, std::size_t nBytes)
{
    // nBytes counts the CRC: "upblock iolist1 1202" needs 1200 bytes. Blocks 1, 2, 3 of 512 give
    // 1536, cut to 1200; a missing block 2 stops at 512 and answers "CRC ERR" with the table left
    // unchanged. The numbered blocks are dropped either way.
    const std::size_t nData = nBytes >= 2 ? nBytes - 2 : 0;
    std::string table;
    for (int n = 1; table.size() < nData; ++n)
    {
        const auto it = m_upblocks.find(n);
        if (it == m_upblocks.end())
            break;
        table += it->second;
    }
    m_upblocks.clear();
    if (table.size() < nData)
        return "CRC ERR";
    m_tables[kind] = table.substr(0, nData);
    return "OK";
}

int CSimZntr::PauseLeft() const
{
    const std::int64_t nLeft = m_nPauseUntilMs - NPlat::TickMs();
    // Rounds up to whole seconds: 1500 ms left gives 2, 1 ms gives 1, none left gives 0.
    return nLeft > 0 ? static_cast<int>((nLeft + 999) / 1000) : 0;
}

void CSimZntr::SendRestart()
{
    m_bLinksOff = false;
    m_bSimulation = false;
    m_nLogLevel = 0;
    m_nPauseUntilMs = 0;
    m_nBlockLeft = 0;
    m_block.clear();
    m_blockHook = {};
    m_upblocks.clear();
    m_line.clear();
    // The banner goes straight to Write, past the silent, hold and delay switches.
    SendLine("QMT/S ZENTRALE VERSION " + m_sVersion);
}

std::vector<std::string> CSimZntr::DefaultAnswer(const std::string& line)
{
    std::vector<std::string> w = Words(line);
    if (w.empty())
        return {};

    // Numbered requests "[n] word ...".
    if (w[0].size() > 2 && w[0].front() == '[' && w[0].back() == ']')
    {
        const std::string num = w[0];
        w.erase(w.begin());
        if (w.empty())
            return {"wrong command"};
        return NumberedAnswer(num, w);
    }

    const std::string& cmd = w[0];
    const std::string sInWords = AnswerInWords(w);
    // Mode changes happen before any answer is chosen, so they take effect even when the answer
    // comes in words or from the OK list.
    if (cmd == "manual" && w.size() == 2 && (w[1] == "0" || w[1] == "1"))
        m_bLinksOff = w[1] == "1";
    if (cmd == "loglevel" && w.size() == 2 && IsNumber(w[1]))
        m_nLogLevel = std::atoi(w[1].c_str());
    if (cmd == "pause" && w.size() == 2 && IsNumber(w[1]))
        m_nPauseUntilMs = std::atoi(w[1].c_str()) > 0 ? NPlat::TickMs() + 1000LL * std::atoi(w[1].c_str()) : 0;
    if (cmd == "simulation" && w.size() == 2 && (w[1] == "0" || w[1] == "1"))
        m_bSimulation = w[1] == "1";
    if (!sInWords.empty())
        return {sInWords};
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
    if (cmd == "scan" && w.size() == 2 && w[1] == "reset")
        return {std::to_string(m_modules.size()) + " Module"};
    if (cmd == "scan" && w.size() >= 2 && w[1] == "a")
        return Scan();
    // "build" with other arguments falls through to the OK list below and is answered "OK" without
    // a bus build.
    if (cmd == "build" && (w.size() == 1 || (w.size() == 2 && w[1] == "B")))
        return BusBuild(w.size() == 2);
    if (cmd == "status" && w.size() == 2 && w[1] == "reg1")
        return {StatusRecord()};
    if (cmd == "download" && w.size() == 3 && w[1] == "iodata" && IsNumber(w[2]))
        return IoDownload(std::atoi(w[2].c_str()));
    if (cmd == "upload" && w.size() == 3 && IsNumber(w[2]))
    {
        // A size of 0 announces no block: m_nBlockLeft stays 0 and the next bytes are taken as
        // lines.
        BeginBlock(static_cast<std::size_t>(std::atol(w[2].c_str())));
        return {m_bBlockPrompt ? "upload " + w[1] + ": waiting for " + w[2] + " bytes" : "OK"};
    }
    if (cmd == "upblock" && w.size() == 2 && IsNumber(w[1]))
    {
        m_nUpblock = std::atoi(w[1].c_str());
        // Block 1 starts a new set, dropping blocks left from an earlier upload; each numbered
        // block is 512 bytes and its 2-byte CRC.
        if (m_nUpblock == 1)
            m_upblocks.clear();
        BeginBlock(514);
        return {m_bBlockPrompt ? "upblock " + w[1] + ": waiting for 514 bytes" : "OK"};
    }
    if (cmd == "upblock" && w.size() == 3 && IsNumber(w[2]))
        return {CloseUpblocks(w[1], static_cast<std::size_t>(std::atol(w[2].c_str())))};
    // Known commands in forms not handled above, such as "scan x" or "upload x y", are answered
    // "OK" here, except upload, which is not in the list.
    static const char* const s_ok[] = {"login",      "logout", "external", "loglevel",  "quit",    "clock",    "bacnet",
                                       "protocol",   "clear",  "build",    "scan",      "upblock", "ipconfig", "update",
                                       "simulation", "flag",   "manual",   "parameter", "pause",   "synch",    "status",
                                       "modbus",     "3964r",  "poll",     "stop"};
    for (const char* ok : s_ok)
        if (cmd == ok)
            return {"OK"};
    return {"wrong command"};
}

std::string CSimZntr::AnswerInWords(const std::vector<std::string>& w) const
{
    if (!m_bInWords)
        return {};
    // The caller returns early on an empty line, so w[0] always exists. "external" in any form
    // gets a words answer.
    const bool bOn = w.size() == 2 && w[1] == "1";
    const bool bOff = w.size() == 2 && w[1] == "0";
    if (w[0] == "external")
        return w.size() == 2 && w[1] == "clear" ? "external flags cleared" : "external access enabled";
    if (w[0] == "simulation" && (bOn || bOff))
        return bOn ? "simulation on" : "simulation off";
    if (w[0] == "manual" && (bOn || bOff))
        return bOn ? "manual mode on" : "manual mode off";
    return {};
}

std::vector<std::string> CSimZntr::NumberedAnswer(const std::string& num, const std::vector<std::string>& w)
{
    // The number after '[': "[12]" gives 12, and the answer echoes it.
    const int nReq = std::atoi(num.c_str() + 1);
    const std::string& cmd = w[0];
    const int nArgs = static_cast<int>(w.size()) - 1;
    // Every argument must be digits, except the first one of maintenance, which may be get, clear,
    // on or off.
    for (int i = 1; i <= nArgs; ++i)
        if (!IsNumber(w[static_cast<std::size_t>(i)]) && !(cmd == "maintenance" && i == 1))
            return {"ERROR"};
    const auto arg = [&](int i) { return std::atoi(w[static_cast<std::size_t>(i)].c_str()); };
    if ((cmd == "io" || cmd == "update") && nArgs == 1)
        return {IoAnswer(Inputs(arg(1)), Outputs(arg(1)), nReq)};
    if (cmd == "maintenance" && nArgs >= 1)
    {
        if (w[1] == "get" && nArgs == 2)
            return {num + " MAINTENANCE " + w[2] + " = " + std::to_string(Maintenance(arg(2)))};
        if (w[1] == "clear" && nArgs == 1)
            m_maint.clear();
        else if (IsNumber(w[1]) && nArgs == 2)
        {
            if (m_refusedMarks.count(arg(1)))
                return {"ERROR"};
            m_maint[arg(1)] = arg(2);
        }
        else if (nArgs != 1 || (w[1] != "on" && w[1] != "off"))
            return {"ERROR"};
        return {"OK"};
    }
    if ((cmd == "output" || cmd == "input") && nArgs == 3)
    {
        const auto it = m_modules.find(arg(1));
        const int nIo = arg(2);
        if (it == m_modules.end() || nIo < 1 || nIo > 32)
            return {"ERROR"};
        std::uint32_t& word = cmd == "input" ? it->second.inputs : it->second.outputs;
        const std::uint32_t before = word;
        // I/O n is bit n-1: "[7] output 3 2 1" sets bit 1 (mask 0x2) of module 3's outputs.
        const std::uint32_t mask = std::uint32_t(1) << (nIo - 1);
        word = arg(3) ? (word | mask) : (word & ~mask);
        // Setting a bit to the value it has gives a plain "OK": no change line, and no damper
        // moves.
        if (word == before)
            return {"OK"};
        // Only a switched output moves a damper; dampers are keyed by (bus, output).
        const auto damper = m_dampers.find({arg(1), nIo});
        if (cmd == "output" && damper != m_dampers.end())
            damper->second.OnOutput(arg(3) != 0, NPlat::TickMs());
        if (!m_bChangeLines)
            return {"OK"};
        return {"OK", ChangeLine(it->second.nSerial, cmd == "input" ? 'E' : 'A', arg(1), nIo, arg(3) ? 1 : 0)};
    }
    return {"OK"};
}

std::vector<std::string> CSimZntr::BusBuild(bool bFromB) const
{
    std::vector<std::string> lines{"BUILDING UP RING BUS"};
    std::vector<const std::pair<const int, CModule>*> order;
    for (const auto& m : m_modules)
        order.push_back(&m);
    if (bFromB)
        std::reverse(order.begin(), order.end());
    for (const auto* m : order)
        lines.push_back(ModuleLine(m->first, m->second.nSerial, m->second.type));
    // The segment count is the highest bus position, not the number of modules: modules at 1, 2
    // and 5 built from A give "SEGMENT A: 005 MODULE" and "SEGMENT B: 000 MODULE".
    const int n = m_modules.empty() ? 0 : m_modules.rbegin()->first;
    lines.push_back("RING BUS SUCCESSFULLY BUILT");
    lines.push_back(SegmentLine('A', bFromB ? 0 : n));
    lines.push_back(SegmentLine('B', bFromB ? n : 0));
    return lines;
}

std::vector<std::string> CSimZntr::Scan() const
{
    std::vector<std::string> lines;
    for (const auto& m : m_modules)
        lines.push_back(ScanLine(m.first, m.second.nSerial, m.second.type));
    // Unlike a bus build, the count here is the number of modules found.
    lines.push_back("Es wurden " + std::to_string(m_modules.size()) + " Module gefunden");
    return lines;
}

std::vector<std::string> CSimZntr::IoDownload(int nPart) const
{
    // 128 modules of 8 bytes (inputs, then outputs, least significant byte first), 16 bytes a line.
    std::string bytes;
    for (int k = 0; k < 128; ++k)
    {
        // Part 1 covers bus positions 1 to 128, part 2 129 to 256; empty positions give zeros. The
        // 1024 bytes make 64 lines, "[0]" to "[63]", of 32 hex digits each.
        const int nBus = (nPart - 1) * 128 + k + 1;
        for (std::uint32_t word : {Inputs(nBus), Outputs(nBus)})
            for (int i = 0; i < 4; ++i)
                bytes += static_cast<char>((word >> (8 * i)) & 0xFF);
    }
    std::vector<std::string> lines;
    char hex[3];
    for (std::size_t row = 0; row * 16 < bytes.size(); ++row)
    {
        std::string line = "[" + std::to_string(row) + "]";
        for (std::size_t i = row * 16; i < row * 16 + 16; ++i)
        {
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[i]));
            line += hex;
        }
        lines.push_back(line);
    }
    char crc[16];
    // The check line is the CRC of all 1024 bytes as four hex digits.
    std::snprintf(crc, sizeof crc, "[ CRC] %04X", static_cast<unsigned>(Crc16(bytes)));
    lines.push_back(crc);
    return lines;
}

std::string CSimZntr::StatusRecord() const
{
    const int n = m_modules.empty() ? 0 : m_modules.rbegin()->first;
    std::array<std::uint8_t, 16> b{};
    // Bytes 0-1 and 2-3 both carry the highest bus position, high byte first (300 gives 01 2C 01
    // 2C); bytes 4 and 5 stay 0.
    b[0] = static_cast<std::uint8_t>(n >> 8);
    b[1] = static_cast<std::uint8_t>(n);
    b[2] = b[0];
    b[3] = b[1];
    std::copy(m_status.begin(), m_status.end(), b.begin() + 6);
    // Bit 0 of status byte 10: its links are switched off.
    if (m_bLinksOff)
        b[10] |= 1;
    return StatusLine(b);
}

std::uint32_t CSimZntr::Inputs(int nBus) const
{
    const auto it = m_modules.find(nBus);
    if (it == m_modules.end())
        return 0;
    std::uint32_t word = it->second.inputs;
    // Each damper of the module, found from (nBus, 0) up while the bus matches, writes its two
    // switch bits as they stand now. An unknown module gives 0 and no damper is applied.
    for (auto d = m_dampers.lower_bound({nBus, 0}); d != m_dampers.end() && d->first.first == nBus; ++d)
        word = d->second.Apply(word, NPlat::TickMs());
    return word;
}

void CSimZntr::SetDamper(int nBus, const CSimDamper::CConfig& cfg)
{
    // The damper starts at the end its output bit stands for now, so the module must be set first,
    // or it starts at home; a damper already on that output is replaced.
    m_dampers[{nBus, cfg.nOutput}] = CSimDamper(cfg, ((Outputs(nBus) >> (cfg.nOutput - 1)) & 1U) != 0);
}

std::uint32_t CSimZntr::Outputs(int nBus) const
{
    const auto it = m_modules.find(nBus);
    return it == m_modules.end() ? 0 : it->second.outputs;
}

int CSimZntr::Maintenance(int nGroup) const
{
    const auto it = m_maint.find(nGroup);
    return it == m_maint.end() ? 0 : it->second;
}

std::string CSimZntr::ModuleLine(int nBus, long nSerial, const std::string& type)
{
    return ScanLine(nBus, nSerial, type);
}

std::string CSimZntr::ScanLine(int nBus, long nSerial, const std::string& type)
{
    char buf[96];
    // The type is right-aligned in eight places but not cut when longer; the serial is zero-padded
    // to seven digits.
    std::snprintf(buf, sizeof buf, "%03d: %07ld.%8s", nBus, nSerial, type.c_str());
    return buf;
}

std::string CSimZntr::ChangeLine(long nSerial, char letter, int nBus, int nIo, int nValue)
{
    char buf[96];
    // ChangeLine(11, 'E', 11, 1, 0) gives "SN 0000011: E011.01=0".
    std::snprintf(buf, sizeof buf, "SN %07ld: %c%03d.%02d=%d", nSerial, letter, nBus, nIo, nValue);
    return buf;
}

std::string CSimZntr::SegmentLine(char end, int nModules)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "SEGMENT %c: %03d MODULE", end, nModules);
    return buf;
}

std::string CSimZntr::IoAnswer(std::uint32_t inputs, std::uint32_t outputs, int nReq)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "I:%08X O:%08X [%d]", static_cast<unsigned>(inputs), static_cast<unsigned>(outputs),
                  nReq);
    return buf;
}

std::string CSimZntr::StatusLine(const std::array<std::uint8_t, 16>& bytes, bool bBadCrc, const char* pszTag)
{
    const std::uint16_t crc = Crc16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::string line = pszTag;
    char pair[3];
    for (std::uint8_t b : bytes)
    {
        std::snprintf(pair, sizeof pair, "%02X", b);
        line += pair;
    }
    const std::uint8_t hi = static_cast<std::uint8_t>(crc >> 8);
    const std::uint8_t lo = static_cast<std::uint8_t>(crc);
    // Written high byte first, unlike a block's CRC; bBadCrc writes the low byte first, so the
    // check fails unless both bytes are equal.
    for (std::uint8_t b : {bBadCrc ? lo : hi, bBadCrc ? hi : lo})
    {
        std::snprintf(pair, sizeof pair, "%02X", b);
        line += pair;
    }
    return line;
}

void CSimZntr::Answer(const std::vector<std::string>& lines)
{
    // Silenced lines are not recorded in the transcript. Holding comes before the delay: held
    // lines are written at release without waiting.
    if (m_bSilent)
        return;
    for (const std::string& l : lines)
    {
        if (m_bHold)
            m_held.push_back(l);
        else if (m_nDelayMs > 0)
            m_delayed.emplace_back(NPlat::TickMs() + m_nDelayMs, l);
        else
            Write(l);
    }
}

void CSimZntr::SetAnswerDelay(int nMs)
{
    m_nDelayMs = nMs;
    EnsureClockTimer();
}

void CSimZntr::SetReportSwitches(bool b)
{
    m_bReportSwitches = b;
    // The current words are the baseline, so only changes after this call are reported.
    m_reported.clear();
    for (const auto& d : m_dampers)
        m_reported[d.first.first] = Inputs(d.first.first);
    EnsureClockTimer();
}

void CSimZntr::EnsureClockTimer()
{
    // One timer, made on first need and never stopped, serves every timed feature.
    if (m_clockTimer)
        return;
    m_clockTimer = std::make_unique<QTimer>();
    m_clockTimer->setInterval(1);
    QObject::connect(m_clockTimer.get(), &QTimer::timeout, [this]() { OnClockTick(); });
    m_clockTimer->start();
}

void CSimZntr::OnClockTick()
{
    const std::int64_t nNow = NPlat::TickMs();
    // A block whose bytes stopped coming is given up.
    if (m_nBlockLeft > 0 && m_nBlockTimeoutMs > 0 && nNow - m_nBlockByteMs > m_nBlockTimeoutMs)
    {
        const std::size_t nGot = m_block.size();
        m_nBlockLeft = 0;
        m_block.clear();
        m_transcript.push_back({'#', std::to_string(nGot) + " bytes, then nothing"});
        // Through Answer, so the timeout line itself may be held, delayed or dropped.
        Answer({"TIMEOUT AFTER " + std::to_string(nGot) + " BYTES"});
    }
    if (m_bReportSwitches)
        for (auto& [nBus, nReported] : m_reported)
        {
            const std::uint32_t nNowWord = Inputs(nBus);
            // Only the damper switch bits are watched: other input bits that change are not
            // reported here.
            std::uint32_t nMask = 0;
            for (auto d = m_dampers.lower_bound({nBus, 0}); d != m_dampers.end() && d->first.first == nBus; ++d)
                nMask |= (std::uint32_t(1) << (d->second.Config().nHomeIn - 1)) |
                         (std::uint32_t(1) << (d->second.Config().nAwayIn - 1));
            const std::uint32_t nChanged = (nNowWord ^ nReported) & nMask;
            for (int i = 0; i < 32; ++i)
                if (nChanged & (std::uint32_t(1) << i))
                    Write(ChangeLine(m_modules[nBus].nSerial, 'E', nBus, i + 1, (nNowWord >> i) & 1U));
            nReported = (nReported & ~nMask) | (nNowWord & nMask);
        }
    // Lines leave in queue order: a line behind one not yet due waits for it.
    while (!m_delayed.empty() && m_delayed.front().first <= nNow)
    {
        const std::string line = m_delayed.front().second;
        m_delayed.pop_front();
        Write(line);
    }
}

void CSimZntr::ReleaseHeld()
{
    while (!m_held.empty())
    {
        // Released lines go straight out, in the order they were held, without the answer delay.
        Write(m_held.front());
        m_held.pop_front();
    }
}

void CSimZntr::ScriptAnswer(const std::string& prefix, std::vector<std::string> lines, int nTimes)
{
    m_scripts.push_back({prefix, std::move(lines), nTimes});
}

void CSimZntr::ScriptBlockAnswer(std::vector<std::string> lines, int nTimes)
{
    m_blockScripts.push_back({{}, std::move(lines), nTimes});
}

void CSimZntr::SendLine(const std::string& line)
{
    Write(line);
}

void CSimZntr::SendRaw(std::string_view bytes)
{
    // Raw bytes do not enter the transcript but count in the byte totals.
    Output(bytes);
}

void CSimZntr::Write(const std::string& line)
{
    // A line written while the cable is pulled is dropped and not recorded.
    if (m_bPulled)
        return;
    m_transcript.push_back({'<', line});
    Output(line + "\r\n");
}

void CSimZntr::Output(std::string_view bytes)
{
    // Counted before pacing, so BytesToProgram includes bytes still in m_tx.
    m_nBytesOut += static_cast<std::int64_t>(bytes.size());
    m_nToProgram += static_cast<std::int64_t>(bytes.size());
    // Pacing applies only once a pace timer was made and the rate is nonzero now; otherwise bytes
    // go out at once.
    if (m_nBaud != 0 && m_paceTimer)
    {
        if (m_tx.empty())
            m_tTxFree = std::max(m_tTxFree, PaceNow());
        m_tx.append(bytes);
        m_paceTimer->start();
        return;
    }
    m_out.append(bytes);
    Flush();
}

void CSimZntr::Flush()
{
    while (!m_out.empty() && m_pty.IsOk())
    {
        const ssize_t n = ::write(m_pty.MasterFd(), m_out.data(), m_out.size());
        // An interrupted write is retried; any other error drops the queued bytes; a full line
        // (EAGAIN or 0) leaves them for the write notifier.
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
    // Enabled exactly while bytes wait, so the notifier does not fire over and over on a writable
    // line with nothing to send.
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
    // Tables, lost lines and the from/to-program totals stay; only the transcript, the blocks and
    // the BytesIn/BytesOut totals start over.
    m_transcript.clear();
    m_blocks.clear();
    m_blockKinds.clear();
    m_nBytesIn = m_nBytesOut = 0;
}

} // namespace NTest
