/*
 * Shows one daily log file in a scrollable window with its own frame and menu, and prints it. The
 * constructor calls Create, whose CreateWidget builds a top-level CLogFrame with a file menu
 * around the text widget. Menu actions and the frame's close box come back to the viewer as posted
 * WM_COMMAND and WM_CLOSE messages. OpenFile loads the chosen file into m_file, resets both scroll
 * bars and repaints, and OnPaint draws only the lines inside the update rectangle, shifted by the
 * scroll positions. Printing runs through the IPrintClient callbacks: OnBeginPrinting measures the
 * printer font and splits the lines into pages in m_pageStarts, and OnPrint draws one of those
 * pages.
 */
#include "app/ui/logfile_ui.h"

#include "framework/excp.h"
#include "platform/base/ctime.h"
#include "platform/base/msgbox.h"
#include "platform/gdi/dc.h"
#include "platform/ui/filedlg.h"
#include "platform/ui/dlgres.h"
#include "platform/ui/paintdc.h"

#include <QCloseEvent>
#include <QDir>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace
{

const char c_szNotCreated[] = "The LogFileUI window can not be created";
// Only its first 52 characters are measured, and the print character width is that extent divided
// by 52.
const char c_szLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
// Printed text spans 120 columns of a logical page 128 columns wide, shifted right by a 4-column
// margin.
constexpr int c_nTextColumns = 120;
constexpr int c_nPageColumns = 128;
constexpr int c_nMarginColumns = 4;

// Sets only height, weight and face; the callers pass -13 for the screen font and 9 for the print
// fonts.
LOGFONT CourierNew(int nHeight, LONG nWeight)
{
    LOGFONT lf;
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    std::strncpy(lf.lfFaceName, "Courier New", LF_FACESIZE - 1);
    return lf;
}

// The window around the text: its close box goes to the viewer.
class CLogFrame : public QWidget
{
  public:
    // Qt::Window makes the frame a top-level window even with a parent, which then only owns it.
    CLogFrame(CWnd* pViewer, QWidget* parent) : QWidget(parent, Qt::Window), m_pViewer(pViewer)
    {
    }
    // Called from the viewer's destructor, so that a close event arriving before the frame's
    // deferred deletion no longer sends to the deleted viewer.
    void Release()
    {
        m_pViewer = nullptr;
    }

  protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The frame never closes on its own; it goes only when the viewer's WM_CLOSE handling
        // tears the window down.
        event->ignore();
        if (m_pViewer)
            m_pViewer->SendMessage(WM_CLOSE);
    }

  private:
    CWnd* m_pViewer;
};

} // namespace

// A null name gives an empty name and file name. Create calls CreateWidget, which sets m_pFrame,
// and a missing frame is treated as a failure too.
CLogFileUI::CLogFileUI(const char* pszName, CWnd* pOwner)
    : m_strName(pszName ? pszName : ""), m_pOwner(pOwner), m_file(pszName ? pszName : "", 0, 1000, "Dp")
{
    const CString title = m_strName + "-Logdatei";
    if (!Create(nullptr, title, WS_VSCROLL | WS_HSCROLL, CRect(), nullptr, 0) || !m_pFrame)
        throw NLib::CExcp(c_szNotCreated);
    // SetTitle puts the title on the frame, the top-level window the user sees.
    SetTitle(title);
    m_pFrame->resize(800, 600);
    m_pFrame->show();
    UpdateWindow();
}

CLogFileUI::~CLogFileUI()
{
    // Set before anything else, so the frame's destroyed handler does not call DestroyWindow on an
    // object already being destroyed.
    m_bDestroying = true;
    // The frame may be handling its own close event: it goes once that is done.
    if (auto* frame = dynamic_cast<CLogFrame*>(m_pFrame.data()))
    {
        frame->Release();
        frame->hide();
        // Release cuts the frame's link first, and hide takes the frame off the screen at once
        // even though its deletion waits.
        frame->deleteLater();
    }
}

