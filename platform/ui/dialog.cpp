/*
 * Runs dialog boxes built from a dialog resource on Qt. CDialogWidget is the QDialog that hosts a
 * CDialog and passes its close box, keys and resizes to it as commands and calls. CDialog builds
 * the controls, runs OnInitDialog, and then either runs a modal exec loop or shows itself
 * modeless. IDOK and IDCANCEL end the dialog through OnOK and OnCancel, which call EndDialog to
 * store the result and end exec or hide the box. An alive token protects DoModal and RunClose when
 * the object is deleted inside an event loop.
 */
#include "platform/ui/dialog.h"

#include "platform/base/msgbox.h"

#include "platform/ui/input.h"
#include "platform/ui/winapp.h"
#include "platform/ui/wnd_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>

// The dialog box: its close box, Escape and Enter go to the CDialog.
class CDialogWidget : public CWndHost<QDialog>
{
  public:
    using CWndHost::CWndHost;

  protected:
    // QDialog calls this when it would close itself, for example from the close box through
    // closeEvent. Instead of hiding, it sends the IDCANCEL command so OnCancel decides, and the
    // box stays open when the handler does not end it.
    void reject() override
    {
        if (Owner())
            Owner()->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    // Keys that DialogKey takes are accepted. All others are ignored, so QDialog's own Escape and
    // Enter handling never runs and the key goes on to the parent.
    void keyPressEvent(QKeyEvent* event) override
    {
        const Qt::KeyboardModifiers mods = event->modifiers();
        if (Dlg() && Dlg()->DialogKey(event->key(), mods & Qt::ControlModifier, mods & Qt::ShiftModifier))
            event->accept();
        else
            event->ignore();
    }
    // The base runs first. The CDialog then gets OnSize with the new size (type 0) so it can place
    // its controls.
    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        if (Dlg())
            Dlg()->OnSize(0, width(), height());
    }

  private:
    // CreateWidget gives this widget its CDialog as owner, so the cast holds; callers still test
    // it for null.
    CDialog* Dlg() const
    {
        return static_cast<CDialog*>(Owner());
    }
};

// Only a reference to the template is kept, so the template must outlive the dialog. The
// constructor routes IDOK and IDCANCEL to the virtual OnOK and OnCancel.
CDialog::CDialog(const NDlg::CDlgTemplate& res, CWnd* pParentWnd) : m_pParentWnd(pParentWnd), m_res(res)
{
    MapCommand(IDOK, &CDialog::OnOK);
    MapCommand(IDCANCEL, &CDialog::OnCancel);
}

// DestroyWindow does the same release. This call covers a dialog that is deleted while its widget
// still exists.
CDialog::~CDialog()
{
    if (auto* box = dynamic_cast<CDialogWidget*>(GetWidget()))
        box->Release();
}

QWidget* CDialog::CreateWidget(QWidget* parent)
{
    return new CDialogWidget(this, parent);
}

BOOL CDialog::CreateDlg(CWnd* pParentWnd, bool bModal)
{
    // A dialog whose window exists cannot be made a second time.
    if (GetWidget())
        return FALSE;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    // Owned by the given window, else by the main window.
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    // The Qt parent is the owner's top-level window, so the box sits over that window even when
    // the owner is a child control.
    QWidget* ownerWidget = owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr;
    QWidget* widget = CreateWidget(ownerWidget);
    SetParentWnd(m_pParentWnd);
    m_bModal = bModal;
    // State from a previous run is reset, so a dialog object can run again after DestroyWindow.
    m_bEnded = false;
    m_bClosing = false;
    m_nResult = IDCANCEL;
    BindWidget(widget, true, true);
    NDlg::Build(widget, m_res, this);
    // If the resource marks several push buttons as default, the last one found wins.
    for (QPushButton* push : widget->findChildren<QPushButton*>())
        if (push->isDefault())
            m_nDefId = NPlat::GetControlId(push);
    SizeToContents();
    // When OnInitDialog returns FALSE without ending the dialog, the focus stays where it put it.
    if (!OnInitDialog() && !m_bEnded)
        return TRUE;
    // TRUE: the focus goes to the first control that takes it.
    if (QWidget* w = GetWidget())
        for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
            if (w->isAncestorOf(next) && next->isEnabled() && next->isVisibleTo(w) &&
                (next->focusPolicy() & Qt::TabFocus))
            {
                // The walk follows Qt's tab order from the box and stops at the first enabled,
                // visible descendant that takes Tab focus. If there is none, the focus is left
                // alone.
                next->setFocus(Qt::TabFocusReason);
                break;
            }
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    // Any mouse capture is released first, so it cannot hold back input from the new box.
    ReleaseCapture();
    const std::shared_ptr<bool> alive = AliveToken();
    if (!CreateDlg(m_pParentWnd, true))
        return -1;
    auto* box = dynamic_cast<QDialog*>(GetWidget());
    // exec is skipped when OnInitDialog already ended the dialog; the stored result is still
    // returned.
    if (box && !m_bEnded)
    {
        box->setModal(true);
        const NPlat::CModalLoop loop;
        // This is read after CModalLoop is made, so it counts this dialog's own loop. RunClose
        // compares against it to see whether a box opened from here is running.
        m_nModalLevel = NPlat::ModalLoopsOpen();
        box->exec();
    }
    // If the dialog object was deleted while exec ran, no member is touched and IDABORT is
    // returned.
    if (!*alive)
        return IDABORT;
    const int result = m_nResult;
    // The window is destroyed before returning, so DoModal can be called again.
    DestroyWindow();
    return result;
}

