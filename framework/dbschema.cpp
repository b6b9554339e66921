/*
 * Defines the table description that CDbManager::CheckDb checks a project database against. Each
 * table has a name, a field list, an index list and an optional after-rebuild hook, kept in static
 * arrays ended by null-named entries. Field order matters, since CheckTable compares by position
 * and CreateTable creates in this order. Index entries name fields by position in their table's
 * own list, up to four, ending at a negative number, and kTables fixes the order the tables are
 * checked in.
 */
#include "framework/dbschema.h"

namespace
{
// These codes are compared directly with the DAO types stored in the file and switched on by
// FillFieldInfo, so each must equal the DAO code of the type it names. Otherwise every check would
// see a type difference.
constexpr WORD kBool = 1;
constexpr WORD kByte = 2;
constexpr WORD kInt = 3;
constexpr WORD kLong = 4;
// The size written beside non-text fields is not used: FillFieldInfo gives fixed sizes for these
// types, and CheckTable compares size only for text.
constexpr WORD kDate = 8;
constexpr WORD kText = 10;

// Must end every field list, because CheckTable and CreateTable stop at the first null name.
constexpr TDbField kEnd = {nullptr, 0, 0};
// Ends an index list. Its -1 field entry means nothing else is read from it, and used alone in
// kNoIndexes it means a table without indexes.
constexpr TDbIndex kNoIndex = {nullptr, 0, 0, {{-1, 0}}};

// Modules on the bus.
const TDbField kMelderSFields[] = {{"MelderID", kLong, 4},
                                   {"MelderSNr", kText, 10},
                                   {"MelderTyp", kText, 80},
                                   {"MelderOrt", kText, 80},
                                   {"MelderGruppe", kText, 80},
                                   {"MelderBus", kInt, 2},
                                   {"MelderStatus", kInt, 2},
                                   {"MelderDB", kByte, 1},
                                   {"MelderDW", kByte, 1},
                                   {"MelderDefault", kLong, 4},
                                   {"MelderBenutzt", kLong, 4},
                                   {"MelderMerker", kBool, 1},
                                   {"MelderVdw", kLong, 4},
                                   {"MelderRegNr", kLong, 4},
                                   {"MelderNorm", kLong, 4},
                                   {"BACntfClass", kInt, 2},
                                   {"MelderCRC", kInt, 2},
                                   {"MelderDevType", kText, 32},
                                   kEnd};
// Field numbers count from 0 in kMelderSFields: mlK_Id covers field 0 (MelderID) and mlK_Sn field
// 1 (MelderSNr). The first index of every list here has both flag values set to 1.
const TDbIndex kMelderSIndexes[] = {{"mlK_Id", 1, 1, {{0, 0}, {-1, 0}}}, {"mlK_Sn", 0, 1, {{1, 0}, {-1, 0}}}, kNoIndex};

// Inputs, outputs and markers of the modules.
const TDbField kMelderEAFields[] = {{"MelderEAID", kLong, 4},
                                    {"MelderSnr", kText, 8},
                                    {"Typ", kText, 1},
                                    {"Bez", kText, 80},
                                    {"EANutz", kText, 80},
                                    {"EABenutzt", kBool, 1},
                                    {"EAStatus", kBool, 1},
                                    {"EADefault", kBool, 1},
                                    {"Nr", kLong, 4},
                                    {"Norm", kLong, 4},
                                    {"Value", kLong, 4},
                                    {"BACobjectName", kText, 80},
                                    {"BACalarmVal", kBool, 1},
                                    {"BACeventEnable", kLong, 4},
                                    {"BACobjectID", kLong, 4},
                                    {"BACobjectDesc", kText, 80},
                                    {"io_MgId", kLong, 4},
                                    {"io_MgCode", kText, 32},
                                    kEnd};
// ioK_Kn covers field 3 (Bez) with both flags 0.
const TDbIndex kMelderEAIndexes[] = {
    {"ioK_Id", 1, 1, {{0, 0}, {-1, 0}}}, {"ioK_Kn", 0, 0, {{3, 0}, {-1, 0}}}, kNoIndex};

// Logic links, their outputs and the symbols of their conditions.
const TDbField kVrknFields[] = {{"vk_Id", kLong, 4},    {"vk_Kn", kText, 80},   {"vk_Disabled", kBool, 1},
                                {"vk_Order", kLong, 4}, {"vk_Delay", kLong, 4}, kEnd};
// The second index covers field 1 (vk_Kn).
const TDbIndex kVrknIndexes[] = {{"vkK_Id", 1, 1, {{0, 0}, {-1, 0}}}, {"ioK_Kn", 0, 1, {{1, 0}, {-1, 0}}}, kNoIndex};
const TDbField kVrknAusgFields[] = {{"vko_VkId", kLong, 4}, {"vko_OutKn", kText, 80}, {"vko_Not", kLong, 4}, kEnd};
const TDbField kVrknStackFields[] = {{"vks_VkId", kLong, 4},   {"vks_Ix", kLong, 4},  {"vks_ItTyp", kLong, 4},
                                     {"vks_ItVal", kText, 80}, {"vks_Not", kBool, 1}, kEnd};
// Shared by kVrknAusg and kVrknStack, which CreateTable therefore makes without any index.
const TDbIndex kNoIndexes[] = {kNoIndex};

// Maintenance runs and their test positions.
const TDbField kWartungFields[] = {{"Cid", kLong, 4},           {"Datum", kDate, 8},
                                   {"UserCode", kText, 10},     {"Precision", kLong, 4},
                                   {"Single", kBool, 1},        {"Rt1WinMin", kDate, 8},
                                   {"Rt1WinMax", kDate, 8},     {"Rt2WinMin", kDate, 8},
                                   {"Rt2WinMax", kDate, 8},     {"Timeout", kDate, 8},
                                   {"Status", kLong, 4},        {"Rt1EndWait", kLong, 4},
                                   {"Name", kText, 80},         {"ErkRt1WinMin", kDate, 8},
                                   {"ErkRt1WinMax", kDate, 8},  {"ErkRt2WinMin", kDate, 8},
                                   {"ErkRt2WinMax", kDate, 8},  {"MtId", kLong, 4},
                                   {"MtCode", kText, 32},       {"AutoStart", kBool, 1},
                                   {"NextMaintDate", kDate, 8}, kEnd};
// Id covers field 0 (Cid) and the Datum index field 1 (Datum).
const TDbIndex kWartungIndexes[] = {{"Id", 1, 1, {{0, 0}, {-1, 0}}}, {"Datum", 0, 1, {{1, 0}, {-1, 0}}}, kNoIndex};
// Thirty fields. One appended at the end is counted as missing in older files and causes a
// rebuild, while one inserted in the middle also turns every later position into a name
// difference.
const TDbField kWartungsposFields[] = {{"Id", kLong, 4},
                                       {"WrtnCid", kLong, 4},
                                       {"Klappe", kText, 80},
                                       {"ModBusPos", kLong, 4},
                                       {"ModType", kText, 80},
                                       {"ModSerNr", kText, 8},
                                       {"ModOrt", kText, 80},
                                       {"Check", kBool, 1},
                                       {"Status", kLong, 4},
                                       {"Rt1Start", kDate, 8},
                                       {"Rt1Fc", kDate, 8},
                                       {"Rt1Sc", kDate, 8},
                                       {"Rt2Start", kDate, 8},
                                       {"Rt2Fc", kDate, 8},
                                       {"Rt2Sc", kDate, 8},
                                       {"Anfangswert", kBool, 1},
                                       {"Rt1StInVect", kLong, 4},
                                       {"Rt1FcInVect", kLong, 4},
                                       {"Rt1ScInVect", kLong, 4},
                                       {"Rt2StInVect", kLong, 4},
                                       {"Rt2FcInVect", kLong, 4},
                                       {"Rt2ScInVect", kLong, 4},
                                       {"Runtime1", kDate, 8},
                                       {"Runtime2", kDate, 8},
                                       {"State", kLong, 4},
                                       {"PrevState", kLong, 4},
                                       {"IOnum", kLong, 4},
                                       {"MaintGrpId", kLong, 4},
                                       {"DevType", kText, 32},
                                       {"MaintName", kText, 80},
                                       kEnd};
// CidId has two columns in entry order, WrtnCid (field 1) then Id (field 0).
const TDbIndex kWartungsposIndexes[] = {
    {"Id", 1, 1, {{0, 0}, {-1, 0}}}, {"CidId", 0, 1, {{1, 0}, {0, 0}, {-1, 0}}}, kNoIndex};

// Channel assignments of the display modules.
const TDbField kDispqFields[] = {{"Id", kLong, 4},         {"DISPQBusNr", kInt, 2},
                                 {"DISPQSnr", kText, 10},  {"DISPQ_Channel", kByte, 1},
                                 {"MelderSnr", kText, 10}, {"MelderBusNr", kInt, 2},
                                 {"MelderEAID", kLong, 4}, {"MelderType", kText, 80},
                                 {"Active", kByte, 1},     kEnd};
// A single index on field 0 (Id).
const TDbIndex kDispqIndexes[] = {{"Id", 1, 1, {{0, 0}, {-1, 0}}}, kNoIndex};

// Maintenance groups, their links with outputs and condition symbols, and the templates.
const TDbField kWrtnGrpFields[] = {{"wg_Id", kLong, 4},    {"wg_Kn", kText, 32},        {"wg_WtId", kLong, 4},
                                   {"wg_WtKn", kText, 32}, {"wg_StartDelay", kLong, 4}, kEnd};
// wgK_Kn covers field 1 (wg_Kn) with both flags 0.
const TDbIndex kWrtnGrpIndexes[] = {{"wgK_Id", 1, 1, {{0, 0}, {-1, 0}}}, {"wgK_Kn", 0, 0, {{1, 0}, {-1, 0}}}, kNoIndex};
const TDbField kGrpVrknFields[] = {
    {"wgv_Id", kLong, 4},    {"wgv_Kn", kText, 80},    {"wgv_Disabled", kBool, 1}, {"wgv_Order", kLong, 4},
    {"wgv_Delay", kLong, 4}, {"wgv_MdType", kLong, 4}, {"wgv_MdId", kLong, 4},     kEnd};
// wgvK_WgIdVkKn covers fields 5 (wgv_MdType), 6 (wgv_MdId) and 2 (wgv_Disabled). Reordering
// kGrpVrknFields would change its columns unnoticed, since CreateTable only catches numbers beyond
// the field count.
const TDbIndex kGrpVrknIndexes[] = {
    {"wgvK_Id", 1, 1, {{0, 0}, {-1, 0}}}, {"wgvK_WgIdVkKn", 0, 0, {{5, 0}, {6, 0}, {2, 0}, {-1, 0}}}, kNoIndex};
const TDbField kGrpVrknAusgFields[] = {
    {"wgvo_VkId", kLong, 4}, {"wgvo_OutKn", kText, 80}, {"wgvo_Not", kLong, 4}, kEnd};
// Covers wgvo_VkId and wgvo_OutKn; with both flags set, the pair must be unique.
const TDbIndex kGrpVrknAusgIndexes[] = {{"wgvoK_VkIdOutKn", 1, 1, {{0, 0}, {1, 0}, {-1, 0}}}, kNoIndex};
const TDbField kGrpVrknStackFields[] = {{"wgvs_VkId", kLong, 4},   {"wgvs_Ix", kLong, 4},  {"wgvs_ItTyp", kLong, 4},
                                        {"wgvs_ItVal", kText, 80}, {"wgvs_Not", kBool, 1}, kEnd};
// Covers fields 0 and 1 (wgvs_VkId, wgvs_Ix) in that order.
const TDbIndex kGrpVrknStackIndexes[] = {{"wgvs_WgIdVkId", 1, 1, {{0, 0}, {1, 0}, {-1, 0}}}, kNoIndex};
// Text sizes are compared by CheckTable, so changing wt_Descriptor's 128 would rebuild this table
// in existing files.
const TDbField kWrtnTmplFields[] = {{"wt_Id", kLong, 4}, {"wt_Kn", kText, 32}, {"wt_Descriptor", kText, 128}, kEnd};
const TDbIndex kWrtnTmplIndexes[] = {
    {"wtK_Id", 1, 1, {{0, 0}, {-1, 0}}}, {"wtK_Kn", 0, 0, {{1, 0}, {-1, 0}}}, kNoIndex};

// The BACnet objects the central unit publishes.
const TDbField kBACnetFields[] = {{"bac_Id", kInt, 2},
                                  {"bac_Type", kInt, 2},
                                  {"bac_Inst", kInt, 2},
                                  {"bac_Name", kText, 80},
                                  {"bac_Description", kText, 80},
                                  {"bac_BusNr", kInt, 2},
                                  {"bac_IONr", kByte, 1},
                                  {"bac_IOtype", kByte, 1},
                                  {"bac_AlarmV", kByte, 1},
                                  {"bac_DefV", kByte, 1},
                                  kEnd};
// The index covers bac_Id, a kInt field.
const TDbIndex kBACnetIndexes[] = {{"Id", 1, 1, {{0, 0}, {-1, 0}}}, kNoIndex};

// These names are what CheckTable opens and Reorganise suffixes with "_old". The last member is
// the hook Reorganise calls before its commit; it is null for every table here, so a rebuild only
// copies rows.
const TDbTable kMelderS = {"MelderS", kMelderSFields, kMelderSIndexes, nullptr};
const TDbTable kMelderEA = {"MelderEA", kMelderEAFields, kMelderEAIndexes, nullptr};
const TDbTable kVrkn = {"vkF_Vrkn", kVrknFields, kVrknIndexes, nullptr};
const TDbTable kVrknAusg = {"vkoF_VrknAusg", kVrknAusgFields, kNoIndexes, nullptr};
const TDbTable kVrknStack = {"vksF_VrknStack", kVrknStackFields, kNoIndexes, nullptr};
const TDbTable kWartung = {"Wartung", kWartungFields, kWartungIndexes, nullptr};
const TDbTable kWartungspos = {"Wartungspos", kWartungsposFields, kWartungsposIndexes, nullptr};
const TDbTable kDispq = {"DISPQ_Zuordnung", kDispqFields, kDispqIndexes, nullptr};
const TDbTable kWrtnGrp = {"wgF_WrtnGrp", kWrtnGrpFields, kWrtnGrpIndexes, nullptr};
const TDbTable kGrpVrkn = {"wgvF_Vrkn", kGrpVrknFields, kGrpVrknIndexes, nullptr};
const TDbTable kGrpVrknAusg = {"wgvoF_VrknAusg", kGrpVrknAusgFields, kGrpVrknAusgIndexes, nullptr};
const TDbTable kGrpVrknStack = {"wgvsF_VrknStack", kGrpVrknStackFields, kGrpVrknStackIndexes, nullptr};
const TDbTable kWrtnTmpl = {"wtF_WrtnTmpl", kWrtnTmplFields, kWrtnTmplIndexes, nullptr};
const TDbTable kBACnet = {"BACnet_Objekte", kBACnetFields, kBACnetIndexes, nullptr};

// CheckDb walks this list in order and stops at the nullptr, so a new table must come before it.
const TDbTable* const kTables[] = {&kMelderS,     &kMelderEA,     &kVrkn,     &kVrknAusg, &kVrknStack,
                                   &kWartung,     &kWartungspos,  &kDispq,    &kWrtnGrp,  &kGrpVrkn,
                                   &kGrpVrknAusg, &kGrpVrknStack, &kWrtnTmpl, &kBACnet,   nullptr};
} // namespace

// Given to CDbManager::Init, its "TVX" is the name GetName returns until Open or Create sets the
// path.
const TDbSchema g_dbSchemaTvx = {"TVX", kTables};
