/*
 * Turns LOGFONT descriptions into QFonts and answers text measures for them. BuildFont maps a few
 * common face names to substitute families, sets weight and style, and turns the GDI height rules
 * into a pixel size. Entry keeps each built font and its metrics in a process-wide map keyed by
 * the LOGFONT's bytes; CFont::CreateFontIndirect, NPlat::ToQFont and the shared font-metrics
 * measure all read from it. The same file creates pens, brushes and the stock objects, and fills
 * face names and the application's message font into a LOGFONT.
 */
#include "platform/gdi/font.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace
{
struct SFaceAlias
{
    const char* face;
    const char* resolved;
    QFont::StyleHint hint;
};

const SFaceAlias kFaceAliases[] = {
    {"Courier New", "Liberation Mono", QFont::Monospace},
    {"Courier", "Liberation Mono", QFont::Monospace},
    {"Arial", "Liberation Sans", QFont::SansSerif},
    {"Times New Roman", "Liberation Serif", QFont::Serif},
};

const SFaceAlias* FindAlias(const char* face)
{
    for (const auto& a : kFaceAliases)
        if (QString::fromUtf8(face).compare(QString::fromUtf8(a.face), Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

int DefaultPixelSize()
{
    const int px = QFontInfo(QGuiApplication::font()).pixelSize();
    return px > 0 ? px : 12;
}

QFont BuildFont(const LOGFONT& lf)
{
    QFont font;
    const SFaceAlias* alias = FindAlias(lf.lfFaceName);
    if (alias)
    {
        // The substitute family comes first and the named face after it as a fallback.
        font.setFamilies({QString::fromUtf8(alias->resolved), QString::fromUtf8(alias->face)});
        font.setStyleHint(alias->hint);
    }
    else if (lf.lfFaceName[0])
        font.setFamilies({QString::fromUtf8(lf.lfFaceName)});
    else
        font.setFamilies(QGuiApplication::font().families());

    // A weight of 0 or less means normal; others are clamped to 1..1000 and passed as a Qt weight
    // on that same scale.
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // Whole-pixel advances and no kerning, as GDI measures and draws: a text is as wide as its
    // characters, and Latin text is laid out without the shaper.
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);

    // A negative height is the character height in pixels; 0 takes the application font's size.
    if (lf.lfHeight < 0)
        font.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight == 0)
        font.setPixelSize(DefaultPixelSize());
    else
    {
        // A positive height is the cell height (ascent + descent): scale the character size to it.
        font.setPixelSize(lf.lfHeight);
        const int cell = QFontMetrics(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(double(lf.lfHeight) * lf.lfHeight / cell))));
    }
    return font;
}

std::string Key(const LOGFONT& lf)
{
    // Every byte of the LOGFONT is part of the key, face-name bytes after the terminator included,
    // so LOGFONTs differing only there get separate entries.
    return std::string(reinterpret_cast<const char*>(&lf), sizeof(LOGFONT));
}

// The fonts and metrics of the LOGFONTs met so far: building a QFont and its metrics costs more
// than the measuring itself, and a grid measures in a handful of fonts.
struct SFontEntry
{
    QFont font;
    QFontMetrics metrics;
    // Without the weight, which is the LOGFONT's; taken when first asked for, as it loads the font
    // (a font made for a window that is not painted yet is not loaded for it).
    std::optional<TEXTMETRIC> tm;
};

TEXTMETRIC MetricsOf(const QFont& font, const QFontMetrics& m)
{
    TEXTMETRIC tm;
    tm.tmAscent = m.ascent();
    tm.tmDescent = m.descent();
    tm.tmHeight = m.ascent() + m.descent();
    // Internal leading is the cell height less the pixel size the font actually got: ascent 12 and
    // descent 3 at size 13 give 2.
    tm.tmInternalLeading = std::max(0, tm.tmHeight - QFontInfo(font).pixelSize());
    tm.tmExternalLeading = std::max(0, m.leading());
    tm.tmAveCharWidth = m.averageCharWidth();
    tm.tmMaxCharWidth = m.maxWidth();
    return tm;
}

SFontEntry& Entry(const LOGFONT& lf)
{
    // Entries are never removed and std::map nodes do not move, so the references handed out stay
    // valid for the program's life.
    static std::map<std::string, SFontEntry> cache;
    const std::string key = Key(lf);
    auto it = cache.find(key);
    if (it == cache.end())
    {
        QFont font = BuildFont(lf);
        const QFontMetrics metrics(font);
        it = cache.emplace(key, SFontEntry{font, metrics, std::nullopt}).first;
    }
    return it->second;
}