BOOL CDialog::Create(CWnd* pParentWnd)
{
    if (!CreateDlg(pParentWnd, false))
        return FALSE;
    // A dialog ended during OnInitDialog is never shown, but Create still returns TRUE.
    if (!m_bEnded)
        ShowWindow(SW_SHOW);
    return TRUE;
}

void CDialog::EndDialog(int nResult)
{
    // The result and the ended flag are set even when there is no widget. That lets an EndDialog
    // called inside OnInitDialog stop CreateDlg's caller from running exec or showing the box.
    m_nResult = nResult;
    m_bEnded = true;
    auto* box = dynamic_cast<QDialog*>(GetWidget());
    if (!box)
        return;
    // A modal dialog ends exec with nResult. A modeless one is only hidden and keeps its window
    // until DestroyWindow.
    if (m_bModal)
        box->done(nResult);
    else
        box->hide();
}

// Example: a close asks a question in a message box, and that box's loop raises ModalLoopsOpen
// above m_nModalLevel. A second close that arrives there returns at once. For a modeless dialog
// the level is 0, so any open modal loop refuses the close.
void CDialog::RunClose(const std::function<void()>& close)
{
    // A box or window this one opened is still open: the close came in its event loop.
    if (m_bClosing || m_bEnded || NPlat::ModalLoopsOpen() > (m_bModal ? m_nModalLevel : 0))
        return;
    // The close may delete the window object.
    const std::shared_ptr<bool> alive = AliveToken();
    // When close returns or throws, this clears m_bClosing, but only while the object is still
    // alive. If close deleted the dialog, the member is not touched.
    struct CRelease
    {
        const std::shared_ptr<bool>& alive;
        bool& bClosing;
        ~CRelease()
        {
            if (*alive)
                bClosing = false;
        }
    } release{alive, m_bClosing};
    m_bClosing = true;
    close();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When UpdateData(TRUE) refuses a value, the dialog stays open so the user can correct it.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnClose()
{
    // The close box is Cancel.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

BOOL CDialog::DestroyWindow()
{
    if (auto* box = dynamic_cast<CDialogWidget*>(GetWidget()))
        box->Release();
    return CWnd::DestroyWindow();
}

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_NEXTDLGCTL:
        // Only the form with a nonzero lParam is handled: wParam is then the handle of the control
        // to focus. The other form does nothing and returns 0.
        if (lParam)
            GotoDlgCtrl(dynamic_cast<CWnd*>(CMsgTarget::FromHandle(reinterpret_cast<HWND>(wParam))));
        return 0;
    case DM_GETDEFID:
        // The low word is the id and the high word is DC_HASDEFID.
        return GetDefID();
    case DM_SETDEFID:
        SetDefID(static_cast<UINT>(wParam));
        return TRUE;
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// true means the key was handled, and CDialogWidget then accepts it.
bool CDialog::DialogKey(int key, bool bCtrl, bool bShift)
{
    QWidget* box = GetWidget();
    if (!box)
        return false;
    switch (key)
    {
    case Qt::Key_Escape:
        // lParam is the cancel button's handle, or null when there is no such button.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItemHandle(IDCANCEL)));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A focused push button is pressed; else the default button, or IDOK without one.
        if (auto* push = qobject_cast<QPushButton*>(QApplication::focusWidget()); push && box->isAncestorOf(push))
        {
            push->click();
            return true;
        }
        // Example: when no default was set, the low word is IDOK. A disabled default button
        // swallows Enter without a command. A missing control still gets the command, with a null
        // lParam.
        const int nID = LOWORD(GetDefID());
        CWnd* button = GetDlgItem(nID);
        if (button && !button->IsWindowEnabled())
            return true;
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), BN_CLICKED),
                    reinterpret_cast<LPARAM>(button ? button->GetSafeHwnd() : nullptr));
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab moves on like Tab (a window that keeps Tab leaves Ctrl+Tab to the dialog).
        if (!bCtrl)
            return false;
        if (QWidget* focus = QApplication::focusWidget())
        {
            QWidget* next = focus;
            // The walk goes backward on Shift or Backtab and skips widgets outside the box,
            // disabled, hidden or without Tab focus. When no other widget qualifies, the walk
            // comes back to the focus, which is set again.
            do
                next = (bShift || key == Qt::Key_Backtab) ? next->previousInFocusChain() : next->nextInFocusChain();
            while (next && next != focus &&
                   (!box->isAncestorOf(next) || !next->isEnabled() || !next->isVisible() ||
                    !(next->focusPolicy() & Qt::TabFocus)));
            if (next)
                next->setFocus(Qt::TabFocusReason);
        }
        // Ctrl+Tab is taken even when no widget has the focus.
        return true;
    default:
        return false;
    }
}

