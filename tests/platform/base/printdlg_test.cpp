#include "platform/base/printdlg.h"

#include <gtest/gtest.h>

namespace
{
// The application's printer as it is when the default-printer source is installed, then read.
class CDefaultPrinterTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        NPlat::SetPrinterChoice(m_saved);
    }
    // Installs a source that answers name and counts how often it is asked.
    void InstallSource(const char* name)
    {
        NPlat::SetDefaultPrinterSource([this, name] {
            ++m_nAsked;
            return CString(name);
        });
    }

    NPlat::PrinterChoice m_saved = NPlat::GetPrinterChoice();
    int m_nAsked = 0;
};

TEST_F(CDefaultPrinterTest, AskedOnceWhenFirstNeededAndReplacesAPdfWithoutFile)
{
    NPlat::SetPrinterChoice({});
    InstallSource("Laser");
    EXPECT_EQ(m_nAsked, 0);
    EXPECT_EQ(NPlat::GetPrinterChoice().printer, "Laser");
    EXPECT_EQ(NPlat::GetPrinterChoice().printer, "Laser");
    EXPECT_EQ(m_nAsked, 1);
}

TEST_F(CDefaultPrinterTest, KeepsWhatWasChosen)
{
    NPlat::PrinterChoice pdf;
    pdf.pdfFile = "/tmp/Liste.pdf";
    NPlat::PrinterChoice other;
    other.printer = "Tinte";
    NPlat::PrinterChoice chosenLater;
    chosenLater.printer = "Matrix";
    struct Case
    {
        NPlat::PrinterChoice before;
        const char* source;
        const NPlat::PrinterChoice* after; // set after the source was installed
        CString printer;
        CString pdfFile;
    };
    const Case cases[] = {
        {pdf, "Laser", nullptr, "", "/tmp/Liste.pdf"},
        {other, "Laser", nullptr, "Tinte", ""},
        {{}, "", nullptr, "", ""},
        {{}, "Laser", &chosenLater, "Matrix", ""},
    };
    for (const Case& c : cases)
    {
        NPlat::SetPrinterChoice(c.before);
        InstallSource(c.source);
        if (c.after)
            NPlat::SetPrinterChoice(*c.after);
        const NPlat::PrinterChoice got = NPlat::GetPrinterChoice();
        EXPECT_EQ(got.printer, c.printer) << c.source;
        EXPECT_EQ(got.pdfFile, c.pdfFile) << c.source;
    }
    // A choice set after the source replaces it unasked.
    EXPECT_EQ(m_nAsked, 3);
}
} // namespace
