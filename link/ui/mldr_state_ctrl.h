// The module state display: the bus drawn as a chain of module boxes in serpentine rows, in
// bus order, each box coloured by the monitored state of its module (g_pWchnMngr). Box i
// stands for bus position i + 1; a position without a module is drawn as an empty place. The
// connectors show where the ring bus is broken, the two ends carry the labels "A" and "B".
// A child window of the main view (any parent can hold it); user-interface thread only.
#pragma once

#include "link/prot_dp.h"
#include "link/wchn_hooks.h"
#include "link/wchn_rec.h"
#include "platform/gdi/font.h"
#include "platform/ui/wnd.h"

#include <QWidget>

#include <vector>

class CDC;

// A drawable with a rectangle in window pixels.
class CShape
{
  public:
    virtual ~CShape() = default;
    virtual void Draw(CDC* pDC) = 0;
    virtual void OnIdle()
    {
    }

    CRect m_rc;
};

class CMldrStateCtrl : public CWnd
{
  public:
    // Geometry in window pixels.
    static constexpr int CELL_WIDTH = 86;
    static constexpr int CELL_HEIGHT = 90;
    static constexpr int BOX_SIZE = 68;
    static constexpr int SCROLL_LINE = 45;
    static constexpr int UPDATES_MAX = 30000;

    // The fonts, pens and brushes of the drawing, made once per control.
    struct CTools
    {
        CFont type;   // Arial 16, bold
        CFont serial; // Arial 16
        CFont bus;    // Arial 12
        CFont label;  // Arial 15, extra bold
        CPen black;
        CPen grey;
        CPen mark;
        CPen frame;
        CBrush warning;
        CBrush lamp;
        CBrush labelOn; // the bus-end labels, port activated or not
        CBrush labelOff;
    };

    // One module box.
    class CMldr : public CShape
    {
      public:
        // Draws the box of the state record m_pState (nullptr: an empty place for a bus
        // position without a module).
        void Draw(CDC* pDC) override;
        BOOL HitTest(CPoint pt) const;

        CPoint m_ptRight; // connection points
        CPoint m_ptLeft;
        CWchnStateRec* m_pState = nullptr; // set only while the box is drawn
        int m_nUpdates = 0;                // not 0: the box carries the update mark
        WORD m_nBus = 0;
        CTools* m_pTools = nullptr;
    };

    CMldrStateCtrl();
    ~CMldrStateCtrl() override;

    // The application's side (user rights, BACnet alarms); without it the service functions
    // are refused.
    void SetHost(IMldrStateHost* pHost)
    {
        m_pHost = pHost;
    }

    BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle = 0);
    // Both scroll ranges from the client size and the number of boxes.
    void UpdateScrollRange();
    // Rebuilds the monitoring's state records (with Opt_StateView) and takes the length of the
    // bus as the number of boxes; the boxes there keep their update marks.
    void OnUpdate();
    // Repaints the box of a bus position and moves the update mark to it; 0 repaints all.
    void UpdateMldr(WORD nBus);
    // Stores the present actual values of all inputs and outputs as their normal states, in one
    // transaction; rows whose normal state is 2 ("any state") keep it. Only once the rows are
    // stored do the monitoring's records take their actual words as nominal; false (nothing
    // changed) when the right is missing or the database refused the write.
    bool TakeSollState();
    int GetMldrCount() const
    {
        return static_cast<int>(m_boxes.size());
    }
    // The box of a bus position as the last painting placed it (an empty rectangle when it
    // was not drawn); nullptr beyond the boxes.
    const CMldr* GetBox(int nBus) const;
    // Columns of a client width: (width - 12) / 86, at least 1.
    static int ColumnsOf(int nClientWidth);

    // The ring-bus state as the main view last gave it (the drawing reads the live state).
    CProt_DP::CBusState m_busState;
    int m_bScrollable = 0;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;

  private:
    void MakeTools();
    void SetBoxCount(int nCount);
    // The first box whose rectangle holds the point; -1 when none.
    int BoxAt(CPoint pt) const;
    // The service functions: the user's right, tested here; a refusal is shown.
    bool ServiceAllowed();
    void TakeSollStateOf(const CWchnStateRec& rec);
    void DrawLabel(CDC& dc, const char* pszText, const CRect& rc, bool bActive);

    std::vector<CMldr> m_boxes;
    CTools m_tools;
    IMldrStateHost* m_pHost = nullptr;
    // The bus position marked last, shared by every display.
    static int s_nLastUpdated;
};
