/*
 * Turns a module's type and live input and output words into German diagnosis lines, each ending
 * in CR LF. DamperText picks at most one line per damper from a text table, and MldrDiagnosis
 * chooses the table and which bits feed it. "Tirl" and "Rusk" check one feedback pair against the
 * second output, "Tirlo" checks two pairs against outputs 1 and 2, "DISPQ" reports two input
 * flags, and "Pelwen" and "Pelzan" report the supply flag.
 */
#include "editors/mldr_diag.h"

namespace
{
// The texts for one damper: closed feedback on the first input of the pair, open feedback on the
// second, driven by one relay.
struct SDamperTexts
{
    const char* pszBoth;
    const char* pszClosedRelayOnFed; // the third input is on (single damper only), else null
    const char* pszClosedRelayOn;
    const char* pszMoving;
    const char* pszOpenRelayOff;
    const char* pszNoClosed;
};

constexpr SDamperTexts kSingle{
    "ZU und AUF-Meldung liegen gleichzeitig an !\r\n",
    "Klappe ist geschlossen obwohl das Relais eingeschaltet ist !\r\n",
    "Klappe ist geschlossen ! Stromausfall / Sicherung ?\r\n",
    "Klappe fährt noch!\r\n",
    "Klappe bleibt offen obwohl Relais abgeschaltet wurde !\r\n",
    "ZU-Rückmeldung fehlt oder Klappe fährt noch zu !!!\r\n",
};

constexpr SDamperTexts kFirstOfTwo{
    "1.Ausgang: ZU und AUF-Meldung (E1+E2) liegen gleichzeitig an !\r\n",
    nullptr,
    "1.Ausgang: Klappe ist geschlossen (E1) obwohl das Relais eingeschaltet ist !\r\n",
    "1.Ausgang: Klappe fährt noch!\r\n",
    "1.Ausgang: Klappe bleibt offen (E2) obwohl Relais abgeschaltet wurde !\r\n",
    "1.Ausgang: ZU-Rückmeldung (E1) fehlt oder Klappe fährt noch zu !!!\r\n",
};

constexpr SDamperTexts kSecondOfTwo{
    "2.Ausgang: ZU und AUF-Meldung (E3+E4) liegen gleichzeitig an !\r\n",
    nullptr,
    "2.Ausgang: Klappe ist geschlossen (E3) obwohl das Relais eingeschaltet ist !\r\n",
    "2.Ausgang: Klappe fährt noch!\r\n",
    "2.Ausgang: Klappe bleibt offen (E4) obwohl Relais abgeschaltet wurde !\r\n",
    "2.Ausgang: ZU-Rückmeldung (E3) fehlt oder Klappe fährt noch zu !!!\r\n",
};

// c: the feedback pair (bit 0 closed, bit 1 open); bThirdInput only matters where the texts have
// a variant for it.
const char* DamperText(const SDamperTexts& t, DWORD c, bool bRelayOn, bool bThirdInput)
{
    // Both feedback bits set is reported whatever the relay state.
    if (c == 3)
        return t.pszBoth;
    if (bRelayOn)
    {
        // The third-input variant is used only where the table has one; the two-damper tables hold
        // null there, so they fall back to pszClosedRelayOn.
        if (c == 1)
            return t.pszClosedRelayOnFed && bThirdInput ? t.pszClosedRelayOnFed : t.pszClosedRelayOn;
        if (c == 0)
            return t.pszMoving;
        // Relay on with only the open feedback (c == 2) is the expected state and gives no line;
        // likewise relay off with only closed (c == 1) below.
        return nullptr;
    }
    if (c == 2)
        return t.pszOpenRelayOff;
    if (c == 0)
        return t.pszNoClosed;
    return nullptr;
}

void Append(CString& s, const char* psz)
{
    if (psz)
        s += psz;
}
} // namespace

CString MldrDiagnosis(const CString& strTyp, DWORD nInputs, DWORD nOutputs, bool bSupplyFail)
{
    CString s;
    // Example: nInputs 5 and nOutputs 2 give c 1, relay on and third input on, so the result is
    // pszClosedRelayOnFed.
    if (strTyp == "Tirl" || strTyp == "Rusk")
        Append(s, DamperText(kSingle, nInputs & 3, (nOutputs & 2) != 0, (nInputs & 4) != 0));
    else if (strTyp == "Tirlo")
    {
        Append(s, DamperText(kFirstOfTwo, nInputs & 3, (nOutputs & 1) != 0, false));
        // The second pair is inputs 3 and 4: nInputs 8 gives (8 >> 2) & 3 = 2, open feedback.
        Append(s, DamperText(kSecondOfTwo, (nInputs >> 2) & 3, (nOutputs & 2) != 0, false));
    }
    else if (strTyp == "DISPQ")
    {
        // Bits 16 and 17 are inputs 17 and 18.
        if (nInputs & 0x10000)
            s += "Tastensperre ist aktiviert !\r\n";
        if (nInputs & 0x20000)
            s += "Lampentest aktiviert !\r\n";
    }
    else if ((strTyp == "Pelwen" || strTyp == "Pelzan") && bSupplyFail)
        s += "FEHLER: +24V Versorgung ausgefallen !!!\r\n";
    return s;
}
