/*
 * Builds a frame's toolbars and status bar on QToolBar and QStatusBar. A toolbar keeps its buttons
 * in m_buttons, in template order, as QActions whose clicks post WM_COMMAND to the bar's owner.
 * The status bar keeps its panes in m_panes and paints them itself through CStatusBarWidget.
 * Layout turns the panes into rectangles that painting, tool tips and GetItemRect all share, and
 * the pane setters repaint. Each OnUpdateCmdUI walks the buttons or panes and hands each one to
 * the frame's update handlers through a CCmdUI subclass that writes the result back to the action
 * or the pane style.
 */
#include "platform/ui/ctrlbars.h"

#include "platform/base/strres.h"
#include "platform/ui/dlgres.h"
#include "platform/ui/frame.h"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>

namespace
{
QString Q(const CString& text)
{
    return QString::fromUtf8(text.GetString());
}

// The name of the action property that holds a button's command id.
const char* const kButtonId = "tvxButtonId";

Qt::ToolBarArea AreaOf(DWORD dwStyle)
{
    // Checked as bottom, then left, then right; a style with none of these, or only top, docks at
    // the top.
    if (dwStyle & CBRS_ALIGN_BOTTOM)
        return Qt::BottomToolBarArea;
    if (dwStyle & CBRS_ALIGN_LEFT)
        return Qt::LeftToolBarArea;
    if (dwStyle & CBRS_ALIGN_RIGHT)
        return Qt::RightToolBarArea;
    return Qt::TopToolBarArea;
}

// A toolbar button as its update handler sees it.
class CToolCmdUI : public CCmdUI
{
  public:
    explicit CToolCmdUI(QAction* action) : m_pAction(action)
    {
    }
    void Enable(BOOL bOn) override
    {
        // Records that an update handler set the enabled state.
        m_bEnableChanged = TRUE;
        m_pAction->setEnabled(bOn != FALSE);
    }
    void SetCheck(int nCheck) override
    {
        // The action is checkable only while checked, so an unchecked button goes back to being a
        // plain push button.
        m_pAction->setCheckable(nCheck != 0);
        m_pAction->setChecked(nCheck != 0);
    }

  private:
    QAction* m_pAction;
};

// A status-bar pane as its update handler sees it: disabled panes show no text.
class CStatusCmdUI : public CCmdUI
{
  public:
    explicit CStatusCmdUI(CStatusBar* pBar) : m_pBar(pBar)
    {
    }
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        const UINT style = m_pBar->GetPaneStyle(static_cast<int>(m_nIndex));
        // SBPS_DISABLED is what makes painting skip the pane's text and the tool tip pass over the
        // pane.
        m_pBar->SetPaneStyle(static_cast<int>(m_nIndex), bOn ? style & ~SBPS_DISABLED : style | SBPS_DISABLED);
    }
    void SetCheck(int nCheck) override
    {
        const UINT style = m_pBar->GetPaneStyle(static_cast<int>(m_nIndex));
        // A checked pane gets SBPS_POPOUT, which paints its border raised instead of sunken.
        m_pBar->SetPaneStyle(static_cast<int>(m_nIndex), nCheck ? style | SBPS_POPOUT : style & ~SBPS_POPOUT);
    }
    void SetText(const char* lpszText) override
    {
        m_pBar->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }

  private:
    CStatusBar* m_pBar;
};

// Room around the panes and between them, and inside a pane's border.
constexpr int kMargin = 2;
constexpr int kGap = 2;
constexpr int kInset = 3;
} // namespace

