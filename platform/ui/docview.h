// Document and view of the single-document program: the document holds what the program works
// on and knows its views; the view is the frame's client window that shows it. A document
// template makes the document, the frame and the view together (CSingleDocTemplate: one
// document, reused by File New and File Open).
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/base/cstring.h"
#include "platform/base/stdids.h"
#include "platform/ui/wnd.h"

#include <functional>
#include <vector>

class CDC;
class CDocTemplate;
class CFrameWnd;
class CPrintInfo;
class CView;

class CDocument : public CCmdTarget
{
  public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const
    {
        return m_strTitle;
    }
    virtual void SetTitle(const char* lpszTitle);
    const CString& GetPathName() const
    {
        return m_strPathName;
    }
    virtual void SetPathName(const char* lpszPathName);
    CDocTemplate* GetDocTemplate() const
    {
        return m_pDocTemplate;
    }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const
    {
        return m_views;
    }
    // OnUpdate of every view but the sender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, void* pHint = nullptr);

    // A new, empty document: DeleteContents, no path.
    virtual BOOL OnNewDocument();
    // The document of a file: DeleteContents; the base reads nothing.
    virtual BOOL OnOpenDocument(const char* lpszPathName);
    // Destroys the frames of the views, then the document (when m_bAutoDelete).
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // Whether the frame may close; the base allows it.
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);

    BOOL m_bAutoDelete = TRUE;

  private:
    friend class CDocTemplate;
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
};

class CView : public CWnd
{
  public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const
    {
        return m_pDocument;
    }
    // Makes the view as the frame's client window, showing the document.
    virtual BOOL Create(CWnd* pParentWnd, CDocument* pDoc, UINT nID = AFX_IDW_PANE_FIRST);

    // The view first, then its document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Once, when the frame shows the document; the base calls OnUpdate.
    virtual void OnInitialUpdate();
    // The document changed; the base repaints.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, void* pHint);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    // The steps of printing and the preview (platform/print/viewprint.h runs them). The base
    // prints what OnDraw draws, one page.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);

  protected:
    virtual void OnDraw(CDC* pDC) = 0;
    void OnPaint() override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // A view is deleted with its window.
    void PostNcDestroy() override;

  private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

// What a frame needs to make its view: the document and how to make the view.
struct CCreateContext
{
    CDocument* m_pCurrentDoc = nullptr;
    std::function<CView*()> m_newView;
};

class CDocTemplate : public CCmdTarget
{
  public:
    using DocFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CFrameWnd*()>;
    using ViewFactory = std::function<CView*()>;

    CDocTemplate(UINT nIDResource, DocFactory newDoc, FrameFactory newFrame, ViewFactory newView);
    ~CDocTemplate() override;

    UINT GetResourceID() const
    {
        return m_nIDResource;
    }
    // Opens the file (null: a new document) in the template's document, made when there is none.
    virtual CDocument* OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    // The template's (first) document, or null.
    virtual CDocument* GetFirstDoc() const = 0;
    virtual void CloseAllDocuments(BOOL bEndSession);

    CDocument* CreateNewDocument();
    // A frame with its view on the document; null when the frame cannot be made.
    CFrameWnd* CreateNewFrame(CDocument* pDoc);
    void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);

  protected:
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);

  private:
    friend class CDocument;
    UINT m_nIDResource;
    DocFactory m_newDoc;
    FrameFactory m_newFrame;
    ViewFactory m_newView;
};

class CSingleDocTemplate : public CDocTemplate
{
  public:
    using CDocTemplate::CDocTemplate;
    ~CSingleDocTemplate() override;

    CDocument* OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible = TRUE) override;
    CDocument* GetFirstDoc() const override
    {
        return m_pOnlyDoc;
    }

    // Makes the next document's frame with its views now, hidden, while the program waits for
    // something else; the next OpenDocumentFile takes them instead of making its own, and until
    // then the document is none of the template's. Nothing when a document exists or a frame
    // is waiting; null when the frame cannot be made.
    CFrameWnd* MakeFrameAhead();
    CFrameWnd* GetFrameAhead() const
    {
        return m_pAheadFrame;
    }

  protected:
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;

  private:
    CDocument* m_pOnlyDoc = nullptr;
    CDocument* m_pAheadDoc = nullptr;
    CFrameWnd* m_pAheadFrame = nullptr;
};