// Builds the frame, its menu bar and the text widget, and returns the text widget made by
// CWnd::CreateWidget inside the frame; the frame itself is kept only in m_pFrame.
QWidget* CLogFileUI::CreateWidget(QWidget*)
{
    // Owned by the main window's window, so that it stays in front of it and goes with it.
    QWidget* owner = m_pOwner && m_pOwner->GetWidget() ? m_pOwner->GetWidget()->window() : nullptr;
    auto* frame = new CLogFrame(this, owner);
    m_pFrame = frame;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menuBar = new QMenuBar(frame);
    QMenu* file = menuBar->addMenu("&Datei");
    // Menu actions post their command instead of calling it, so OnCommand runs from the message
    // loop after the action's signal handler has returned.
    const auto post = [this](UINT nID) { PostMessage(WM_COMMAND, nID, 0); };
    QObject::connect(file->addAction("&Drucken"), &QAction::triggered, frame, [post]() { post(ID_LOG_PRINT); });
    file->addSeparator();
    QObject::connect(file->addAction("&Beenden"), &QAction::triggered, frame, [post]() { post(ID_LOG_EXIT); });
    layout->setMenuBar(menuBar);
    QWidget* text = CWnd::CreateWidget(frame);
    layout->addWidget(text);
    // The owner's window going first takes the viewer with it.
    const std::shared_ptr<bool> alive = AliveToken();
    // The alive token keeps the lambda from touching a deleted viewer, and m_bDestroying skips it
    // while the viewer is already tearing itself down.
    QObject::connect(frame, &QObject::destroyed, [this, alive]() {
        if (*alive && !m_bDestroying)
            DestroyWindow();
    });
    return text;
}

// The screen font is measured right away, so the scroll bars have their units before the first
// paint.
int CLogFileUI::OnCreate()
{
    const LOGFONT lf = CourierNew(-13, 0);
    m_screenFont.CreateFontIndirect(&lf);
    MeasureScreenFont();
    return 0;
}

// Measures with a CDC that has no window. Both values are at least 1, so the divisions in
// scrolling and painting never divide by zero.
void CLogFileUI::MeasureScreenFont()
{
    CDC dc;
    dc.SelectObject(&m_screenFont);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    m_nLineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    m_nCharWidth = std::max<int>(1, tm.tmAveCharWidth);
}

void CLogFileUI::OnDestroy()
{
    // From here on the frame's destroyed handler no longer calls DestroyWindow.
    m_bDestroying = true;
}

void CLogFileUI::PostNcDestroy()
{
    // The last step of the window's teardown. The viewer must therefore be allocated with new, and
    // no pointer to it may be used after it is closed.
    delete this;
}

CString CLogFileUI::GetTitle() const
{
    // Empty once the frame is gone, because a QPointer clears itself when its object is destroyed.
    return m_pFrame ? CString(m_pFrame->windowTitle().toUtf8().constData()) : CString();
}

void CLogFileUI::SetTitle(const CString& title)
{
    if (m_pFrame)
        m_pFrame->setWindowTitle(QString::fromUtf8(title.GetString()));
}

BOOL CLogFileUI::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only the low word carries the command ID. Exit posts WM_CLOSE, so it closes the same way as
    // the close box.
    switch (LOWORD(wParam))
    {
    case ID_LOG_EXIT:
        PostMessage(WM_CLOSE);
        return TRUE;
    case ID_LOG_PRINT:
        Print();
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}

