// The simulated central unit: plays the unit's side of the PC protocol on a pseudo-terminal.
// It answers the command lines it receives, takes announced uploads and checks their CRC-16,
// keeps a transcript, and can be told to stay silent, hold its answers back (to answer late),
// answer wrongly or send lines of its own. It keeps a table of modules on its bus: it reports
// them by a bus build ("build"), a scan ("scan a") and the status record ("status reg1"),
// answers their numbered I/O reads, keeps the maintenance values that it is sent and whether its
// link processing is switched off. Motorised dampers on its modules move when their output is
// switched (sim_damper.h, on the program's clock). A test fixture; driven by the Qt event loop.
#pragma once

#include "tests/support/serial/pty.h"
#include "tests/support/zntr/sim_damper.h"

#include <QElapsedTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace NTest
{

class CSimZntr
{
  public:
    // One transcript entry: '>' a line from the program, '<' a line of the unit,
    // '#' a raw block the unit took (text: "<bytes> bytes CRC OK" or "... CRC ERR").
    struct CEntry
    {
        char dir;
        std::string text;
    };

    // Creates the pseudo-terminal and points TVX_COM<nPort> at it.
    explicit CSimZntr(int nPort = 1);
    ~CSimZntr();
    CSimZntr(const CSimZntr&) = delete;
    CSimZntr& operator=(const CSimZntr&) = delete;

    bool IsOk() const;
    const std::string& Device() const;

    // --- what the unit says about itself ---
    void SetVersion(std::string s)
    {
        m_sVersion = std::move(s);
    }
    void SetWhoami(std::string s)
    {
        m_sWhoami = std::move(s);
    }
    void SetSignature(std::string s)
    {
        m_sSignature = std::move(s);
    }
    void SetProjectName(std::string s)
    {
        m_sProject = std::move(s);
    }
    void SetSerial(std::string s)
    {
        m_sSerial = std::move(s);
    }
    // A module on the bus (bus position 1 to 999).
    void SetModule(int nBus, long nSerial, std::string type, std::uint32_t inputs = 0, std::uint32_t outputs = 0)
    {
        m_modules[nBus] = {nSerial, std::move(type), inputs, outputs};
    }
    // The bus position is empty.
    void RemoveModule(int nBus)
    {
        m_modules.erase(nBus);
    }
    void SetModuleIo(int nBus, std::uint32_t inputs, std::uint32_t outputs)
    {
        m_modules[nBus].inputs = inputs;
        m_modules[nBus].outputs = outputs;
    }
    // The module's inputs as the unit reports them now (its dampers' end switches included).
    std::uint32_t Inputs(int nBus) const;
    std::uint32_t Outputs(int nBus) const;
    // A motorised damper on the module at nBus (set after the module), at rest at the end its
    // output stands for.
    void SetDamper(int nBus, const CSimDamper::CConfig& cfg);
    // An output or input the program switches is reported by a change line after the "OK"
    // (on by default); off, the unit answers "OK" alone and the words come with io or update.
    void SetChangeLines(bool b)
    {
        m_bChangeLines = b;
    }
    // The switching commands are answered in words instead of "OK": "external ..." with the
    // state of the external access ("external access enabled", "external flags cleared"),
    // "simulation v" and "manual v" with the mode ("simulation on", "manual mode off").
    void SetAnswersInWords(bool b)
    {
        m_bInWords = b;
    }
    // The announcement of a block ("upload iolist1 602", "upblock 2") is answered with the unit's
    // prompt ("upload iolist1: waiting for 602 bytes", "upblock 2: waiting for 514 bytes")
    // instead of "OK".
    void SetBlockPrompt(bool b)
    {
        m_bBlockPrompt = b;
    }
    // Maintenance markings of this module ("[n] maintenance bus v") are refused with "ERROR".
    void RefuseMarking(int nBus)
    {
        m_refusedMarks[nBus] = true;
    }
    // ... taken again.
    void AcceptMarking(int nBus)
    {
        m_refusedMarks.erase(nBus);
    }
    // The role of the last "login role protocol" ("maintenance", "supervisor"), empty before.
    const std::string& LoginRole() const
    {
        return m_sRole;
    }
    // The value of a maintenance group as "maintenance g v" set it.
    int Maintenance(int nGroup) const;
    // The unit's link processing is switched off ("manual 1"; "manual 0" switches it on).
    bool LinksOff() const
    {
        return m_bLinksOff;
    }
    // The unit simulates its inputs ("simulation 1"; "simulation 0" ends it).
    bool Simulating() const
    {
        return m_bSimulation;
    }
    // The unit's log level ("loglevel n"; 0 at its start): above 0 it reports no changes.
    int LogLevel() const
    {
        return m_nLogLevel;
    }
    // Seconds the unit's own work stays paused ("pause n" on the program's clock; "pause 0" ends
    // it), 0 when it runs.
    int PauseLeft() const;
    // What the unit holds of an uploaded program or table: its bytes without the CRC, as the unit
    // took them with "CRC OK", by the kind its announcement named ("prg", "iolist1", "dispq",
    // "bacnet", "description", "rn", "vdw", "iodata"; the 512-byte blocks take the kind of their
    // closing line "upblock iolist1 n", answered "OK" when every block came, else "CRC ERR" and
    // the unit keeps what it held). Empty before the first.
    std::string Table(const std::string& kind) const
    {
        const auto it = m_tables.find(kind);
        return it == m_tables.end() ? std::string() : it->second;
    }
    // Bytes the unit has taken into blocks since it was made (a block cut short counted too).
    std::size_t BlockBytes() const
    {
        return m_nBlockBytes;
    }
    // A block whose bytes stop coming for nMs (on the program's clock) is given up with
    // "TIMEOUT AFTER n BYTES", and the unit takes lines again; 0 (at first): it waits for them.
    void SetBlockTimeout(int nMs)
    {
        m_nBlockTimeoutMs = nMs;
        EnsureClockTimer();
    }
    // Once nPercent of the next block's bytes have come, f runs (a line of the unit's own, the
    // cable pulled, a restart); the bytes after it that the same read brought are lost when it
    // pulled the cable.
    void AtBlockPercent(int nPercent, std::function<void()> f)
    {
        m_nHookPercent = nPercent;
        m_blockHook = std::move(f);
    }
    // The unit's verdict on a block leaves it nMs after the block's last byte came (on the
    // program's clock); 0: at once.
    void SetVerdictDelay(int nMs)
    {
        m_nVerdictDelayMs = nMs;
        EnsureClockTimer();
    }
    // The status record's bytes 6 to 13 (status bytes after the three counts), sent with
    // the counts of the bus by "status reg1".
    void SetStatusBytes(const std::array<std::uint8_t, 8>& bytes)
    {
        m_status = bytes;
    }
    const std::string& Signature() const
    {
        return m_sSignature;
    }

    // --- scripted behaviour ---
    // No answers at all (lines and blocks are still taken and recorded).
    void SetSilent(bool b)
    {
        m_bSilent = b;
    }
    // Every answer leaves the unit nMs after it took the line, on the program's millisecond
    // clock (the unit's own reports do not wait); 0: at once.
    void SetAnswerDelay(int nMs);
    // The unit answers late (SetAnswerDelay).
    bool Slow() const
    {
        return m_nDelayMs > 0;
    }
    // The answers on their way that are not due yet: the unit is slow, not silent.
    bool Delaying() const
    {
        return !m_delayed.empty();
    }
    // The program's clock moved: the answers due go out, the end switches that changed are
    // reported, now (a timer does it too, when the event loop runs).
    void ClockMoved()
    {
        OnClockTick();
    }
    // The end switches of its dampers are reported as they change ("SN 0000011: E011.1=0"), on
    // the program's clock, as a unit reports the changes of its inputs.
    void SetReportSwitches(bool b);
    // Answers are kept back until ReleaseHeld (an answer that comes late).
    void HoldAnswers(bool b)
    {
        m_bHold = b;
    }
    void ReleaseHeld();
    int HeldCount() const
    {
        return static_cast<int>(m_held.size());
    }
    // The next nTimes lines that begin with the prefix get these answer lines instead
    // (an empty list: no answer).
    void ScriptAnswer(const std::string& prefix, std::vector<std::string> lines, int nTimes = 1);
    // The next raw block is damaged on its way (one byte changed), so its CRC check fails.
    void CorruptNextBlock()
    {
        m_bCorruptNext = true;
    }
    // The next nTimes raw blocks get these answer lines instead of "CRC OK" or "CRC ERR"
    // (an empty list: no answer).
    void ScriptBlockAnswer(std::vector<std::string> lines, int nTimes = 1);
    // The line runs at this rate (bits per second, 10 bits a byte) in both directions, as a
    // real serial line does; 0: as fast as the pseudo-terminal takes it. The bytes take their
    // time in real time, or with bProgramClock on the program's clock: a test that moves the
    // program's clock sees them take the time its program measures, however fast it runs.
    void SetBaud(int nBaud, bool bProgramClock = false);
    // The adapter is pulled: the pseudo-terminal goes away and the unit is gone for good
    // (a new simulated unit on the same port stands for the adapter plugged in again).
    void Unplug();
    // The cable is pulled (true) or plugged in again (false): while it is pulled, what the
    // program writes is lost on its way and the unit's lines do not reach the program; the
    // unit keeps its state and its dampers go on moving.
    void SetPulled(bool b)
    {
        m_bPulled = b;
    }
    // The program's lines get their answers: the unit is plugged in, its cable too, and it
    // neither stays silent nor holds its answers back.
    bool Answering() const
    {
        return m_notifier && !m_bPulled && !m_bSilent && !m_bHold;
    }
    // The last line the unit took from the program.
    const std::string& LastTaken() const
    {
        return m_lastTaken;
    }
    // Lines the program wrote while the cable was pulled.
    const std::vector<std::string>& LostLines() const
    {
        return m_lost;
    }
    // A line of the unit's own (CR LF appended), or raw bytes.
    void SendLine(const std::string& line);
    void SendRaw(std::string_view bytes);
    // The unit starts again and prints its banner: its links run, it simulates nothing, reports
    // every change (log level 0) and its pause is over; a block it was taking, and the 512-byte
    // blocks it had, are gone. Its modules, their words and its tables stay.
    void SendRestart();

    // --- the unit's lines ---
    // A module found by a scan: the bus position in three places, ": ", the serial in seven, a
    // point and the type right-aligned in eight: "012: 0004711.    KABO".
    static std::string ScanLine(int nBus, long nSerial, const std::string& type);
    // A module found by a bus build, written as a scan writes it.
    static std::string ModuleLine(int nBus, long nSerial, const std::string& type);
    // An input ('E') or output ('A') of a module changed: "SN 0004711: E012.03=1".
    static std::string ChangeLine(long nSerial, char letter, int nBus, int nIo, int nValue);
    // The modules a bus build reached from one end: "SEGMENT A: 012 MODULE".
    static std::string SegmentLine(char end, int nModules);
    // The answer to "[n] io m": "I:0000000F O:00000001 [n]".
    static std::string IoAnswer(std::uint32_t inputs, std::uint32_t outputs, int nReq);
    // The status record: "[STAT1]" and 18 bytes as hexadecimal pairs, the CRC-16 (start 0)
    // of the first 16 bytes high byte first; bBadCrc swaps the two check bytes.
    static std::string StatusLine(const std::array<std::uint8_t, 16>& bytes, bool bBadCrc = false,
                                  const char* pszTag = "[STAT1]");

    // --- what happened ---
    const std::vector<CEntry>& Transcript() const
    {
        return m_transcript;
    }
    // Lines received from the program, in order.
    std::vector<std::string> Received() const
    {
        return Lines('>');
    }
    // Lines the unit sent, in order.
    std::vector<std::string> Sent() const
    {
        return Lines('<');
    }
    // The whole transcript as text (for failure messages).
    std::string TranscriptText() const;
    // The raw blocks taken, with their CRC bytes, and what announced each ("iolist1", "prg",
    // "upblock", ...).
    const std::vector<std::string>& Blocks() const
    {
        return m_blocks;
    }
    const std::vector<std::string>& BlockKinds() const
    {
        return m_blockKinds;
    }
    // Bytes the line has carried in each direction (lines with CR LF, raw blocks).
    std::int64_t BytesIn() const
    {
        return m_nBytesIn;
    }
    std::int64_t BytesOut() const
    {
        return m_nBytesOut;
    }
    void ClearTranscript();
    // Bytes of the program's that have reached the unit since it was made: taken, or lost on
    // the pulled cable (not those still travelling at the line rate).
    std::int64_t BytesFromProgram() const
    {
        return m_nFromProgram - static_cast<std::int64_t>(m_rx.size());
    }
    // Bytes the unit has put on the line to the program since it was made (also those the line
    // has not carried yet).
    std::int64_t BytesToProgram() const
    {
        return m_nToProgram;
    }

    // CRC-16 as the unit checks it (MODBUS polynomial, start value 0).
    static std::uint16_t Crc16(std::string_view bytes);
    // A block with its CRC (low byte first) as the unit takes it.
    static bool BlockCrcOk(std::string_view block);
    // The blank-separated words of a line.
    static std::vector<std::string> Words(const std::string& line);

  private:
    struct CScript
    {
        std::string prefix;
        std::vector<std::string> lines;
        int nTimes;
    };

    std::vector<std::string> Lines(char dir) const;
    void TakeBytes(std::string_view bytes);
    void TakeLine(const std::string& line);
    void TakeBlock();
    // An announced block begins: nBytes are expected.
    void BeginBlock(std::size_t nBytes);
    // The closing line of the 512-byte blocks: the table of nBytes (its CRC counted) whole?
    std::string CloseUpblocks(const std::string& kind, std::size_t nBytes);
    std::vector<std::string> DefaultAnswer(const std::string& line);
    // The answer to a switching command in words, empty for any other line.
    std::string AnswerInWords(const std::vector<std::string>& w) const;
    std::vector<std::string> NumberedAnswer(const std::string& num, const std::vector<std::string>& w);
    std::vector<std::string> BusBuild(bool bFromB) const;
    // The I/O states of part n (128 modules) as read-back lines and their check line.
    std::vector<std::string> IoDownload(int nPart) const;
    void OnPace();
    // The time the line's pace is measured in, ms.
    double PaceNow() const;
    // The program's clock moved: due answers go, end switches that changed are reported.
    void OnClockTick();
    void EnsureClockTimer();
    void ReadPty();
    std::vector<std::string> Scan() const;
    std::string StatusRecord() const;
    void Answer(const std::vector<std::string>& lines);
    void Write(const std::string& line);
    // Writes what the line takes now; the rest goes when the program has read (the program
    // reads on this thread, so waiting here would never end).
    void Output(std::string_view bytes);
    void Flush();

    CPty m_pty;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    std::string m_out; // bytes not yet taken by the line

    std::string m_sVersion = "5.0.27";
    std::string m_sWhoami = "supervisor";
    std::string m_sSignature = "0101241200";
    std::string m_sProject = "UNKNOWN";
    std::string m_sSerial = "4711";
    struct CModule
    {
        long nSerial = 0;
        std::string type;
        std::uint32_t inputs = 0;
        std::uint32_t outputs = 0;
    };
    std::map<int, CModule> m_modules;
    std::map<int, int> m_maint;
    std::map<int, bool> m_refusedMarks;
    std::map<std::pair<int, int>, CSimDamper> m_dampers; // by (bus, output)
    std::string m_sRole;
    bool m_bLinksOff = false;
    bool m_bSimulation = false;
    int m_nLogLevel = 0;
    std::int64_t m_nPauseUntilMs = 0; // program clock
    std::map<std::string, std::string> m_tables;
    std::map<int, std::string> m_upblocks; // the 512-byte blocks taken, by number
    int m_nUpblock = 0;                    // the number of the block announced last
    bool m_bChangeLines = true;
    bool m_bInWords = false;
    bool m_bBlockPrompt = false;
    std::array<std::uint8_t, 8> m_status{};

    bool m_bSilent = false;
    bool m_bPulled = false;
    std::string m_lostLine;
    std::vector<std::string> m_lost;
    bool m_bHold = false;
    bool m_bCorruptNext = false;
    std::deque<std::string> m_held;
    int m_nDelayMs = 0;
    std::deque<std::pair<std::int64_t, std::string>> m_delayed; // (due, line)
    bool m_bReportSwitches = false;
    std::map<int, std::uint32_t> m_reported; // the end switches as last reported, by module
    std::unique_ptr<QTimer> m_clockTimer;
    std::vector<CScript> m_scripts;

    std::string m_line; // line being received
    std::string m_lastTaken;
    std::size_t m_nBlockLeft = 0; // raw bytes still expected for an announced block
    std::size_t m_nBlockTotal = 0;
    std::size_t m_nBlockBytes = 0;
    std::int64_t m_nBlockByteMs = 0; // when its last byte came (program clock)
    std::string m_block;
    std::string m_blockKind;
    int m_nHookPercent = 0;
    std::function<void()> m_blockHook;
    int m_nVerdictDelayMs = 0;
    int m_nBlockTimeoutMs = 0;
    std::vector<CScript> m_blockScripts;

    // Pacing: bytes read from the pseudo-terminal wait in rx until the line has carried them;
    // answers wait in tx. Each side's line is free again at its tFree (ms of PaceNow).
    int m_nBaud = 0;
    bool m_bPaceProgramClock = false;
    std::unique_ptr<QTimer> m_paceTimer;
    QElapsedTimer m_clock;
    std::string m_rx;
    std::string m_tx;
    double m_tRxFree = 0;
    double m_tTxFree = 0;
    std::int64_t m_nBytesIn = 0;
    std::int64_t m_nBytesOut = 0;
    std::int64_t m_nFromProgram = 0;
    std::int64_t m_nToProgram = 0;

    std::vector<CEntry> m_transcript;
    std::vector<std::string> m_blocks;
    std::vector<std::string> m_blockKinds;
};

} // namespace NTest
