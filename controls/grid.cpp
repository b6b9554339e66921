// CGrid: construction, window, font and system colours.
#include "controls/grid.h"

#include "controls/grid_editors.h"
#include "platform/base/ddx.h"
#include "platform/base/exceptions.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/wnd_widget.h"

#include <QLayout>

CGrid::CGrid(int nRows, int nCols, int nFixedRows, int nFixedCols)
{
    ReadSysColors();
    m_nWheelLines = NPlat::GetWheelScrollLines();
    m_logFont = NPlat::MessageLogFont();
    m_cellFont = m_logFont;
    m_font.CreateFontIndirect(&m_logFont);
    SetRowCount(nRows);
    SetColumnCount(nCols);
    SetFixedRowCount(nFixedRows);
    SetFixedColumnCount(nFixedCols);
    m_crText = m_crSysText;
    m_crTextBk = m_crSysWindow;
    m_crGridBk = m_crSysWindow;
    m_crFixedText = m_crSysText;
    m_crFixedBk = m_crSysFace;
}

CGrid::~CGrid()
{
    // The window goes first: the owner, perhaps half destroyed itself, hears nothing more.
    DestroyWindow();
    RemoveAll();
}

void CGrid::OnDestroy()
{
    // Editors still open go without a word to anyone; so does the title tip.
    const auto editors = m_editors;
    for (CGridEditor* editor : editors)
        editor->DestroyWindow();
    m_titleTip.DestroyWindow();
    if (m_nTimerId)
        KillTimer(m_nTimerId);
    m_nTimerId = 0;
    CWnd::OnDestroy();
}

BOOL CGrid::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    return CWnd::Create("MFCGrid", nullptr, dwStyle, rect, pParentWnd, nID);
}

void DDX_Grid(CDataExchange* pDX, int nIDC, CGrid& grid)
{
    if (grid.GetWidget())
        return;
    const HWND hCtrl = pDX->PrepareCtrl(nIDC);
    auto* dlg = dynamic_cast<CWnd*>(pDX->m_pDlgWnd);
    const auto* ctrl = dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hCtrl));
    QWidget* place = ctrl ? ctrl->GetWidget() : nullptr;
    if (!dlg || !dlg->GetWidget() || !place)
        throw CNotSupportedException();

    // The grid's window goes where the custom control was; the control stays hidden, without id.
    QRect area(place->mapTo(dlg->GetWidget(), QPoint(0, 0)), place->size());
    if (!grid.Create(CRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height()), dlg,
                     static_cast<UINT>(nIDC)))
        throw CNotSupportedException();
    QWidget* widget = grid.GetWidget();
    // A control inside a group box: the grid's window goes into the box (the dialog stays its owner).
    if (place->parentWidget() && place->parentWidget() != widget->parentWidget())
    {
        widget->setParent(place->parentWidget());
        area = QRect(place->pos(), place->size());
    }
    widget->setGeometry(area);
    if (place->parentWidget() == widget->parentWidget())
        widget->stackUnder(place);
    // In a laid-out dialog the grid takes the control's place in the layout, with its size.
    QLayout* layout = place->parentWidget() ? place->parentWidget()->layout() : nullptr;
    if (layout && place->parentWidget() == widget->parentWidget())
    {
        widget->setMinimumSize(place->minimumSize());
        if (auto* own = dynamic_cast<CWndWidget*>(widget))
            own->SetSizeHint(place->sizeHint());
        widget->setSizePolicy(place->sizePolicy());
        delete layout->replaceWidget(place, widget);
    }
    QWidget::setTabOrder(place, widget);
    widget->setVisible(!place->isHidden());
    place->hide();
    NPlat::SetControlId(place, 0);
}

QWidget* CGrid::CreateWidget(QWidget* parent)
{
    QWidget* widget = CWnd::CreateWidget(parent);
    // Painting covers every pixel: nothing to erase first.
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    widget->setFocusPolicy(Qt::StrongFocus);
    return widget;
}

int CGrid::OnCreate()
{
    // The grid font goes through the font handling once, which sets the margin and the
    // default sizes.
    CFont font;
    font.CreateFontIndirect(&m_logFont);
    OnSetFont(&font);
    UpdateScrollBars();
    if (!m_titleTip.GetWidget())
        m_titleTip.Create(this);
    return 0;
}

