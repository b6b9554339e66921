/*
 * Holds clipboard data as byte strings keyed by format and moves the text format to and from the
 * Qt clipboard. A data source caches bytes per format, and SetClipboard publishes only CF_TEXT, as
 * UTF-8 text. A data object takes a snapshot of the clipboard's text in AttachClipboard, and
 * IsDataAvailable and GetData then read that snapshot. Both sides do nothing without a
 * QGuiApplication.
 */
#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void COleDataSource::CacheData(UINT cfFormat, std::string bytes)
{
    if (cfFormat == CF_TEXT)
    {
        // Cutting at the first NUL and then appending one leaves exactly one closing NUL: "ab\0cd"
        // is kept as "ab\0".
        const std::size_t end = bytes.find('\0');
        if (end != std::string::npos)
            bytes.resize(end);
        bytes.push_back('\0');
    }
    m_data[cfFormat] = std::move(bytes);
}

const std::string* COleDataSource::GetData(UINT cfFormat) const
{
    const auto it = m_data.find(cfFormat);
    return it == m_data.end() ? nullptr : &it->second;
}

void COleDataSource::SetClipboard() const
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    auto* mime = new QMimeData;
    if (const std::string* text = GetData(CF_TEXT))
        mime->setText(QString::fromUtf8(text->c_str()));
    QGuiApplication::clipboard()->setMimeData(mime);
}

BOOL COleDataObject::AttachClipboard()
{
    m_bAttached = false;
    m_bHasText = false;
    m_text.clear();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return FALSE;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    m_bAttached = true;
    if (mime && mime->hasText())
    {
        m_bHasText = true;
        m_text = mime->text().toStdString();
        const std::size_t end = m_text.find('\0');
        if (end != std::string::npos)
            m_text.resize(end);
    }
    return TRUE;
}

BOOL COleDataObject::IsDataAvailable(UINT cfFormat) const
{
    return m_bAttached && cfFormat == CF_TEXT && m_bHasText ? TRUE : FALSE;
}

std::string COleDataObject::GetData(UINT cfFormat) const
{
    if (!IsDataAvailable(cfFormat))
        return {};
    return m_text + '\0';
}
