/*
 * A print preview: a dialog with a button row, a page label and a QPrintPreviewWidget that draws
 * on a preview printer made from the application's printer choice. Each button sends WM_COMMAND
 * with its id to the window, and OnCommand routes it to GoTo, SetZoom, the one-or-two-page switch,
 * OnPreviewPrint or ClosePreview. Each paintRequested of the view runs Render, which calls the
 * client's OnBeginPrinting only the first time and then draws every page through PrintPages.
 * m_nPage, m_nZoom and m_bTwoPages hold what is shown, and m_bMoving stops the view's own
 * previewChanged from overwriting m_nPage while the window moves the view.
 */
#include "platform/print/printpreview.h"

#include "platform/print/printerdc.h"
#include "platform/ui/wnd_widget.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// The preview's top-level widget: a close or Escape asks the window, which ends the preview.
class CPreviewDialogWidget : public CWndHost<QDialog>
{
  public:
    using CWndHost::CWndHost;

  protected:
    // The base reject is not called, so the dialog stays until the window's WM_CLOSE handling
    // (OnClose, then ClosePreview) removes it. Without an owner a close or Escape does nothing.
    void reject() override
    {
        if (Owner())
            Owner()->SendMessage(WM_CLOSE);
    }
};

struct SButton
{
    int id;
    const char* text;
};

// Array order is the toolbar's order from left to right.
const SButton kButtons[] = {
    {AFX_ID_PREVIEW_PRINT, "&Drucken..."},  {AFX_ID_PREVIEW_NEXT, "&Nächste"},
    {AFX_ID_PREVIEW_PREV, "&Vorherige"},    {AFX_ID_PREVIEW_NUMPAGE, "&Zwei Seiten"},
    {AFX_ID_PREVIEW_ZOOMIN, "Ver&größern"}, {AFX_ID_PREVIEW_ZOOMOUT, "Ver&kleinern"},
    {AFX_ID_PREVIEW_CLOSE, "&Schließen"},
};
} // namespace

CPrintPreviewWnd::CPrintPreviewWnd(IPrintClient& client) : m_client(client)
{
    // Every Render and ClosePreview hands this same m_info to the client.
    m_info.m_bPreview = TRUE;
}

CPrintPreviewWnd::~CPrintPreviewWnd()
{
    if (auto* dlg = dynamic_cast<CPreviewDialogWidget*>(GetWidget()))
        dlg->Release();
    DestroyWindow();
}

QWidget* CPrintPreviewWnd::CreateWidget(QWidget* parent)
{
    auto* dlg = new CPreviewDialogWidget(this, parent);
    dlg->setWindowModality(Qt::ApplicationModal);
    auto* column = new QVBoxLayout(dlg);
    auto* toolbar = new QHBoxLayout;
    for (const SButton& b : kButtons)
    {
        auto* button = new QPushButton(QString::fromUtf8(b.text), dlg);
        // No button becomes the dialog's default, so Enter presses none of them.
        button->setAutoDefault(false);
        NPlat::SetControlId(button, b.id);
        // The id is copied for the lambda, so a click takes the same WM_COMMAND path through
        // OnCommand as any other command.
        const int id = b.id;
        QObject::connect(button, &QPushButton::clicked, dlg,
                         [this, id] { SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0); });
        toolbar->addWidget(button);
    }
    m_pPageText = new QLabel(dlg);
    toolbar->addSpacing(12);
    toolbar->addWidget(m_pPageText);
    toolbar->addStretch(1);
    column->addLayout(toolbar);
    // m_printer must already exist; Open makes it before Create.
    m_pView = new QPrintPreviewWidget(m_printer.get(), dlg);
    QObject::connect(m_pView, &QPrintPreviewWidget::paintRequested, dlg, [this](QPrinter* p) { Render(p); });
    // A page the user scrolls to becomes the current one.
    QObject::connect(m_pView, &QPrintPreviewWidget::previewChanged, dlg, [this] {
        // Moves made by GoTo, SetZoom or the view-mode switch set m_bMoving and are ignored here.
        if (m_bMoving || !m_pView)
            return;
        m_nPage = m_pView->currentPage();
        UpdateToolbar();
    });
    column->addWidget(m_pView, 1);
    // The size it has where the window system does not maximise it, within its screen.
    dlg->resize(QSize(1000, 720).boundedTo(ScreenRoom(dlg)));
    return dlg;
}

