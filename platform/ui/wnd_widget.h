// The widget behind a CWnd made by Create: forwards Qt's events to the window.
#pragma once

#include <QWidget>

class CWnd;

class CWndWidget : public QWidget
{
  public:
    CWndWidget(CWnd* owner, QWidget* parent);
    void Release()
    {
        m_pOwner = nullptr;
    }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    CWnd* m_pOwner;
};
