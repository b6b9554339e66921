/*
 * Wires the protocol engine to a serial port and a recording frame for the test windows, sends the
 * communication log to a temporary directory, and undoes this in TearDown. Helpers wait for a
 * modal window, format bytes as hex and append a CRC.
 */
#include "tests/link_ui/line_fixture.h"

#include "framework/logfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace NTest
{

void LineWindowTest::SetUp()
{
    ASSERT_TRUE(m_logDir.isValid());
    g_logComm.SetDirectory(m_logDir.path().toStdString().c_str());
    g_logComm.SetName("comm");
    // SetUp stops here if COM1 cannot be opened. Only then does the engine get the port's events,
    // the port, the frame and the PC protocol, and only after that is it published as g_pProt.
    ASSERT_EQ(m_port.Open(1), NPlat::EOpenResult::Ok);
    m_port.SetEventTarget(m_prot.GetSafeHwnd());
    m_prot.SetPort(&m_port);
    m_prot.SetFrame(&m_frame);
    m_prot.SetProtocol(CProt_DP::PROT_PC);
    g_pProt = &m_prot;
    SetLivePropCard(&m_card);
}

void LineWindowTest::TearDown()
{
    // The port (and its lock file) goes before the derived fixture's pseudo-terminal, whose number
    // another test may take at once.
    m_port.Close();
    SetLivePropCard(nullptr);
    g_pProt = nullptr;
    g_logComm.SetDirectory("");
}

std::string LineWindowTest::CommLog() const
{
    std::string all;
    for (const QString& name : QDir(m_logDir.path()).entryList(QDir::Files))
    {
        QFile f(QDir(m_logDir.path()).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll().toStdString();
    }
    return all;
}

void OnNextModal(const QString& title, const std::function<void(QWidget*)>& fn)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    // Polls every 20 ms until the active modal window has this title; modal windows with another
    // title are passed over. The timer stops and is scheduled for deletion before fn runs, so fn
    // runs once.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, title, fn] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->windowTitle() != title)
            return;
        poll->stop();
        poll->deleteLater();
        fn(w);
    });
    poll->start();
}

std::string Hex(const std::string& bytes)
{
    std::string s;
    char buf[4];
    for (unsigned char c : bytes)
    {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        s += buf;
    }
    return s;
}

std::string WithCrc(std::string bytes)
{
    // Reflected CRC-16 with polynomial 0xA001, starting from 0xFFFF; the low byte of the result is
    // appended first, then the high byte.
    unsigned crc = 0xFFFF;
    for (unsigned char x : bytes)
    {
        crc ^= x;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    bytes += static_cast<char>(crc & 0xFF);
    bytes += static_cast<char>(crc >> 8);
    return bytes;
}

} // namespace NTest
