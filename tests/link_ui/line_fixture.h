// The protocol engine on the real serial port over a pseudo-terminal, as the program's one
// engine (g_pProt), with a main frame that records its status texts; for the test windows.
#pragma once

#include "link/prot_dp.h"
#include "platform/serial/serialport.h"
#include "project/prop_card.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class QWidget;

namespace NTest
{

class CRecordingFrame : public IProtFrame
{
  public:
    void SetStatusText(const CString& sText) override
    {
        m_texts.push_back(sText.Str());
    }
    void PushStateIcon(int nIconId) override
    {
        m_icons.push_back(nIconId);
    }
    std::vector<std::string> m_texts;
    std::vector<int> m_icons;
};

class LineWindowTest : public ::testing::Test
{
  protected:
    // Opens COM1 (pointed at a pseudo-terminal by the derived fixture) for the engine.
    void SetUp() override;
    void TearDown() override;

    // The communication log written so far.
    std::string CommLog() const;

    NPlat::CSerialPort m_port;
    CProt_DP m_prot;
    CPropCard m_card;
    CRecordingFrame m_frame;
    QTemporaryDir m_logDir;
};

// Runs fn on the next modal window with this title once it shows (a window opened by a click).
void OnNextModal(const QString& title, const std::function<void(QWidget*)>& fn);
// The line as "%02X " per byte.
std::string Hex(const std::string& bytes);
// Appends the MODBUS CRC-16 (computed bit by bit).
std::string WithCrc(std::string bytes);

} // namespace NTest
