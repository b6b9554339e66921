// CPrintPreviewWnd: the print preview, a window with the preview toolbar ("&Drucken...",
// "&Nächste", "&Vorherige", one or two pages, "Ver&größern", "Ver&kleinern", "&Schließen")
// over the pages a print client draws on the application's printer. The client's
// OnBeginPrinting runs before the first page is shown, its OnEndPrinting when the preview ends.
#pragma once

#include "platform/base/stdids.h"
#include "platform/print/printjob.h"
#include "platform/ui/wnd.h"

#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class QLabel;

// The toolbar's buttons (their control ids)
inline constexpr int AFX_ID_PREVIEW_CLOSE = 0xE300;
inline constexpr int AFX_ID_PREVIEW_NUMPAGE = 0xE301;
inline constexpr int AFX_ID_PREVIEW_NEXT = 0xE302;
inline constexpr int AFX_ID_PREVIEW_PREV = 0xE303;
inline constexpr int AFX_ID_PREVIEW_PRINT = 0xE304;
inline constexpr int AFX_ID_PREVIEW_ZOOMIN = 0xE305;
inline constexpr int AFX_ID_PREVIEW_ZOOMOUT = 0xE306;

class CPrintPreviewWnd : public CWnd
{
  public:
    explicit CPrintPreviewWnd(IPrintClient& client);
    ~CPrintPreviewWnd() override;

    // Opens the preview maximised, on top of every other window of the program (modal to the
    // application, without blocking), with this title. FALSE when it cannot be shown.
    BOOL Open(const char* title);
    // Ends the preview: the client's OnEndPrinting, the window goes, OnEndPrintPreview. The
    // object itself may be deleted after ClosePreview has returned (not from within it).
    void ClosePreview();

    int GetPageCount() const;
    int GetCurrentPage() const;
    bool IsTwoPages() const
    {
        return m_bTwoPages;
    }
    int GetZoomState() const
    {
        return m_nZoom;
    }

  protected:
    // The print button; the base does nothing more than the window's owner decides.
    virtual void OnPreviewPrint();
    // After the preview ended and the client was told.
    virtual void OnEndPrintPreview();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    QWidget* CreateWidget(QWidget* parent) override;

  private:
    void Render(QPrinter* printer);
    void UpdateToolbar();
    void GoTo(int nPage);
    // The page the next or the previous button goes to.
    int NextPage(int nDirection) const;
    void SetZoom(int nState);

    IPrintClient& m_client;
    CPrintInfo m_info;
    CString m_strTitle;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_pView = nullptr;
    QLabel* m_pPageText = nullptr;
    bool m_bBegun = false;
    bool m_bClosing = false;
    bool m_bTwoPages = false;
    bool m_bMoving = false; // the view moves on the window's own command
    int m_nPage = 1;
    int m_nZoom = 0; // 0 whole page, 1 page width, 2 twice the page width
};