bool CLogFileUI::OpenFile()
{
    // The chooser may change the working directory; it is the program's again afterwards.
    const QString cwd = QDir::currentPath();
    // Its destructor restores the directory on every return from this method, the early ones
    // included.
    struct SRestore
    {
        QString dir;
        ~SRestore()
        {
            QDir::setCurrent(dir);
        }
    } restore{cwd};

    CFileDialog dlg(TRUE, "log", "dp*", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    "Protokolldateien (*.log)|*.log|Alle Dateien (*.*)|*.*||", this);
    // The log directory is resolved against the working directory as it was before the chooser
    // opened.
    dlg.m_ofn.initialDir = QDir(cwd).absoluteFilePath(QString::fromUtf8(m_file.GetLogDir().GetString())).toUtf8().constData();
    // The owner is disabled only while the chooser runs, and enabled again whatever the result.
    if (m_pOwner)
        m_pOwner->EnableWindow(FALSE);
    const INT_PTR result = dlg.DoModal();
    if (m_pOwner)
        m_pOwner->EnableWindow(TRUE);
    if (result != IDOK)
        return false;

    m_strPath = dlg.GetPathName();
    m_strFileTitle = dlg.GetFileTitle();
    // The title is set before the load, so it names the chosen file even when the load fails.
    SetTitle("TVX4800-Projekt:" + m_strName + "-Logdatei : " + m_strFileTitle);
    NPlat::EFileFault fault = NPlat::EFileFault::eNone;
    if (!m_file.Load(m_strPath, &fault))
    {
        // A FIFO or a device is not read, a file larger than the window can hold not taken.
        CString text;
        // Integer division gives the limit in whole MB, rounded down.
        if (fault == NPlat::EFileFault::eTooLarge)
            text.Format("Die Datei %s ist größer als %zu MB und wird nicht angezeigt.", m_strPath.GetString(),
                        NLib::CDailyLogFile::LOAD_MAX / (1024 * 1024));
        else
            text = NPlat::FileFaultText(m_strPath, fault, false);
        NPlat::MessageBox(m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CRect client;
    GetClientRect(&client);
    // true puts both bars back at 0, so a newly loaded file starts at its first line and first
    // column.
    UpdateScrollBars(client.Width(), client.Height(), true);
    Invalidate();
    return true;
}

// Ranges are in characters and lines, and pages are how many of them fit the client area. For
// example, 80 lines, a height of 600 and a line height of 16 give a vertical range of 0 to 79 and
// a page of 37.
void CLogFileUI::UpdateScrollBars(int cx, int cy, bool bResetPos)
{
    // Does nothing until the screen font has been measured.
    if (m_nLineHeight <= 0 || m_nCharWidth <= 0)
        return;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | (bResetPos ? SIF_POS : 0);
    si.nMin = 0;
    // An empty file gives a range of 0 to 0 rather than 0 to -1.
    si.nMax = std::max(0, m_file.GetMaxLineLength() - 1);
    si.nPage = static_cast<UINT>(std::max(0, cx / m_nCharWidth));
    // nPos counts only when bResetPos put SIF_POS in the mask. The same si is reused for the
    // vertical bar, so the mask and position carry over to it.
    si.nPos = 0;
    SetScrollInfo(SB_HORZ, &si, TRUE);
    si.nMax = std::max(0, m_file.GetLineCount() - 1);
    si.nPage = static_cast<UINT>(std::max(0, cy / m_nLineHeight));
    SetScrollInfo(SB_VERT, &si, TRUE);
}

void CLogFileUI::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // false keeps the positions; only the ranges and pages follow the new size.
    UpdateScrollBars(cx, cy, false);
}

void CLogFileUI::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    dc.SelectObject(&m_screenFont);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // Measured again with the paint DC, so the line height and character width used for scrolling
    // match the device that draws.
    m_nLineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    m_nCharWidth = std::max<int>(1, tm.tmAveCharWidth);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);

    const int nVert = GetScrollPos(SB_VERT);
    const int nHorz = GetScrollPos(SB_HORZ);
    const int nFirst = std::max(0, dc.m_ps.rcPaint.top / m_nLineHeight + nVert);
    const int nLast = std::min(m_file.GetLineCount() - 1, dc.m_ps.rcPaint.bottom / m_nLineHeight + nVert);
    // Horizontal scrolling moves the text left by whole average character widths.
    const int x = -m_nCharWidth * nHorz;
    for (int i = nFirst; i <= nLast; ++i)
    {
        const int y = (i - nVert) * m_nLineHeight;
        CRect line(x, y, client.right, y + m_nLineHeight);
        // DT_NOPREFIX keeps '&' literal and DT_EXPANDTABS expands tabs.
        dc.DrawText(m_file.GetLine(i), &line, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS);
    }
}

