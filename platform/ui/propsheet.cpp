/*
 * Builds the sheet as a dialog from a fixed template whose custom control OnInitDialog replaces
 * with a QTabWidget. Each page gets an empty container tab at once, but its dialog window is made
 * only the first time ShowPage selects it. Tab changes go through OnTabChanged, which asks the
 * active page to let go and moves the tab back on refusal; m_bSwitching mutes that handler while
 * the sheet sets the index itself.
 */
#include "platform/ui/propsheet.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Control id of the placeholder that OnInitDialog swaps for the tab widget.
constexpr int kTabsId = 0x3020;

const NDlg::CDlgTemplate& SheetTemplate()
{
    using namespace NDlg;
    static const CDlgTemplate res{0,
                                  "",
                                  {Custom(kTabsId, "SysTabControl32"),
                                   Buttons({Push(IDOK, "OK", BS_DEFPUSHBUTTON), Push(IDCANCEL, "Abbrechen")})}};
    return res;
}
} // namespace

CPropertyPage::CPropertyPage(const NDlg::CDlgTemplate& res) : CDialog(res)
{
}

// A page is a plain child widget rather than a top-level dialog, so it can sit inside a tab.
QWidget* CPropertyPage::CreateWidget(QWidget* parent)
{
    return new QWidget(parent);
}

// Once the dialog is made, its widget moves into the tab's container and that container's layout.
BOOL CPropertyPage::CreatePage(CWnd* pSheet, QWidget* container)
{
    if (!CreateDlg(pSheet, false))
        return FALSE;
    QWidget* w = GetWidget();
    w->setParent(container);
    container->layout()->addWidget(w);
    w->show();
    return TRUE;
}

// The first call skips reloading; each later activation pushes member values back into the
// controls.
BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

void CPropertyPage::OnOK()
{
}

void CPropertyPage::OnCancel()
{
}

CPropertySheet::CPropertySheet(const char* pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CDialog(SheetTemplate(), pParentWnd), m_strCaption(pszCaption ? pszCaption : ""), m_nStartPage(iSelectPage)
{
}

CPropertySheet::~CPropertySheet() = default;

BOOL CPropertySheet::DestroyWindow()
{
    // The pages' windows go first, each with its own OnDestroy.
    if (GetWidget())
        for (CPropertyPage* page : m_pages)
            page->DestroyWindow();
    m_pTabs = nullptr;
    m_nActive = -1;
    return CDialog::DestroyWindow();
}

// Before OnInitDialog only the pointer is kept, and OnInitDialog adds the tabs. Afterwards the tab
// is added here at once. A null page is ignored.
void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage)
        return;
    m_pages.push_back(pPage);
    if (m_pTabs)
    {
        auto* container = new QWidget;
        new QVBoxLayout(container);
        m_pTabs->addTab(container, QString::fromStdString(pPage->GetTemplate().caption));
    }
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<std::size_t>(nPage)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_nActive);
}

BOOL CPropertySheet::OnInitDialog()
{
    SetWindowText(m_strCaption);
    QWidget* place = GetDlgItem(kTabsId) ? GetDlgItem(kTabsId)->GetWidget() : nullptr;
    m_pTabs = new QTabWidget(GetWidget());
    if (place && place->parentWidget() && place->parentWidget()->layout())
    {
        // replaceWidget returns the layout item that held the placeholder, so both that item and
        // the placeholder are deleted.
        delete place->parentWidget()->layout()->replaceWidget(place, m_pTabs);
        delete place;
    }
    // The tabs take the size of the largest page, as if every page were made already.
    QSize largest;
    for (CPropertyPage* page : m_pages)
    {
        auto* container = new QWidget;
        new QVBoxLayout(container);
        m_pTabs->addTab(container, QString::fromStdString(page->GetTemplate().caption));
        // The template is built into a throwaway widget only to measure its size hint, and it is
        // destroyed at the end of the loop.
        QWidget probe;
        NDlg::Build(&probe, page->GetTemplate(), nullptr);
        largest = largest.expandedTo(probe.sizeHint());
    }
    if (m_pTabs->count() > 0)
    {
        // Every tab shows its whole text, without scroll arrows.
        m_pTabs->setUsesScrollButtons(false);
        largest.setWidth(std::max(largest.width(), m_pTabs->tabBar()->sizeHint().width()));
        const QMargins frame = m_pTabs->widget(0)->layout()->contentsMargins();
        // Example: largest page 300x200, container margins 9 on each side, tab bar 24 high:
        // minimum 300+18+8 = 326 by 200+18+24+8 = 250.
        m_pTabs->setMinimumSize(largest +
                                QSize(frame.left() + frame.right() + 8,
                                      frame.top() + frame.bottom() + m_pTabs->tabBar()->sizeHint().height() + 8));
    }
    // A start page past the end falls back to 0.
    const int start = m_nStartPage < m_pages.size() ? static_cast<int>(m_nStartPage) : 0;
    {
        m_bSwitching = true;
        m_pTabs->setCurrentIndex(start);
        m_bSwitching = false;
    }
    ShowPage(start);
    // Connected only after the first page is shown, so the initial selection does not go through
    // OnTabChanged.
    QObject::connect(m_pTabs, &QTabWidget::currentChanged, m_pTabs, [this](int i) { OnTabChanged(i); });
    SizeToContents();
    return CDialog::OnInitDialog();
}

// A refused OnSetActive or a failed creation leaves m_nActive as it was, and the caller then
// restores the tab.
bool CPropertySheet::ShowPage(int nIndex)
{
    CPropertyPage* page = GetPage(nIndex);
    if (!page || !m_pTabs)
        return false;
    if (!page->GetWidget() && !page->CreatePage(this, m_pTabs->widget(nIndex)))
        return false;
    if (!page->OnSetActive())
        return false;
    m_nActive = nIndex;
    return true;
}

void CPropertySheet::OnTabChanged(int nIndex)
{
    if (m_bSwitching || nIndex == m_nActive)
        return;
    CPropertyPage* old = GetActivePage();
    const bool left = !old || old->OnKillActive();
    if (!left || !ShowPage(nIndex))
    {
        // Back to the page that refused.
        m_bSwitching = true;
        m_pTabs->setCurrentIndex(m_nActive);
        m_bSwitching = false;
    }
}

// setCurrentIndex emits currentChanged synchronously, so by the return, m_nActive shows whether
// the switch took place. Choosing the current page emits nothing and returns TRUE.
BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (!m_pTabs || !GetPage(nPage))
        return FALSE;
    m_pTabs->setCurrentIndex(nPage);
    return m_nActive == nPage ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage)
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<std::size_t>(i)] == pPage)
            return SetActivePage(i);
    return FALSE;
}

void CPropertySheet::OnOK()
{
    // A page that refuses to be left keeps the sheet open.
    if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive())
        return;
    for (CPropertyPage* page : m_pages)
        if (page->GetWidget())
            page->OnOK();
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel()
{
    for (CPropertyPage* page : m_pages)
        if (page->GetWidget())
            page->OnCancel();
    EndDialog(IDCANCEL);
}
