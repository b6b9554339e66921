// A small single-document program for the frame tests: a document, a view and a frame with a
// menu, accelerators, a toolbar and a status bar, and an application; each records the
// commands it ran in one log.
#pragma once

#include "platform/base/stdids.h"
#include "platform/ui/docview.h"
#include "platform/ui/frame.h"
#include "platform/ui/winapp.h"

#include <memory>
#include <string>
#include <vector>

namespace NTest
{

// Commands of the test program: who handles them is in their names.
enum
{
    ID_T_VIEW = 40001,
    ID_T_DOC = 40002,
    ID_T_FRAME = 40003,
    ID_T_APP = 40004,
    ID_T_ALL = 40005,       // view, document, frame and application
    ID_T_DOC_FRAME = 40006, // document and frame
    ID_T_FRAME_APP = 40007, // frame and application
    ID_T_NONE = 40008,      // nobody
    ID_T_LOCKED = 40009,    // the application runs it, the view's update handler decides
    ID_T_CHECKED = 40010,   // the frame runs it; checked and renamed by its update handler
    ID_T_RES = 128,
};

struct CLog
{
    std::vector<std::string> lines;
    void Add(const std::string& line)
    {
        lines.push_back(line);
    }
    std::string Last() const
    {
        return lines.empty() ? std::string() : lines.back();
    }
};

class CTestDoc : public CDocument
{
  public:
    explicit CTestDoc(CLog& log);
    ~CTestDoc() override;
    BOOL OnOpenDocument(const char* lpszPathName) override;
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;

    bool m_bRefuseClose = false;

  private:
    void OnCmd(UINT nID);
    CLog& m_log;
};

class CTestView : public CView
{
  public:
    explicit CTestView(CLog& log);
    ~CTestView() override;
    void OnInitialUpdate() override;

    bool m_bLocked = true; // ID_T_LOCKED is disabled

  protected:
    void OnDraw(CDC*) override
    {
    }

  private:
    void OnCmd(UINT nID);
    void OnUpdateLocked(CCmdUI* pCmdUI);
    CLog& m_log;
};

class CTestFrame : public CFrameWnd
{
  public:
    explicit CTestFrame(CLog& log);
    ~CTestFrame() override;

    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    int m_nChecked = 0;

  protected:
    const NMenu::CMenuTemplate* GetMenuResource() const override;
    const NMenu::CAccelTemplate* GetAccelResource() const override;
    int OnCreate() override;

  private:
    void OnCmd(UINT nID);
    void OnUpdateChecked(CCmdUI* pCmdUI);
    CLog& m_log;
};

class CTestApp : public CWinApp
{
  public:
    explicit CTestApp(CLog& log);
    // The template of the test program; OpenDocumentFile makes the frame.
    void AddTemplate();

  private:
    void OnCmd(UINT nID);
    CLog& m_log;
};

// "view 40001": who ran which command.
std::string Ran(const char* who, UINT nID);

} // namespace NTest
