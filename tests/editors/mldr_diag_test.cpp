// The module diagnosis from type, input word, output word and supply flag.
#include "editors/mldr_diag.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

// One table row: the module type, the live input and output words and the supply flag handed to
// the diagnosis, plus the text it must produce; name also becomes the test's suffix.
struct SDiagCase
{
    const char* name;
    // Type as given; the cases expect an exact, case-sensitive match ("TIRL" yields nothing),
    // "Rusk" to behave like "Tirl", and an empty type to yield nothing.
    const char* typ;
    // Bit n-1 stands for input n: 0x5 sets inputs 1 and 3, and 0x30000 sets inputs 17 and 18 of
    // the display module.
    DWORD inputs;
    // Same bit layout for outputs: 0x2 is output 2, the single damper's relay; with "Tirlo", 0x1
    // and 0x2 are the relays of the first and second damper.
    DWORD outputs;
    // Only the "Pelwen" and "Pelzan" cases expect text from this flag; every other type ignores
    // it.
    bool supplyFail;
    // Whole expected text: each message ends in CR LF, several messages are concatenated in order,
    // and the text is empty when there is nothing to report.
    const char* text;
};

// Googletest finds this overload by argument-dependent lookup and uses it to print a parameter in
// failure messages; printing only the name keeps those messages short and readable.
void PrintTo(const SDiagCase& c, std::ostream* os)
{
    *os << c.name;
}

class MldrDiagnosis : public ::testing::TestWithParam<SDiagCase>
{
};

TEST_P(MldrDiagnosis, TextFromTheLiveWords)
{
    const SDiagCase& c = GetParam();
    // The leading :: reaches the global MldrDiagnosis, which the fixture class of the same name
    // hides here; wrapping text in std::string makes EXPECT_EQ compare contents rather than
    // pointers.
    EXPECT_EQ(::MldrDiagnosis(c.typ, c.inputs, c.outputs, c.supplyFail).Str(), std::string(c.text));
}

// Single damper: input 1 closed, input 2 open, input 3 the supply, output 2 the relay.
INSTANTIATE_TEST_SUITE_P(
    Cases, MldrDiagnosis,
    ::testing::Values(
        SDiagCase{"BothFeedbacksRelayOff", "Tirl", 0x3, 0x0, false, "ZU und AUF-Meldung liegen gleichzeitig an !\r\n"},
        SDiagCase{"BothFeedbacksRelayOn", "Tirl", 0x7, 0x2, false, "ZU und AUF-Meldung liegen gleichzeitig an !\r\n"},
        SDiagCase{"ClosedRelayOnWithInput3", "Tirl", 0x5, 0x2, false,
                  "Klappe ist geschlossen obwohl das Relais eingeschaltet ist !\r\n"},
        SDiagCase{"ClosedRelayOnWithoutInput3", "Tirl", 0x1, 0x2, false,
                  "Klappe ist geschlossen ! Stromausfall / Sicherung ?\r\n"},
        SDiagCase{"MovingOpen", "Tirl", 0x0, 0x2, false, "Klappe fährt noch!\r\n"},
        SDiagCase{"OpenRelayOnIsFine", "Tirl", 0x2, 0x2, false, ""},
        SDiagCase{"OpenRelayOff", "Tirl", 0x2, 0x0, false, "Klappe bleibt offen obwohl Relais abgeschaltet wurde !\r\n"},
        SDiagCase{"NoFeedbackRelayOff", "Tirl", 0x0, 0x0, false, "ZU-Rückmeldung fehlt oder Klappe fährt noch zu !!!\r\n"},
        SDiagCase{"ClosedRelayOffIsFine", "Tirl", 0x1, 0x0, false, ""},
        SDiagCase{"OtherRelayBitIgnored", "Tirl", 0x1, 0x1, false, ""},
        SDiagCase{"RuskAsTirl", "Rusk", 0x0, 0x0, false, "ZU-Rückmeldung fehlt oder Klappe fährt noch zu !!!\r\n"},
        SDiagCase{"TypeComparedExactly", "TIRL", 0x0, 0x0, false, ""},
        SDiagCase{"SupplyFlagIgnoredForDampers", "Tirl", 0x1, 0x0, true, ""},
        // Two dampers: inputs 1/2 with output 1, inputs 3/4 with output 2.
        SDiagCase{"TwoDampersBothReport", "Tirlo", 0xB, 0x0, false,
                  "1.Ausgang: ZU und AUF-Meldung (E1+E2) liegen gleichzeitig an !\r\n"
                  "2.Ausgang: Klappe bleibt offen (E4) obwohl Relais abgeschaltet wurde !\r\n"},
        SDiagCase{"TwoDampersClosedRelaysOnNoInput3Variant", "Tirlo", 0x5, 0x3, false,
                  "1.Ausgang: Klappe ist geschlossen (E1) obwohl das Relais eingeschaltet ist !\r\n"
                  "2.Ausgang: Klappe ist geschlossen (E3) obwohl das Relais eingeschaltet ist !\r\n"},
        SDiagCase{"TwoDampersSecondOnly", "Tirlo", 0x0, 0x2, false,
                  "1.Ausgang: ZU-Rückmeldung (E1) fehlt oder Klappe fährt noch zu !!!\r\n"
                  "2.Ausgang: Klappe fährt noch!\r\n"},
        SDiagCase{"TwoDampersFine", "Tirlo", 0x6, 0x1, false, ""},
        SDiagCase{"TwoDampersSecondBoth", "Tirlo", 0xE, 0x1, false,
                  "2.Ausgang: ZU und AUF-Meldung (E3+E4) liegen gleichzeitig an !\r\n"},
        // Display module: key lock on input 17, lamp test on input 18.
        SDiagCase{"DisplayKeyLockAndLampTest", "DISPQ", 0x30000, 0x0, false,
                  "Tastensperre ist aktiviert !\r\nLampentest aktiviert !\r\n"},
        SDiagCase{"DisplayLampTest", "DISPQ", 0x2FFFF, 0x0, false, "Lampentest aktiviert !\r\n"},
        SDiagCase{"DisplayQuiet", "DISPQ", 0xFFFF, 0x3, false, ""},
        // Power modules: only the supply flag.
        SDiagCase{"PelwenSupplyFailed", "Pelwen", 0x0, 0x0, true, "FEHLER: +24V Versorgung ausgefallen !!!\r\n"},
        SDiagCase{"PelzanSupplyFailed", "Pelzan", 0xFF, 0x0, true, "FEHLER: +24V Versorgung ausgefallen !!!\r\n"},
        SDiagCase{"PelwenSupplied", "Pelwen", 0x0, 0x0, false, ""},
        SDiagCase{"OtherTypeNoText", "Kabo", 0x0, 0x0, true, ""},
        SDiagCase{"NoTypeNoText", "", 0x3, 0x2, true, ""}),
    [](const ::testing::TestParamInfo<SDiagCase>& info) { return std::string(info.param.name); });

} // namespace