BOOL CPrintPreviewWnd::Open(const char* title)
{
    // When MakePrinter returns null for the chosen printer, a printer for the default choice is
    // tried.
    m_printer = NPlat::MakePrinter(NPlat::GetPrinterChoice(), true);
    if (!m_printer)
        m_printer = NPlat::MakePrinter(NPlat::PrinterChoice{}, true);
    m_strTitle = title ? title : "";
    // A window of its own: a disabled dialog or main window must not disable it.
    if (!Create(nullptr, m_strTitle, 0, CRect(), nullptr, 0))
        return FALSE;
    // Showing the pages' widget renders them.
    ShowWindow(SW_SHOWMAXIMIZED);
    // Page 1 at zoom 0 (whole page); SetZoom ends in GoTo, which also fills the toolbar.
    m_nPage = 1;
    SetZoom(0);
    return TRUE;
}

void CPrintPreviewWnd::Render(QPrinter* printer)
{
    CPrinterDC dc(printer);
    if (dc.StartDoc(m_strTitle) < 0)
        return;
    // Render runs on every re-render, so m_bBegun limits OnBeginPrinting to one call. It also
    // tells ClosePreview whether OnEndPrinting is owed.
    if (!m_bBegun)
    {
        m_bBegun = true;
        m_client.OnBeginPrinting(&dc, &m_info);
    }
    NPlat::PrintPages(m_client, dc, m_info);
    dc.EndDoc();
}

int CPrintPreviewWnd::GetPageCount() const
{
    return m_pView ? m_pView->pageCount() : 0;
}

int CPrintPreviewWnd::GetCurrentPage() const
{
    return m_pView ? m_nPage : 0;
}

namespace
{
// Two pages side by side as in a book: page 1 alone, then 2 and 3, 4 and 5, ...
int SpreadStart(int nPage)
{
    // nPage 1 gives 1, 2 and 3 give 2, 4 and 5 give 4.
    return nPage <= 1 ? 1 : nPage - (nPage % 2);
}
} // namespace

int CPrintPreviewWnd::NextPage(int nDirection) const
{
    const int current = GetCurrentPage();
    if (!m_bTwoPages)
        return current + nDirection;
    // Worked example with two pages and current 3: start 2, so next gives 4 and previous gives 1.
    // From current 1, next gives 2.
    const int start = SpreadStart(current);
    if (nDirection > 0)
        return start == 1 ? 2 : start + 2;
    return start <= 2 ? 1 : start - 2;
}

void CPrintPreviewWnd::UpdateToolbar()
{
    if (!m_pView)
        return;
    const int pages = GetPageCount();
    const int current = GetCurrentPage();
    auto enable = [this](int id, bool on) {
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(on ? TRUE : FALSE);
    };
    // Example: 5 pages, two at a time, spread 4–5. NextPage gives 6, so Next is disabled.
    enable(AFX_ID_PREVIEW_NEXT, NextPage(1) <= pages);
    enable(AFX_ID_PREVIEW_PREV, current > 1);
    enable(AFX_ID_PREVIEW_NUMPAGE, pages > 1);
    enable(AFX_ID_PREVIEW_ZOOMIN, m_nZoom < 2);
    enable(AFX_ID_PREVIEW_ZOOMOUT, m_nZoom > 0);
    if (CWnd* numPage = GetDlgItem(AFX_ID_PREVIEW_NUMPAGE))
        numPage->SetWindowText(m_bTwoPages ? "&Eine Seite" : "&Zwei Seiten");
    const int first = m_bTwoPages ? SpreadStart(current) : current;
    // Example: spread 4 of 5 pages gives "Seiten 4-5". Spread 4 of 4 pages gives last 4, so the
    // label reads "Seite 4".
    const int last = m_bTwoPages && first > 1 ? std::min(first + 1, pages) : first;
    CString text;
    if (last > first)
        text.Format("Seiten %d-%d", first, last);
    else
        text.Format("Seite %d", first);
    if (m_pPageText)
        m_pPageText->setText(QString::fromUtf8(text.GetString()));
}