// The status bar's window: paints the panes and shows a pane's whole text as its tool tip
// when the pane cuts it off.
class CStatusBarWidget : public QStatusBar
{
  public:
    CStatusBarWidget(CStatusBar* owner, QWidget* parent) : QStatusBar(parent), m_pOwner(owner)
    {
        setSizeGripEnabled(false);
    }
    void Release()
    {
        // Once released, the widget paints nothing of its own and leaves tool tips to QStatusBar.
        m_pOwner = nullptr;
    }
    QSize sizeHint() const override
    {
        // Height is one text line plus 2 * (2 + 3) = 10 pixels of margin and inset.
        return {QStatusBar::sizeHint().width(), fontMetrics().height() + 2 * (kMargin + kInset)};
    }
    QSize minimumSizeHint() const override
    {
        // Width 0 lets the frame shrink the bar freely while its height stays fixed.
        return {0, sizeHint().height()};
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_pOwner)
            return;
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        // The layout is worked out again on every paint from the current size, so a resize needs
        // no extra step.
        const std::vector<CRect> rects = m_pOwner->Layout(width(), height());
        for (std::size_t i = 0; i < rects.size(); ++i)
        {
            const CStatusBar::SPane& pane = m_pOwner->m_panes[i];
            const QRect r(rects[i].left, rects[i].top, rects[i].Width(), rects[i].Height());
            if (!(pane.style & SBPS_NOBORDERS))
            {
                // A popout pane is light on the top and left and dark on the bottom and right, so
                // it looks raised; other panes get the reverse and look sunken.
                const bool out = pane.style & SBPS_POPOUT;
                p.setPen(palette().color(out ? QPalette::Light : QPalette::Dark));
                p.drawLine(r.topLeft(), r.topRight());
                p.drawLine(r.topLeft(), r.bottomLeft());
                p.setPen(palette().color(out ? QPalette::Dark : QPalette::Light));
                p.drawLine(r.bottomLeft(), r.bottomRight());
                p.drawLine(r.topRight(), r.bottomRight());
            }
            // A disabled pane keeps its border but shows no text.
            if (pane.style & SBPS_DISABLED)
                continue;
            p.setPen(palette().color(QPalette::WindowText));
            // The text is inset by kInset on each side, kept to one line, and cut off at the
            // pane's edge.
            p.drawText(r.adjusted(kInset, 0, -kInset, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       Q(pane.text));
        }
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip && m_pOwner)
        {
            auto* help = static_cast<QHelpEvent*>(e);
            const std::vector<CRect> rects = m_pOwner->Layout(width(), height());
            for (std::size_t i = 0; i < rects.size(); ++i)
            {
                const CStatusBar::SPane& pane = m_pOwner->m_panes[i];
                if (!rects[i].PtInRect({help->pos().x(), help->pos().y()}) || (pane.style & SBPS_DISABLED))
                    continue;
                const QString text = Q(pane.text);
                // A tip shows only when the text is cut off, that is, when it is wider than the
                // pane less both insets.
                if (fontMetrics().horizontalAdvance(text) > rects[i].Width() - 2 * kInset)
                {
                    QToolTip::showText(help->globalPos(), text, this);
                    return true;
                }
            }
            // Hides any tip still shown; returning true keeps QStatusBar from showing its own.
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        return QStatusBar::event(e);
    }

  private:
    CStatusBar* m_pOwner;
};

BOOL CControlBar::IsVisible() const
{
    // isHidden reports only explicit hiding, so a bar inside a hidden frame still counts as
    // visible.
    return GetWidget() && !GetWidget()->isHidden() ? TRUE : FALSE;
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID)
{
    // Fails when the bar already exists or the parent has no widget.
    if (GetWidget() || !pParentWnd || !pParentWnd->GetWidget())
        return FALSE;
    auto* bar = new QToolBar(pParentWnd->GetWidget());
    // A distinct object name per id, which QMainWindow needs to save and restore toolbar state.
    bar->setObjectName(QString("toolbar%1").arg(nID));
    bar->setMovable((dwStyle & CBRS_GRIPPER) != 0);
    bar->setFloatable(true);
    m_dwStyle = dwStyle;
    SetParentWnd(pParentWnd);
    SetDlgCtrlID(static_cast<int>(nID));
    BindWidget(bar, true, false);
    // Only a QMainWindow parent docks the bar in an area; any other parent just holds it as a
    // child.
    if (auto* main = qobject_cast<QMainWindow*>(pParentWnd->GetWidget()))
        main->addToolBar(AreaOf(dwStyle), bar);
    bar->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(const NMenu::CToolBarTemplate& res)
{
    QToolBar* bar = GetToolBarCtrl();
    if (!bar)
        return FALSE;
    // Loading again replaces every button.
    bar->clear();
    m_buttons.clear();
    bar->setIconSize(QSize(res.cx, res.cy));
    const QPixmap strip = NPlat::GetBitmap(res.id);
    int image = 0;
    for (const UINT id : res.buttons)
    {
        if (id == ID_SEPARATOR)
        {
            // Separators take a slot in m_buttons so indexes match template positions, but they
            // use no image.
            m_buttons.push_back({ID_SEPARATOR, bar->addSeparator()});
            continue;
        }
        auto* action = new QAction(bar);
        action->setProperty(kButtonId, id);
        // The strip holds the images side by side, one per non-separator button: with cx 16, the
        // third button uses x 32 to 47.
        const QRect cell(image * res.cx, 0, res.cx, res.cy);
        // When the strip is missing or too narrow for the cell, the button shows text instead.
        if (!strip.isNull() && strip.rect().contains(cell))
            action->setIcon(QIcon(strip.copy(cell)));
        else
            action->setText(Q(NPlat::StringResPart(id, 1)));
        // The image counter moves on even when text was used, so later buttons keep their own
        // cells.
        ++image;
        if (m_dwStyle & CBRS_TOOLTIPS)
            action->setToolTip(Q(NPlat::StringResPart(id, 1)));
        if (m_dwStyle & CBRS_FLYBY)
            action->setStatusTip(Q(NPlat::StringResPart(id, 0)));
        // The handle, not a pointer, is captured, so the bar is looked up again at click time.
        const HWND hBar = GetSafeHwnd();
        QObject::connect(action, &QAction::triggered, action, [hBar, id]() {
            // The command goes to the bar's owner (the frame) once the click has been handled.
            if (auto* pBar = dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hBar)))
                if (CWnd* owner = pBar->GetOwner())
                    owner->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
        });
        bar->addAction(action);
        m_buttons.push_back({id, action});
    }
    return TRUE;
}