void CGrid::SetTextMeasure(const CTextMeasure* pMeasure)
{
    m_pMeasure = pMeasure;
    m_measureDC.reset();
    MeasureChanged();
}

CDC* CGrid::MeasureDC()
{
    if (!m_measureDC)
        m_measureDC = std::make_unique<CDC>(m_pMeasure ? m_pMeasure : &CTextMeasure::FontMetrics());
    return m_measureDC.get();
}

LRESULT CGrid::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_SETFONT: {
        const LRESULT result = CWnd::WindowProc(msg, wParam, FALSE);
        OnSetFont(reinterpret_cast<CFont*>(wParam));
        return result;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(&m_font);
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SETTINGCHANGE: {
        const LRESULT result = CWnd::WindowProc(msg, wParam, lParam);
        OnSysColorChange();
        m_nWheelLines = NPlat::GetWheelScrollLines();
        return result;
    }
    default:
        return CWnd::WindowProc(msg, wParam, lParam);
    }
}

void CGrid::OnSetFont(CFont* pFont)
{
    LOGFONT lf;
    if (!pFont || !pFont->GetLogFont(&lf))
        return;
    m_logFont = lf;
    m_cellFont = lf;
    for (SRow& row : m_rows)
        for (int c = 0; row.cells && c < m_nCols; ++c)
            row.cells[c].font = m_cellFont;
    for (std::vector<CGridCellRec>& cells : m_newRows)
        for (CGridCellRec& cell : cells)
            cell.font = m_cellFont;
    m_font.CreateFontIndirect(&m_logFont);
    MeasureChanged();

    CDC* dc = MeasureDC();
    CFont* old = dc->SelectObject(&m_font);
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    m_nMargin = dc->GetTextExtent(" ").cx;
    m_nDefRowHeight = tm.tmHeight + tm.tmExternalLeading + 2 * m_nMargin;
    m_nDefColWidth = 12 * tm.tmAveCharWidth + 2 * m_nMargin;
    dc->SelectObject(old);
    if (GetWidget())
        Invalidate();
}

void CGrid::ReadSysColors()
{
    m_crSysText = GetSysColor(COLOR_WINDOWTEXT);
    m_crSysWindow = GetSysColor(COLOR_WINDOW);
    m_crSysFace = GetSysColor(COLOR_BTNFACE);
    m_crSysShadow = GetSysColor(COLOR_BTNSHADOW);
}

void CGrid::OnSysColorChange()
{
    CWnd::OnSysColorChange();
    // Colours still at the system colour they came from follow it.
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (m_crText == m_crSysText)
        m_crText = text;
    if (m_crFixedText == m_crSysText)
        m_crFixedText = text;
    if (m_crTextBk == m_crSysWindow)
        m_crTextBk = window;
    if (m_crGridBk == m_crSysWindow)
        m_crGridBk = window;
    if (m_crFixedBk == m_crSysFace)
        m_crFixedBk = face;
    ReadSysColors();
}

void CGrid::OnSize(UINT nType, int cx, int cy)
{
    // A new size ends an edit of this grid (the box would lie elsewhere); the keyboard focus of
    // another window stays where the user put it (a grid that gets or loses a scroll bar while
    // another one is clicked does not take the typing).
    if (QWidget* w = GetWidget(); w && w->isVisible() && IsEditing())
        SetFocus();
    CWnd::OnSize(nType, cx, cy);
    if (m_bStretched && cx != m_nStretchedWidth)
        Stretch();
    UpdateScrollBars();
}

void CGrid::OnPaint()
{
    CPaintDC dc(this);
    PaintGrid(&dc);
    // The tracking line of a border drag lies over the cells.
    if (m_nTrackLine >= 0)
    {
        CRect client;
        GetClientRect(&client);
        const COLORREF color = GetSysColor(COLOR_3DDKSHADOW);
        if (m_nMouseMode == MOUSE_SIZING_COLUMN)
            dc.FillSolidRect(m_nTrackLine - 1, 0, 2, client.Height(), color);
        else if (m_nMouseMode == MOUSE_SIZING_ROW)
            dc.FillSolidRect(0, m_nTrackLine - 1, client.Width(), 2, color);
    }
}