void CPrintPreviewWnd::GoTo(int nPage)
{
    if (!m_pView)
        return;
    // max(1, …) keeps the clamp range valid while the view has no pages.
    m_nPage = std::clamp(nPage, 1, std::max(1, GetPageCount()));
    m_bMoving = true;
    m_pView->setCurrentPage(m_nPage);
    m_bMoving = false;
    UpdateToolbar();
}

void CPrintPreviewWnd::SetZoom(int nState)
{
    if (!m_pView)
        return;
    m_nZoom = std::clamp(nState, 0, 2);
    m_bMoving = true;
    if (m_nZoom == 0)
        m_pView->fitInView();
    else
    {
        m_pView->fitToWidth();
        // The width fit comes first, so zoom 2 doubles the page-width factor.
        if (m_nZoom == 2)
            m_pView->setZoomFactor(m_pView->zoomFactor() * 2);
    }
    m_bMoving = false;
    // The page stays the one shown.
    GoTo(m_nPage);
}

BOOL CPrintPreviewWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
    case AFX_ID_PREVIEW_PRINT:
        OnPreviewPrint();
        return TRUE;
    case AFX_ID_PREVIEW_NEXT:
        GoTo(NextPage(1));
        return TRUE;
    case AFX_ID_PREVIEW_PREV:
        GoTo(NextPage(-1));
        return TRUE;
    case AFX_ID_PREVIEW_NUMPAGE:
        if (m_pView)
        {
            // After the mode switch, SetZoom fits the new layout again and returns to m_nPage.
            m_bTwoPages = !m_bTwoPages;
            m_bMoving = true;
            m_pView->setViewMode(m_bTwoPages ? QPrintPreviewWidget::FacingPagesView
                                             : QPrintPreviewWidget::SinglePageView);
            m_bMoving = false;
            SetZoom(m_nZoom);
        }
        return TRUE;
    case AFX_ID_PREVIEW_ZOOMIN:
        SetZoom(m_nZoom + 1);
        return TRUE;
    case AFX_ID_PREVIEW_ZOOMOUT:
        SetZoom(m_nZoom - 1);
        return TRUE;
    case AFX_ID_PREVIEW_CLOSE:
        ClosePreview();
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}

void CPrintPreviewWnd::OnClose()
{
    ClosePreview();
}

void CPrintPreviewWnd::OnPreviewPrint()
{
}

void CPrintPreviewWnd::OnEndPrintPreview()
{
}

void CPrintPreviewWnd::ClosePreview()
{
    // m_bClosing makes the teardown run at most once, and only while a widget exists.
    if (m_bClosing || !GetWidget())
        return;
    m_bClosing = true;
    if (m_bBegun)
    {
        // A DC on the preview printer only to hand OnEndPrinting a device.
        CPrinterDC dc(m_printer.get());
        m_client.OnEndPrinting(&dc, &m_info);
    }
    if (auto* dlg = dynamic_cast<CPreviewDialogWidget*>(GetWidget()))
        dlg->Release();
    // The getters now return 0, and GoTo and UpdateToolbar return early.
    m_pView = nullptr;
    m_pPageText = nullptr;
    // The window may be closing from one of its own buttons: it goes once the event is done.
    if (QWidget* widget = Detach())
    {
        widget->hide();
        widget->deleteLater();
    }
    // Called last, after the client was told and the widget was detached.
    OnEndPrintPreview();
}