void CToolBar::EnableDocking(DWORD dwDockStyle)
{
    QToolBar* bar = GetToolBarCtrl();
    if (!bar)
        return;
    Qt::ToolBarAreas areas;
    if (dwDockStyle & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (dwDockStyle & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    if (dwDockStyle & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (dwDockStyle & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    bar->setAllowedAreas(areas);
    // The bar can be moved only when it may dock somewhere and has CBRS_GRIPPER; a dock style of 0
    // pins it.
    bar->setMovable(areas != Qt::NoToolBarArea && (m_dwStyle & CBRS_GRIPPER));
}

int CToolBar::GetCount() const
{
    return static_cast<int>(m_buttons.size());
}

UINT CToolBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)].id : 0;
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<std::size_t>(i)].id == nIDFind && nIDFind != ID_SEPARATOR)
            return i;
    return -1;
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    const QAction* a = GetButtonAction(nIndex);
    if (!a)
        return 0;
    if (a->isSeparator())
        return TBBS_SEPARATOR;
    // Checked counts only for a checkable action, and an action is checkable only while it is
    // checked, as CToolCmdUI sets it.
    return (a->isEnabled() ? 0 : TBBS_DISABLED) | (a->isCheckable() && a->isChecked() ? TBBS_CHECKED : 0);
}

QAction* CToolBar::GetButtonAction(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)].action : nullptr;
}

QToolBar* CToolBar::GetToolBarCtrl() const
{
    return qobject_cast<QToolBar*>(GetWidget());
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    for (int i = 0; i < GetCount(); ++i)
    {
        const SButton& b = m_buttons[static_cast<std::size_t>(i)];
        if (b.id == ID_SEPARATOR)
            continue;
        // A fresh state per button, bound to that button's action.
        CToolCmdUI state(b.action);
        state.m_nID = b.id;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(GetCount());
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

QWidget* CStatusBar::CreateWidget(QWidget* parent)
{
    return new CStatusBarWidget(this, parent);
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->GetWidget())
        return FALSE;
    // The cast to QStatusBar below relies on the widget made here being the one CreateWidget
    // returns.
    if (!CWnd::Create(nullptr, nullptr, dwStyle, CRect(), pParentWnd, nID))
        return FALSE;
    m_dwStyle = dwStyle;
    if (auto* main = qobject_cast<QMainWindow*>(pParentWnd->GetWidget()))
        main->setStatusBar(static_cast<QStatusBar*>(GetWidget()));
    GetWidget()->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    m_panes.clear();
    for (int i = 0; i < nIDCount; ++i)
    {
        SPane pane;
        pane.id = lpIDArray[i];
        if (pane.id == ID_SEPARATOR)
        {
            // A separator becomes the borderless, stretching message pane, with a nominal width of
            // 1.
            pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
            pane.cx = 1;
        }
        else
        {
            pane.text = NPlat::StringResPart(pane.id, 0);
            // The pane is as wide as its default text; before the widget exists, a default QFont
            // measures it.
            pane.cx = GetTextExtent(pane.text).cx;
        }
        m_panes.push_back(pane);
    }
    if (GetWidget())
        GetWidget()->update();
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<std::size_t>(i)].id == nIDFind)
            return i;
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].id : 0;
}

