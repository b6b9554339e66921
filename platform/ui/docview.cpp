/*
 * Links documents to their views and implements the single-document template. A document keeps a
 * list of view pointers, and each view keeps a pointer back to its document. AddView and
 * RemoveView keep both sides in step, and each destructor clears the other side's pointer so that
 * no pointer is left to a deleted object. The template makes a document through its factory, then
 * a frame through LoadFrame, whose create context makes the view and attaches it to the document,
 * then runs InitialUpdateFrame. CSingleDocTemplate registers at most one document, reuses it on
 * later opens, and can build a hidden document and frame ahead of time that the next
 * OpenDocumentFile adopts.
 */
#include "platform/ui/docview.h"

#include "platform/gdi/dc.h"
#include "platform/ui/frame.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/winapp.h"

#include <QMainWindow>

#include <algorithm>
#include <utility>

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views can outlive the document, so their back pointers are cleared here; otherwise ~CView
    // would call RemoveView on a deleted document.
    for (CView* pView : m_views)
        pView->m_pDocument = nullptr;
    // The template's RemoveDocument also clears CSingleDocTemplate's m_pOnlyDoc, so the template
    // never hands out or deletes this document afterwards.
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
}

void CDocument::SetPathName(const char* lpszPathName)
{
    m_strPathName = lpszPathName ? lpszPathName : "";
    // The title is the file's name.
    std::string path = m_strPathName.GetString();
    // Both separators count. "C:\data/proj.mdb" gives the title "proj.mdb", and a path with no
    // separator, such as "proj.mdb", is its own title.
    const std::size_t slash = path.find_last_of("/\\");
    SetTitle((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
}

void CDocument::AddView(CView* pView)
{
    // A null view and a view that is already listed are ignored, so each view appears at most once
    // and UpdateAllViews calls it once.
    if (!pView || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    m_views.push_back(pView);
    // CView::Create depends on this back pointer being set here, before the view's window exists.
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView)
{
    const auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    // The back pointer is cleared only for a listed view; an unlisted view keeps whatever document
    // it points to.
    pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, void* pHint)
{
    // A view's update may add or remove views: a copy is walked.
    const std::vector<CView*> views = m_views;
    for (CView* pView : views)
        if (pView != pSender && std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
            pView->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    // Only the path is cleared; the title stays as it was.
    m_strPathName.Empty();
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char*)
{
    // The base reads nothing and sets no path; OpenDocumentFile calls SetPathName only after this
    // returns TRUE.
    DeleteContents();
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // The frames of the views go first (with them the views), then the document.
    const bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // not deleted while its frames go
    std::vector<CFrameWnd*> frames;
    for (CView* pView : m_views)
    {
        // Frames are collected before any is destroyed, because destroying a view runs ~CView,
        // which calls RemoveView and changes m_views while it is being walked. Several views in
        // one frame add that frame only once.
        CWnd* w = pView->GetParent();
        // A view whose parent is not a CFrameWnd is left in place and stays attached.
        auto* pFrame = dynamic_cast<CFrameWnd*>(w);
        if (pFrame && std::find(frames.begin(), frames.end(), pFrame) == frames.end())
            frames.push_back(pFrame);
    }
    for (CFrameWnd* pFrame : frames)
        pFrame->DestroyWindow();
    m_bAutoDelete = autoDelete;
    // The contents are cleared only after the views are gone, so no view draws from emptied data.
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

void CDocument::DeleteContents()
{
}

BOOL CDocument::CanCloseFrame(CFrameWnd*)
{
    return TRUE;
}

CView::CView() = default;

CView::~CView()
{
    // Without this, the document's list would keep a pointer to a deleted view.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::Create(CWnd* pParentWnd, CDocument* pDoc, UINT nID)
{
    if (!pParentWnd || !pParentWnd->GetWidget())
        return FALSE;
    // The view is attached before its window is built, so the document is known during creation.
    // On failure it is detached again so the document does not list a view that has no window.
    if (pDoc)
        pDoc->AddView(this);
    if (!CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), pParentWnd, nID))
    {
        if (pDoc)
            pDoc->RemoveView(this);
        return FALSE;
    }
    GetWidget()->setFocusPolicy(Qt::StrongFocus);
    // When the parent is the frame's QMainWindow, the view fills its central area.
    if (auto* main = qobject_cast<QMainWindow*>(pParentWnd->GetWidget()))
        main->setCentralWidget(GetWidget());
    return TRUE;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The document is asked only when the view's own handlers decline; with no document the
    // command is not handled.
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView* pSender, LPARAM, void*)
{
    // OnInitialUpdate passes a null sender, so the first update always invalidates.
    if (pSender != this)
        Invalidate();
}

void CView::OnActivateView(BOOL bActivate, CView*, CView*)
{
    if (bActivate && GetWidget())
        GetWidget()->setFocus();
}

BOOL CView::OnPreparePrinting(CPrintInfo*)
{
    return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*)
{
}

void CView::OnPrepareDC(CDC*, CPrintInfo*)
{
}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    // By default printing draws the same content as the screen, onto the printer's DC.
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*)
{
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // OnPrepareDC runs before OnDraw so an override can set up the DC. A null print info here
    // marks screen painting.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

LRESULT CView::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // CFrameWnd::InitialUpdateFrame sends this message to each view; it is consumed here and not
    // passed on.
    if (msg == WM_INITIALUPDATE)
    {
        OnInitialUpdate();
        return 0;
    }
    return CWnd::DefWindowProc(msg, wParam, lParam);
}

void CView::PostNcDestroy()
{
    // The view's lifetime ends with its window. Only a view whose window was never made is deleted
    // directly, as OnCreateClient does.
    delete this;
}

CDocTemplate::CDocTemplate(UINT nIDResource, DocFactory newDoc, FrameFactory newFrame, ViewFactory newView)
    : m_nIDResource(nIDResource), m_newDoc(std::move(newDoc)), m_newFrame(std::move(newFrame)),
      m_newView(std::move(newView))
{
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    // The base only sets the back pointer; CSingleDocTemplate also records the document as its
    // only one.
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = nullptr;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Only the first document is closed; the single-document template never holds more than one.
    if (CDocument* pDoc = GetFirstDoc())
        pDoc->OnCloseDocument();
}

CDocument* CDocTemplate::CreateNewDocument()
{
    // Without a document factory, no document is made and null is returned.
    CDocument* pDoc = m_newDoc ? m_newDoc() : nullptr;
    if (pDoc)
        AddDocument(pDoc);
    return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc)
{
    CFrameWnd* pFrame = m_newFrame ? m_newFrame() : nullptr;
    if (!pFrame)
        return nullptr;
    CCreateContext context;
    // The context lives on this stack frame; CFrameWnd keeps a pointer to it only while OnCreate
    // runs.
    context.m_pCurrentDoc = pDoc;
    context.m_newView = m_newView;
    // A frame that fails deletes itself as its window goes.
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &context))
        return nullptr;
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The waiting frame is destroyed first, taking its views with it, and then the waiting
    // document is deleted (delete on null does nothing).
    if (m_pAheadFrame)
        m_pAheadFrame->DestroyWindow();
    delete m_pAheadDoc;
    if (m_pOnlyDoc)
    {
        CDocument* pDoc = m_pOnlyDoc;
        RemoveDocument(pDoc);
        // The document is deleted only when no view is attached to it any more.
        if (pDoc->GetViews().empty())
            delete pDoc;
    }
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

CFrameWnd* CSingleDocTemplate::MakeFrameAhead()
{
    // At most one frame waits at a time, and none is made while a document is registered.
    if (m_pOnlyDoc || m_pAheadFrame)
        return nullptr;
    CDocument* pDoc = CreateNewDocument();
    if (!pDoc)
        return nullptr;
    // The template takes the document when the frame is taken.
    RemoveDocument(pDoc);
    // CreateNewDocument registered the document as m_pOnlyDoc. Undoing that keeps GetFirstDoc
    // null, so OpenDocumentFile takes the waiting branch.
    CFrameWnd* pFrame = CreateNewFrame(pDoc);
    if (!pFrame)
    {
        // The frame has already torn itself down, but the document still belongs here and must be
        // freed.
        delete pDoc;
        return nullptr;
    }
    m_pAheadDoc = pDoc;
    m_pAheadFrame = pFrame;
    return pFrame;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible)
{
    // The document comes from one of three sources: the registered document, reused together with
    // the main window's frame; the waiting pair, adopted; or a newly made document.
    CDocument* pDoc = m_pOnlyDoc;
    CFrameWnd* pFrame = nullptr;
    bool bCreated = false;
    if (pDoc)
        pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    else if (m_pAheadDoc)
    {
        pDoc = std::exchange(m_pAheadDoc, nullptr);
        pFrame = std::exchange(m_pAheadFrame, nullptr);
        // The waiting document becomes the template's own only now, as m_pOnlyDoc.
        AddDocument(pDoc);
        bCreated = true;
    }
    else
    {
        pDoc = CreateNewDocument();
        if (!pDoc)
            return nullptr;
        bCreated = true;
    }
    // A reused document gets a new frame when the main window is not a CFrameWnd.
    if (!pFrame)
    {
        pFrame = CreateNewFrame(pDoc);
        if (!pFrame)
        {
            // A reused document stays registered; only one made in this call is deleted.
            if (bCreated)
                delete pDoc;
            return nullptr;
        }
    }
    const BOOL ok = lpszPathName ? pDoc->OnOpenDocument(lpszPathName) : pDoc->OnNewDocument();
    if (!ok)
    {
        // A reused document and frame are kept when loading fails. A created document is deleted,
        // and its destructor's RemoveDocument clears m_pOnlyDoc.
        if (bCreated)
        {
            pFrame->DestroyWindow();
            delete pDoc;
        }
        return nullptr;
    }
    if (lpszPathName)
        pDoc->SetPathName(lpszPathName);
    CWinApp* pApp = AfxGetApp();
    // The first frame made becomes the main window; CFrameWnd::DestroyWindow quits the program
    // when that window goes.
    if (bCreated && pApp && !pApp->m_pMainWnd)
        pApp->m_pMainWnd = pFrame;
    InitialUpdateFrame(pFrame, pDoc, bMakeVisible);
    return pDoc;
}
