// The widget of the IP address control (platform/ui/ipaddress.h), for the dialog builder and the
// window texts of the layer.
#pragma once

#include "platform/base/wintypes.h"

#include <QFrame>

#include <array>

class QLineEdit;

namespace NPlat
{

class CIpAddressWidget : public QFrame
{
  public:
    // Notifications go to the window hOwner with the control id nId.
    CIpAddressWidget(QWidget* parent, HWND hOwner, int nId);

    // -1 for a blank field.
    int Field(int nField) const;
    int FilledCount() const;
    DWORD Address() const;
    // Set by the program: nobody is told.
    void SetAddress(DWORD dwAddress);
    void Clear();
    void FocusField(int nField);
    // "a.b.c.d" (blank fields empty); setting parses such a text.
    QString Text() const;
    void SetText(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int IndexOf(const QObject* field) const;
    // Leaves the field: a value above 255 becomes 255; a change the user made is told.
    void LeaveField(int nField);
    void Notify(UINT code, int nField);

    std::array<QLineEdit*, 4> m_fields{};
    std::array<QString, 4> m_entered; // each field's text when it was entered
    int m_nCurrent = 0;
    bool m_bForwarding = false; // a key goes from the box to a field
    HWND m_hOwner;
    int m_nId;
};

} // namespace NPlat