class CFontMetricsMeasure : public CTextMeasure
{
  public:
    CSize GetTextExtent(const LOGFONT& lf, const CString& text) const override
    {
        const QFontMetrics& m = Entry(lf).metrics;
        return {m.horizontalAdvance(QString::fromUtf8(text.GetString())), m.height()};
    }
    void GetTextMetrics(const LOGFONT& lf, TEXTMETRIC* tm) const override
    {
        SFontEntry& entry = Entry(lf);
        if (!entry.tm)
            entry.tm = MetricsOf(entry.font, entry.metrics);
        *tm = *entry.tm;
        tm->tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    }
};
} // namespace

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return FALSE;
    m_lf = *lf;
    // Terminates the face name within its array before the copy becomes the cache key, so later
    // lookups with m_lf hit the same entry.
    m_lf.lfFaceName[LF_FACESIZE - 1] = 0;
    m_font = Entry(m_lf).font;
    m_bCreated = true;
    return TRUE;
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    if (!m_bCreated || !lf)
        return 0;
    *lf = m_lf;
    return static_cast<int>(sizeof(LOGFONT));
}

BOOL CPen::CreatePen(int nStyle, int nWidth, COLORREF color)
{
    m_style = nStyle;
    // Negative widths become 0, which is drawn one pixel wide.
    m_width = std::max(0, nWidth);
    m_color = color;
    m_bCreated = true;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    m_color = color;
    m_bHollow = false;
    m_bCreated = true;
    return TRUE;
}

// Each stock object is built once on the first call and lives until the program ends, so callers
// get the same pointer every time; an unknown index answers nullptr.
CGdiObject* StockObject(int nIndex)
{
    static CBrush white(RGB(255, 255, 255));
    static CBrush black(RGB(0, 0, 0));
    static CBrush ltGray(RGB(192, 192, 192));
    static CBrush gray(RGB(128, 128, 128));
    static CBrush dkGray(RGB(64, 64, 64));
    static CBrush hollow = [] {
        CBrush b(0);
        b.m_bHollow = true;
        return b;
    }();
    static CPen whitePen(PS_SOLID, 0, RGB(255, 255, 255));
    static CPen blackPen(PS_SOLID, 0, RGB(0, 0, 0));
    static CPen nullPen(PS_NULL, 0, 0);
    switch (nIndex)
    {
    case WHITE_BRUSH:
        return &white;
    case BLACK_BRUSH:
        return &black;
    case LTGRAY_BRUSH:
        return &ltGray;
    case GRAY_BRUSH:
        return &gray;
    case DKGRAY_BRUSH:
        return &dkGray;
    case NULL_BRUSH:
        return &hollow;
    case WHITE_PEN:
        return &whitePen;
    case BLACK_PEN:
        return &blackPen;
    case NULL_PEN:
        return &nullPen;
    default:
        return nullptr;
    }
}

namespace NPlat
{
QFont ToQFont(const LOGFONT& lf)
{
    return Entry(lf).font;
}

CString ResolveFaceName(const char* face)
{
    // A null face is looked up as the empty name, which has no alias.
    const SFaceAlias* alias = FindAlias(face ? face : "");
    return alias ? CString(alias->resolved) : CString(face);
}

void SetFaceName(LOGFONT& lf, const char* face)
{
    // The whole array is zeroed, so the bytes after the name, which are part of the font cache
    // key, are always the same.
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    if (!face)
        return;
    // Cut at a character boundary so that the name stays valid UTF-8.
    std::size_t n = std::min<std::size_t>(std::strlen(face), LF_FACESIZE - 1);
    // Steps back while the byte at the cut is a UTF-8 continuation byte, so a character cut in two
    // is left out whole; a name that needs no cut never enters the loop.
    while (n > 0 && n < std::strlen(face) && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(lf.lfFaceName, face, n);
}

LOGFONT MessageLogFont()
{
    const QFont app = QGuiApplication::font();
    const QFontInfo info(app);
    LOGFONT lf;
    // Negative, so the height is the character size in pixels; 12 when the application font
    // reports no pixel size.
    lf.lfHeight = -(info.pixelSize() > 0 ? info.pixelSize() : 12);
    lf.lfWeight = info.weight() > 0 ? info.weight() : FW_NORMAL;
    lf.lfItalic = info.italic() ? 1 : 0;
    SetFaceName(lf, info.family().toUtf8().constData());
    return lf;
}
} // namespace NPlat

const CTextMeasure& CTextMeasure::FontMetrics()
{
    // One measure shared by all callers, built on first use.
    static const CFontMetricsMeasure measure;
    return measure;
}