void CDialog::SetDlgItemText(int nID, const char* text)
{
    if (CWnd* item = GetDlgItem(nID))
        item->SetWindowText(text);
}

int CDialog::GetDlgItemText(int nID, CString& text) const
{
    text = GetDlgItemText(nID);
    return text.GetLength();
}

CString CDialog::GetDlgItemText(int nID) const
{
    CWnd* item = GetDlgItem(nID);
    return item ? item->GetWindowText() : CString();
}

void CDialog::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    char buf[16];
    // With bSigned the bits are shown as a signed int, so 4294967295 shows as -1.
    if (bSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(nValue));
    else
        std::snprintf(buf, sizeof buf, "%u", nValue);
    SetDlgItemText(nID, buf);
}

UINT CDialog::GetDlgItemInt(int nID, BOOL* pTranslated, BOOL bSigned) const
{
    const CString text = GetDlgItemText(nID);
    const char* s = text.GetString();
    // Only spaces are skipped, before and after the number. Empty text, other characters or a
    // value outside the range give 0 and set *pTranslated to FALSE.
    while (*s == ' ')
        ++s;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    while (end && *end == ' ')
        ++end;
    // Example: " 42 " gives 42. "-1" fails when unsigned. "-5" signed returns the bits of -5 as a
    // UINT.
    const bool ok = end && end != s && *end == '\0' && errno == 0 &&
                    (bSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX && *s != '-'));
    if (pTranslated)
        *pTranslated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(v) : 0;
}

void CDialog::CheckDlgButton(int nID, UINT nCheck)
{
    CWnd* item = GetDlgItem(nID);
    // Ids without a control, or whose widget is not a button, are ignored.
    auto* button = item ? qobject_cast<QAbstractButton*>(item->GetWidget()) : nullptr;
    if (button)
        button->setChecked(nCheck == BST_CHECKED);
}

UINT CDialog::IsDlgButtonChecked(int nID) const
{
    CWnd* item = GetDlgItem(nID);
    auto* button = item ? qobject_cast<QAbstractButton*>(item->GetWidget()) : nullptr;
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CDialog::CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck)
{
    for (int nID = nIDFirst; nID <= nIDLast; ++nID)
    {
        CWnd* item = GetDlgItem(nID);
        auto* radio = item ? qobject_cast<QRadioButton*>(item->GetWidget()) : nullptr;
        // Ids in the range that are not radio buttons are skipped.
        if (!radio)
            continue;
        // A group keeps one button checked; it lets go of it for a moment to clear it.
        QButtonGroup* group = radio->group();
        // Without this, an exclusive group refuses to uncheck its checked button.
        const bool exclusive = group && group->exclusive();
        if (exclusive)
            group->setExclusive(false);
        radio->setChecked(nID == nIDCheck);
        if (exclusive)
            group->setExclusive(true);
    }
}

int CDialog::GetCheckedRadioButton(int nIDFirst, int nIDLast) const
{
    // IsDlgButtonChecked accepts any button, so a check box in the range counts as well. The
    // lowest checked id wins.
    for (int nID = nIDFirst; nID <= nIDLast; ++nID)
        if (IsDlgButtonChecked(nID))
            return nID;
    return 0;
}

void CDialog::GotoDlgCtrl(CWnd* pCtrl)
{
    QWidget* w = pCtrl ? pCtrl->GetWidget() : nullptr;
    // A null control, or one without a widget, is ignored.
    if (!w)
        return;
    w->setFocus(Qt::TabFocusReason);
    // An edit shows its whole text selected, as after Tab.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
}

void CDialog::SetDefID(UINT nID)
{
    // Every push button's default flag is set to match nID. An id that has no button is still
    // stored, and GetDefID reports it.
    for (QPushButton* push : GetWidget() ? GetWidget()->findChildren<QPushButton*>() : QList<QPushButton*>())
        push->setDefault(NPlat::GetControlId(push) == static_cast<int>(nID));
    m_nDefId = static_cast<int>(nID);
}

DWORD CDialog::GetDefID() const
{
    // IDOK stands in when no default id was set.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m_nDefId ? m_nDefId : IDOK), DC_HASDEFID));
}
