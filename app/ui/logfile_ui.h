// The log viewer: a window of its own that shows one log file as lines of text with scroll bars
// and prints it. It asks for the file (starting in the project's daily log folder), shows it,
// and lives until the user closes it; closing deletes the window object.
#pragma once

#include "framework/dailylog.h"
#include "platform/gdi/font.h"
#include "platform/print/printjob.h"
#include "platform/ui/wnd.h"

#include <QPointer>

#include <vector>

class CLogFileUI : public CWnd, private IPrintClient
{
  public:
    enum
    {
        ID_LOG_EXIT = 1,
        ID_LOG_PRINT = 2,
    };

    // Makes and shows the window "<name>-Logdatei"; throws NLib::CExcp when it cannot be made.
    // The window deletes itself when it is closed; pOwner (the main window) may be null.
    CLogFileUI(const char* pszName, CWnd* pOwner);
    ~CLogFileUI() override;

    // Asks for a file and shows it; false when none was chosen or it could not be read.
    bool OpenFile();
    // The print dialog, then the printout of the whole file.
    void Print();

    // The frame's title and the file shown.
    CString GetTitle() const;
    int GetLineCount() const
    {
        return m_file.GetLineCount();
    }

  protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    QWidget* CreateWidget(QWidget* parent) override;
    int OnCreate() override;
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnDestroy() override;
    void PostNcDestroy() override;

  private:
    // Printing: the printer font and the page layout, the pages and one page.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void PreparePrint(CDC* pDC, CPrintInfo* pInfo);
    void PrintPage(CDC* pDC, int nPage);

    void SetTitle(const CString& title);
    void MeasureScreenFont();
    // Ranges and pages of both bars for the client size; bResetPos puts both at 0.
    void UpdateScrollBars(int cx, int cy, bool bResetPos);
    void Scroll(int nBar, UINT nSBCode);

    CString m_strName;
    CWnd* m_pOwner;
    QPointer<QWidget> m_pFrame; // the top-level window around the text and its menu
    bool m_bDestroying = false;

    CFont m_screenFont;
    int m_nLineHeight = 0; // screen
    int m_nCharWidth = 0;

    CFont m_printFont;
    CFont m_printBold;
    int m_nPrnCharWidth = 0;
    int m_nPrnLineHeight = 0;
    int m_nPrnPageWidth = 0; // printer pixels
    int m_nPrnPageHeight = 0;
    int m_nPrnUsableHeight = 0; // logical units
    int m_nLogPageWidth = 0;
    int m_nLogPageHeight = 0;
    std::vector<int> m_pageStarts; // first line of each printed page

    CString m_strPath;
    CString m_strFileTitle;
    NLib::CDailyLogFile m_file;
};