// Computes the wanted position, sets it, then reads it back. Only a real change scrolls the
// window.
void CLogFileUI::Scroll(int nBar, UINT nSBCode)
{
    SCROLLINFO si;
    GetScrollInfo(nBar, &si, SIF_ALL);
    int nPos = si.nPos;
    const int nPage = static_cast<int>(si.nPage);
    switch (nSBCode)
    {
    case SB_LINEUP: --nPos; break;
    case SB_LINEDOWN: ++nPos; break;
    case SB_PAGEUP: nPos -= nPage; break;
    case SB_PAGEDOWN: nPos += nPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: nPos = si.nTrackPos; break;
    // Top and bottom act only on the vertical bar.
    case SB_TOP:
        if (nBar == SB_VERT)
            nPos = si.nMin;
        break;
    case SB_BOTTOM:
        if (nBar == SB_VERT)
            nPos = si.nMax;
        break;
    default: break;
    }
    SetScrollPos(nBar, nPos, TRUE);
    const int nNew = GetScrollPos(nBar);
    if (nNew == si.nPos)
        return;
    // Pending paint is done first, so ScrollWindow moves pixels that are already drawn.
    UpdateWindow();
    if (nBar == SB_HORZ)
        ScrollWindow(m_nCharWidth * (si.nPos - nNew), 0);
    else
        ScrollWindow(0, m_nLineHeight * (si.nPos - nNew));
}

void CLogFileUI::OnHScroll(UINT nSBCode, UINT, CWnd*)
{
    Scroll(SB_HORZ, nSBCode);
}

void CLogFileUI::OnVScroll(UINT nSBCode, UINT, CWnd*)
{
    Scroll(SB_VERT, nSBCode);
}

void CLogFileUI::Print()
{
    const CString title = NPlat::GetAppName();
    // The print job is titled with the program's name and parented to this window.
    NPlat::RunPrintJob(*this, title, GetSafeHwnd());
}

BOOL CLogFileUI::OnPreparePrinting(CPrintInfo* pInfo)
{
    // Only the whole file can be printed: there is no selection, no page range and no
    // print-to-file option.
    pInfo->m_dwFlags = PD_ALLPAGES | PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIES;
    pInfo->m_hOwner = GetSafeHwnd();
    return NPlat::DoPreparePrinting(pInfo);
}

void CLogFileUI::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    PreparePrint(pDC, pInfo);
}

// Each print job creates the print fonts and recomputes the layout and the page breaks from the
// current file.
void CLogFileUI::PreparePrint(CDC* pDC, CPrintInfo* pInfo)
{
    const LOGFONT lf = CourierNew(9, 0);
    m_printFont.CreateFontIndirect(&lf);
    const LOGFONT bold = CourierNew(9, FW_BOLD);
    m_printBold.CreateFontIndirect(&bold);
    CFont* pOld = pDC->SelectObject(&m_printFont);
    const CSize extent = pDC->GetTextExtent(c_szLetters, 52);
    pDC->SelectObject(pOld);
    // For example, an extent of 2600 for the 52 letters gives a character width of 50.
    m_nPrnCharWidth = std::max(1, extent.cx / 52);
    m_nPrnLineHeight = std::max(1, static_cast<int>(extent.cy));
    m_nPrnPageWidth = std::max(1, pDC->GetDeviceCaps(HORZRES));
    m_nPrnPageHeight = std::max(1, pDC->GetDeviceCaps(VERTRES));
    // The logical page is 128 characters wide and as tall as the printer's aspect ratio makes it.
    // With a width of 50 and a printer of 4800 by 6600 pixels, that is 6400 by 6400 * 6600 / 4800
    // = 8800.
    m_nLogPageWidth = c_nPageColumns * m_nPrnCharWidth;
    // The product is computed in long long so that it cannot overflow int.
    m_nLogPageHeight = static_cast<int>(static_cast<long long>(m_nLogPageWidth) * m_nPrnPageHeight / m_nPrnPageWidth);
    // Five line heights go above the text (header down to 2, heading at 3, lines from 5) and two
    // go to the footer, making seven.
    m_nPrnUsableHeight = m_nLogPageHeight - 7 * m_nPrnLineHeight;

    // Each page takes the lines that fill its usable height; a file without lines prints one
    // empty page.
    m_pageStarts.assign(1, 0);
    int nSum = 0;
    for (int i = 0; i < m_file.GetLineCount(); ++i)
    {
        nSum += m_nPrnLineHeight;
        if (nSum > m_nPrnUsableHeight && i > m_pageStarts.back())
        {
            m_pageStarts.push_back(i);
            nSum = m_nPrnLineHeight;
        }
    }
    pInfo->SetMaxPage(static_cast<UINT>(m_pageStarts.size()));
}