std::vector<CRect> CStatusBar::Layout(int width, int height) const
{
    // Fixed panes keep their widths; the stretching pane takes what is left, at least its own.
    const auto outer = [](const SPane& p) { return p.cx + ((p.style & SBPS_NOBORDERS) ? 0 : 2 * kInset); };
    int fixed = 0;
    int stretch = -1;
    for (int i = 0; i < GetCount(); ++i)
    {
        const SPane& p = m_panes[static_cast<std::size_t>(i)];
        // Only the first SBPS_STRETCH pane stretches; any later one is counted as fixed.
        if ((p.style & SBPS_STRETCH) && stretch < 0)
            stretch = i;
        else
            fixed += outer(p);
    }
    // Example: width 300, a stretch pane of cx 1 and panes of cx 40 and 50 give fixed 46 + 56 =
    // 102 and gaps 2 * 2 + 4 = 8, so the stretch pane is 190 wide. The rects then run over x 2 to
    // 192, 194 to 240 and 242 to 298.
    const int gaps = std::max(0, GetCount() - 1) * kGap + 2 * kMargin;
    std::vector<CRect> rects;
    int x = kMargin;
    for (int i = 0; i < GetCount(); ++i)
    {
        const SPane& p = m_panes[static_cast<std::size_t>(i)];
        int w = outer(p);
        if (i == stretch)
            w = std::max(w, width - fixed - gaps);
        rects.emplace_back(x, kMargin, x + w, height - kMargin);
        x += w + kGap;
    }
    return rects;
}

void CStatusBar::GetItemRect(int nIndex, RECT* lpRect) const
{
    if (!lpRect)
        return;
    const QWidget* w = GetWidget();
    // An empty rect when there is no widget or the index is outside the panes.
    const std::vector<CRect> rects = w ? Layout(w->width(), w->height()) : std::vector<CRect>();
    *lpRect =
        nIndex >= 0 && nIndex < static_cast<int>(rects.size()) ? rects[static_cast<std::size_t>(nIndex)] : CRect();
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    SPane& p = m_panes[static_cast<std::size_t>(nIndex)];
    p.id = nID;
    p.style = nStyle;
    // A negative width is stored as 0.
    p.cx = std::max(0, cxWidth);
    if (GetWidget())
        GetWidget()->update();
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (nIndex < 0 || nIndex >= GetCount())
    {
        nID = 0;
        nStyle = 0;
        cxWidth = 0;
        return;
    }
    const SPane& p = m_panes[static_cast<std::size_t>(nIndex)];
    nID = p.id;
    nStyle = p.style;
    cxWidth = p.cx;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].style : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    // No repaint when the style is unchanged or the index is outside the panes.
    if (nIndex < 0 || nIndex >= GetCount() || m_panes[static_cast<std::size_t>(nIndex)].style == nStyle)
        return;
    m_panes[static_cast<std::size_t>(nIndex)].style = nStyle;
    if (GetWidget())
        GetWidget()->update();
}

BOOL CStatusBar::SetPaneText(int nIndex, const char* lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    CString& text = m_panes[static_cast<std::size_t>(nIndex)].text;
    const CString newText(lpszNewText ? lpszNewText : "");
    // The same text returns TRUE without a repaint; with bUpdate FALSE the text is stored and
    // shown on the next repaint.
    if (text == newText)
        return TRUE;
    text = newText;
    if (bUpdate && GetWidget())
        GetWidget()->update();
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].text : CString();
}

CSize CStatusBar::GetTextExtent(const char* lpszText) const
{
    // Without a widget, a default QFont measures the text.
    const QFontMetrics fm = GetWidget() ? GetWidget()->fontMetrics() : QFontMetrics(QFont());
    return {fm.horizontalAdvance(QString::fromUtf8(lpszText ? lpszText : "")), fm.height()};
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    // One state object serves every pane; only the id and index change between calls.
    CStatusCmdUI state(this);
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (int i = 0; i < GetCount(); ++i)
    {
        state.m_nID = m_panes[static_cast<std::size_t>(i)].id;
        state.m_nIndex = static_cast<UINT>(i);
        // The message pane is the frame's; it has no update handler.
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}
