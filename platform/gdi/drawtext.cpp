// CDC::DrawText: lines, word breaks, alignment, end ellipsis, prefix characters and DT_CALCRECT.
#include "platform/gdi/dc.h"

#include <QPainter>
#include <QStringList>

#include <vector>

namespace
{
// Applies the prefix rule: an "&" drops itself and keeps the character after it, a doubled "&&"
// keeps one "&", and an "&" at the very end vanishes. Example: "A&&B&C" gives "A&BC".
QString StripPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i)
    {
        if (text[i] == QLatin1Char('&'))
        {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                out += QLatin1Char('&');
            ++i;
            if (i < text.size() && text[i] != QLatin1Char('&'))
                out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// Measures and breaks lines in one font through the text measure; it keeps references to both, so
// the measure and the LOGFONT must outlive it.
class CLayout
{
  public:
    // tabWidth > 0: tabs move to the next multiple of it from the line's start.
    CLayout(const CTextMeasure& measure, const LOGFONT& lf, int tabWidth)
        : m_measure(measure), m_lf(lf), m_tabWidth(tabWidth)
    {
    }
    // Each tab-separated part starts at the next stop after the end of the part before: with stops
    // 32 apart, "ab\tc" where "ab" is 10 wide puts "c" at 32.
    int Width(const QString& s) const
    {
        if (m_tabWidth <= 0 || !s.contains(QLatin1Char('\t')))
            return Plain(s);
        int x = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (int i = 0; i < parts.size(); ++i)
        {
            if (i > 0)
                x = NextTab(x);
            x += Plain(parts[i]);
        }
        return x;
    }
    int NextTab(int x) const
    {
        // Strictly beyond x, so a tab standing at a stop still moves a whole width: from 32 it
        // goes to 64.
        return (x / m_tabWidth + 1) * m_tabWidth;
    }
    bool ExpandsTabs() const
    {
        return m_tabWidth > 0;
    }
    // Greedy breaking at blanks; a word wider than the width stands alone on its line, or with
    // breakWords is broken where the line is full (at least one character a line).
    QStringList Wrap(const QString& paragraph, int width, bool breakWords) const
    {
        QStringList lines;
        const QStringList words = paragraph.split(QLatin1Char(' '));
        QString line;
        bool any = false;
        for (const QString& word : words)
        {
            const QString candidate = any ? line + QLatin1Char(' ') + word : word;
            // The first word of a paragraph is always taken, however wide; a later word goes to a
            // new line only when the line with it would be too wide.
            if (any && Width(candidate) > width)
            {
                lines << line;
                line = word;
            }
            else
                line = candidate;
            any = true;
            // Only a single word too wide for the line reaches this loop; each pass cuts off its
            // longest fitting start, at least one character, so the loop ends.
            while (breakWords && line.size() > 1 && Width(line) > width)
            {
                const qsizetype n = FittingStart(line, width);
                lines << line.left(n);
                line = line.mid(n);
            }
        }
        // The last line is always added, so an empty paragraph gives one empty line and keeps its
        // line height.
        lines << line;
        return lines;
    }
    // The number of characters at the line's start that fit into the width, at least one.
    qsizetype FittingStart(const QString& line, int width) const
    {
        // Binary search over prefix lengths, assuming width grows with length; rounding mid up
        // keeps it ending, and 1 is answered even when one character does not fit.
        qsizetype lo = 1, hi = line.size();
        while (lo < hi)
        {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (Width(line.left(mid)) <= width)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }
    // The longest start of the line that fits with "..." behind it.
    QString Elide(const QString& line, int width) const
    {
        if (Width(line) <= width)
            return line;
        const QString dots = QStringLiteral("...");
        int lo = 0, hi = static_cast<int>(line.size());
        while (lo < hi)
        {
            const int mid = (lo + hi + 1) / 2;
            if (Width(line.left(mid) + dots) <= width)
                lo = mid;
            else
                hi = mid - 1;
        }
        return line.left(lo) + dots;
    }
    // The most of the line's start and end, the end as long as the start or one longer, that
    // fits with "..." between.
    QString ElideMiddle(const QString& line, int width) const
    {
        if (Width(line) <= width)
            return line;
        const QString dots = QStringLiteral("...");
        // n characters are kept, n / 2 from the start and the rest from the end: for n = 5,
        // "abcdefgh" becomes "ab...fgh".
        const auto kept = [&](int n) { return line.left(n / 2) + dots + line.right(n - n / 2); };
        // hi stops one short of the line's length, so a line too wide is always cut; at lo = 0
        // only "..." is left.
        int lo = 0, hi = static_cast<int>(line.size()) - 1;
        while (lo < hi)
        {
            const int mid = (lo + hi + 1) / 2;
            if (Width(kept(mid)) <= width)
                lo = mid;
            else
                hi = mid - 1;
        }
        return kept(lo);
    }

  private:
    int Plain(const QString& s) const
    {
        return s.isEmpty() ? 0 : m_measure.GetTextExtent(m_lf, CString(s.toStdString())).cx;
    }

    const CTextMeasure& m_measure;
    const LOGFONT& m_lf;
    int m_tabWidth;
};
} // namespace

int CDC::DrawText(const char* text, int nCount, RECT* rect, UINT nFormat)
{
    if (!text)
        return 0;
    // A negative count takes the text up to its terminating zero.
    return DrawText(nCount < 0 ? CString(text) : CString(text, nCount), rect, nFormat);
}

int CDC::DrawText(const CString& text, RECT* rect, UINT nFormat)
{
    if (!rect)
        return 0;
    if (IsIdentity())
        return DrawTextDevice(text, rect, nFormat, *m_pFont);
    // Laid out and drawn at the device size of the font; the measures come back logical.
    CRect device = ToDevice(*rect);
    // A mapping with a negative extent turns the rectangle over in device units; normalizing puts
    // left before right and top before bottom again.
    device.NormalizeRect();
    const LOGFONT lf = DeviceLogFont();
    CFont font;
    font.CreateFontIndirect(&lf);
    const int height = DrawTextDevice(text, &device, nFormat, font);
    if (nFormat & DT_CALCRECT)
    {
        rect->right = rect->left + WidthToLogical(device.Width());
        rect->bottom = rect->top + HeightToLogical(device.Height());
    }
    return HeightToLogical(height);
}

int CDC::DrawTextDevice(const CString& text, RECT* rect, UINT nFormat, const CFont& font)
{
    const CRect r(*rect);
    QString all = QString::fromUtf8(text.GetString());
    if (!(nFormat & DT_NOPREFIX))
        all = StripPrefixes(all);

    const LOGFONT& lf = font.LogFont();
    TEXTMETRIC tm;
    m_measure->GetTextMetrics(lf, &tm);
    // Tab stops are eight average character widths apart, at least 8 pixels when the font reports
    // no width; 0 turns tab expansion off.
    const CLayout layout(*m_measure, lf, (nFormat & DT_EXPANDTABS) ? 8 * std::max<int>(1, tm.tmAveCharWidth) : 0);
    const int lineHeight = tm.tmHeight;

    QStringList lines;
    if (nFormat & DT_SINGLELINE)
        lines << all;
    else
    {
        // Carriage returns are dropped so that CR LF breaks a line once; with DT_SINGLELINE line
        // breaks stay in the text and nothing is split.
        all.remove(QLatin1Char('\r'));
        for (const QString& paragraph : all.split(QLatin1Char('\n')))
        {
            if (nFormat & DT_WORDBREAK)
                lines << layout.Wrap(paragraph, r.Width(), (nFormat & DT_EDITCONTROL) != 0);
            else
                lines << paragraph;
        }
    }
    // Ellipsis is applied to each line after wrapping, and path ellipsis wins when both flags are
    // set.
    if (nFormat & DT_PATH_ELLIPSIS)
        for (QString& line : lines)
            line = layout.ElideMiddle(line, r.Width());
    else if (nFormat & DT_END_ELLIPSIS)
        for (QString& line : lines)
            line = layout.Elide(line, r.Width());

    // Each line is measured once, and only when its width matters: measuring shapes the text.
    const bool bWidths = (nFormat & (DT_CALCRECT | DT_RIGHT | DT_CENTER)) != 0 || m_bkMode == OPAQUE;
    // Unmeasured lines keep width 0; below, widths are read only for alignment and the opaque
    // background, the cases that measure them.
    std::vector<int> widths(static_cast<std::size_t>(lines.size()), 0);
    int widest = 0;
    for (qsizetype i = 0; bWidths && i < lines.size(); ++i)
    {
        widths[static_cast<std::size_t>(i)] = layout.Width(lines[i]);
        widest = std::max(widest, widths[static_cast<std::size_t>(i)]);
    }
    const int total = lineHeight * static_cast<int>(lines.size());

    int y = r.top;
    if (nFormat & DT_SINGLELINE)
    {
        if (nFormat & DT_VCENTER)
            y = r.top + (r.Height() - lineHeight) / 2;
        else if (nFormat & DT_BOTTOM)
            y = r.bottom - lineHeight;
    }

    // The calculated rectangle and the answer cover the stacked lines alone, without the offset
    // for DT_VCENTER or DT_BOTTOM, and nothing is drawn.
    if (nFormat & DT_CALCRECT)
    {
        rect->right = r.left + widest;
        rect->bottom = r.top + total;
        return total;
    }

    if (m_painter)
    {
        m_painter->save();
        // An existing clip, such as a widget's paint region, is narrowed rather than replaced; an
        // inverted rectangle clips to nothing.
        if (!(nFormat & DT_NOCLIP))
            m_painter->setClipRect(QRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height())),
                                   m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        m_painter->setFont(font.GetQFont());
        m_painter->setPen(NPlat::ToQColor(m_textColor));
        int lineTop = y;
        for (qsizetype i = 0; i < lines.size(); ++i)
        {
            const QString& line = lines[i];
            const int w = widths[static_cast<std::size_t>(i)];
            int x = r.left;
            if (nFormat & DT_RIGHT)
                x = r.right - w;
            else if (nFormat & DT_CENTER)
                x = r.left + (r.Width() - w) / 2;
            if (m_bkMode == OPAQUE)
                m_painter->fillRect(QRect(x, lineTop, w, lineHeight), NPlat::ToQColor(m_bkColor));
            if (layout.ExpandsTabs())
            {
                int dx = 0;
                const QStringList parts = line.split(QLatin1Char('\t'));
                for (int k = 0; k < parts.size(); ++k)
                {
                    if (k > 0)
                        dx = layout.NextTab(dx);
                    m_painter->drawText(QPoint(x + dx, lineTop + tm.tmAscent), parts[k]);
                    dx += layout.Width(parts[k]);
                }
            }
            else
                m_painter->drawText(QPoint(x, lineTop + tm.tmAscent), line);
            lineTop += lineHeight;
        }
        m_painter->restore();
    }
    return (y - r.top) + total;
}