void CLogFileUI::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    PrintPage(pDC, static_cast<int>(pInfo->m_nCurPage));
}

void CLogFileUI::PrintPage(CDC* pDC, int nPage)
{
    // Page numbers are 1-based, and one outside the computed pages draws nothing.
    if (nPage < 1 || nPage > static_cast<int>(m_pageStarts.size()))
        return;
    const int cw = m_nPrnCharWidth;
    const int lh = m_nPrnLineHeight;
    const int nWidth = c_nTextColumns * cw;
    // Anisotropic mapping stretches the logical page onto the printer's pixels. The negative
    // window origin shifts every drawing right by the 4-column margin.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(m_nLogPageWidth, m_nLogPageHeight);
    pDC->SetViewportExt(m_nPrnPageWidth, m_nPrnPageHeight);
    pDC->SetWindowOrg(-c_nMarginColumns * cw, 0);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(0);
    CPen pen(PS_SOLID, 0, 0);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CFont* pOldFont = pDC->SelectObject(&m_printBold);

    // Header: the program on the right, the file's date in the middle, a line below.
    CRect header(0, 0, nWidth, 2 * lh);
    // Both texts use the same rectangle; only their alignment differs.
    pDC->DrawText(NPlat::GetAppName(), &header, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    pDC->DrawText("Logdatei vom " + m_file.GetFileDate(), &header, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    pDC->MoveTo(0, 2 * lh);
    pDC->LineTo(nWidth, 2 * lh);

    // Column heading.
    int y = 3 * lh;
    CRect heading(0, y, nWidth, y + lh);
    pDC->SelectObject(&m_printFont);
    pDC->DrawText("Uhrzeit  Ein-/Ausgang", &heading, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    pDC->MoveTo(0, y + lh);
    pDC->LineTo(nWidth, y + lh);
    y += 2 * lh;

    // The lines of this page; the file's date in front of a line is left out.
    const CString strDate = m_file.GetFileDate() + ", ";
    const int nFirst = m_pageStarts[static_cast<std::size_t>(nPage - 1)];
    // The last page runs to the end of the file.
    const int nEnd = nPage < static_cast<int>(m_pageStarts.size()) ? m_pageStarts[static_cast<std::size_t>(nPage)]
                                                                    : m_file.GetLineCount();
    for (int i = nFirst; i < nEnd; ++i, y += lh)
    {
        CString line = m_file.GetLine(i);
        if (line.Left(strDate.GetLength()) == strDate)
            line = line.Mid(strDate.GetLength());
        CRect r(0, y, nWidth, y + lh);
        pDC->DrawText(line, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
    }

    // Footer: a line, then the page number and the time of printing.
    const int yFooter = m_nLogPageHeight - 2 * lh;
    pDC->MoveTo(0, yFooter);
    pDC->LineTo(nWidth, yFooter);
    pDC->SelectObject(&m_printBold);
    CRect footer(0, yFooter + lh / 2, nWidth, yFooter + lh / 2 + lh);
    CString page;
    page.Format("Seite %d von %d", nPage, static_cast<int>(m_pageStarts.size()));
    pDC->DrawText(page, &footer, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    pDC->DrawText(CTime::GetCurrentTime().Format("%d.%m.%Y %H:%M:%S"), &footer, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}
