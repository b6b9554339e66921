/*
 * Maps the run status codes and the position test-state codes to their German display texts and
 * back, through small lookup tables. A text lookup returns the first entry whose code matches, and
 * a code lookup returns the first entry whose text matches. A missing code gives "ASSERT", and an
 * unknown text gives the caller's fallback code. Assignment clears the target first and copies
 * every field except the name and the user code, which only TakeWhole carries over.
 */
#include "maintenance/wrtn_card.h"

namespace
{

struct CText
{
    int nCode;
    const char* pszText;
};

// In the order in which a text is looked up.
constexpr CText c_status[] = {{eWrtnStatusNew, "neu"},
                              {eWrtnStatusRunning, "Wartung läuft..."},
                              {eWrtnStatusAborted, "abgebrochen"},
                              {eWrtnStatusOk, "in Ordnung"},
                              {eWrtnStatusFaulty, "fehlerhaft"},
                              {eWrtnStatusTimeout, "Timeout"},
                              {eWrtnStatusExtTimeout, "Externer Zugriff-Timeout"},
                              {eWrtnStatusCheckError, "Prüfungsfehler"},
                              {eWrtnStatusNoBus, "Modul ohne Busposition"},
                              {eWrtnStatusGone, "Klappe nicht mehr im Projekt"},
                              {eWrtnStatusLinkLost, "Verbindung unterbrochen"}};

// Only these states can be turned back into a code by GetStateCode.
constexpr CText c_states[] = {{ePosIdle, "Leergang"},
                              {ePosPrepare, "Vorbereitung der Anlage"},
                              {ePosWaitCond, "Warten auf Bedingung"},
                              {ePosOutputSet, "gestartet"},
                              {ePosLz1Moved, "LZ 1: Motorzustand geändert"},
                              {ePosLz1First, "LZ 1: erster Endschalter"},
                              {ePosLz1Second, "LZ 1: zweiter Endschalter"},
                              {ePosLz1WaitStop, "LZ 1: Warten auf Anschlag"},
                              {ePosLz2Moved, "LZ 2: Motorzustand geändert"},
                              {ePosLz2First, "LZ 2: erster Endschalter"},
                              {ePosLz2Second, "LZ 2: zweiter Endschalter"},
                              {ePosDone, "Prüfung abgeschlossen"},
                              {ePosAborted, "Abbruch"},
                              {ePosError, "Fehler aufgetreten"}};
// States that are shown but never looked up by their text.
constexpr CText c_shownStates[] = {{ePosStartDelay, "Start-Verzögerung %ds"},
                                   {ePosMark, "Kennzeichnet für Wartung"},
                                   {ePosVerifyMark, "Wartungskennzeichnung wird verifiziert"}};

// Scans the table in order; nullptr when no entry has the code, for example for ePosReadStart or
// ePosUnmarked.
template <std::size_t N> const char* TextOf(const CText (&table)[N], int nCode)
{
    for (const CText& entry : table)
        if (entry.nCode == nCode)
            return entry.pszText;
    return nullptr;
}

// Compares the text with each entry in table order; nNone when none matches.
template <std::size_t N> int CodeOf(const CText (&table)[N], const CString& strText, int nNone)
{
    for (const CText& entry : table)
        if (strText == entry.pszText)
            return entry.nCode;
    return nNone;
}

} // namespace

bool CWrtnCard::CPos::HasInitialValue(int nState, int nPrevState)
{
    if (nState == ePosIdle)
        return false;
    // An idle position has no initial value, and an aborted or failed one has one unless it came
    // straight from idle. Example: ePosError after ePosLz1Moved gives true, while ePosError after
    // ePosIdle gives false.
    return !((nState == ePosAborted || nState == ePosError) && nPrevState == ePosIdle);
}

CString CWrtnCard::CPos::GetResultText() const
{
    return CWrtnCard::GetStatusText(m_nStatus);
}

CString CWrtnCard::CPos::GetStateText(int nDelayLeft) const
{
    return GetStateText(m_nState, nDelayLeft);
}

CString CWrtnCard::CPos::GetPrevStateText() const
{
    return GetStateText(m_nPrevState, 0);
}

CString CWrtnCard::CPos::GetStateText(int nState, int nDelayLeft)
{
    if (const char* psz = TextOf(c_states, nState))
        return psz;
    // The start-delay text is a format with a %d filled with the seconds left: 12 gives
    // "Start-Verzögerung 12s".
    if (nState == ePosStartDelay)
    {
        CString strText;
        strText.Format(TextOf(c_shownStates, nState), nDelayLeft);
        return strText;
    }
    if (const char* psz = TextOf(c_shownStates, nState))
        return psz;
    // States in neither table, such as ePosReadStart or ePosUnmarked, show this placeholder.
    return "ASSERT";
}

int CWrtnCard::CPos::GetStateCode(const CString& strText)
{
    // Only c_states is searched, so the texts in c_shownStates come back as ePosUnknown.
    return CodeOf(c_states, strText, ePosUnknown);
}

CWrtnCard::CWrtnCard(const CWrtnCard& other) : NMr::CCard(other)
{
    *this = other;
}

CWrtnCard& CWrtnCard::operator=(const CWrtnCard& other)
{
    if (this == &other)
        return *this;
    // Clearing first empties the user code, which is not copied below, and leaves the target's own
    // name untouched.
    CWrtnCard::Clear();
    m_nCid = other.m_nCid;
    m_tDatum = other.m_tDatum;
    m_nPrecision = other.m_nPrecision;
    m_bSingle = other.m_bSingle;
    m_bsk = other.m_bsk;
    m_erk = other.m_erk;
    m_tsTimeout = other.m_tsTimeout;
    m_nRt1EndWait = other.m_nRt1EndWait;
    m_nStatus = other.m_nStatus;
    m_arrPos = other.m_arrPos;
    m_nMtId = other.m_nMtId;
    m_strMtCode = other.m_strMtCode;
    m_bAutoStart = other.m_bAutoStart;
    m_tNextMaintDate = other.m_tNextMaintDate;
    return *this;
}

void CWrtnCard::TakeWhole(const CWrtnCard& other)
{
    *this = other;
    m_strName = other.m_strName;
    m_strUserCode = other.m_strUserCode;
}

void CWrtnCard::Clear()
{
    m_nCid = 0;
    m_strUserCode.Empty();
    m_nPrecision = 0;
    m_bSingle = FALSE;
    m_nMtId = 0;
    m_strMtCode.Empty();
    m_bAutoStart = FALSE;
    m_arrPos.clear();
}

void CWrtnCard::CopyFrom(const NMr::CCard&)
{
}

BOOL CWrtnCard::IsEqual(const NMr::CCard&) const
{
    return TRUE;
}

CString CWrtnCard::GetStatusText(int nStatus)
{
    const char* psz = TextOf(c_status, nStatus);
    // A code without an entry, including eWrtnStatusUnknown, shows "ASSERT".
    return psz ? psz : "ASSERT";
}

int CWrtnCard::GetStatusCode(const CString& strText)
{
    return CodeOf(c_status, strText, eWrtnStatusUnknown);
}
