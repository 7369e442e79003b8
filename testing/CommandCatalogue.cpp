/*
 * Holds a fixed table of program commands and of the form buttons reached through them, and
 * answers questions about it: which row a menu number means, which rows a sweep has to drive, what
 * its test is called, which rows a named test covers. A second table declares the buttons that no
 * row presses, with the reason. Two checks compare these tables with what a program really offers,
 * in both directions, so a command or button added or dropped on one side shows as a test failure.
 * Both tables are constant, so the row pointers handed out stay valid for the whole run.
 */
#include "testing/CommandCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>

namespace qv::test {

namespace {

using enum CatalogueProgram;

// Main-window commands first, in their menus' order; a form's buttons follow the command that
// opens the form.
constexpr CatalogueCommand kCatalogue[] = {
    // Orvenda.
    {Orvenda, 0, 0, "启动", "MainWindowTest.TheStartSaysWhichFileDidNotReadOrShowsTheCurrentTask", ""},
    // The main window's own buttons: the task picker's choice taken, a month chosen.
    {Orvenda, 0, 0, "改变任务", "OrvendaWindowButtonSweepTest.SaysWhatDidNotReadOrShowsAsWithoutFaults", "", "", "", "",
     "stores the task chosen and its period in the task list, over what was there"},
    {Orvenda, 0, 0, "月份", "OrvendaWindowButtonSweepTest.SaysWhatDidNotReadOrShowsAsWithoutFaults", "", "", "", "",
     "stores the month chosen in the task list, over what was there"},
    {Orvenda, 1, 1, "数据库管理/数据收集", "", ""},
    {Orvenda, 0, 0, "数据库管理/数据收集/录入", "TFHBBJTest.OpeningAndSavingAUnitSaysWhatDidNotReadOrWorksAsWithoutFaults TFHBBJCommandsTest.AuditAndComputeSayWhichFileDidNotReadOrRunAsWithoutFaults", "", "", "TFHBBJ TFHBBJ TFHBBJ", "OK RLT CMP"},
    {Orvenda, 0, 0, "数据库管理/数据收集/审核", "BatchSweepTest.TheAuditReportsEveryUnitOrNamesTheFileThatDidNotRead", "", "", "TDB_SJ", "BK"},
    {Orvenda, 0, 0, "数据库管理/数据收集/运算", "BatchSweepTest.TheComputeWritesEveryUnitOrNamesTheFileThatDidNotRead BatchSeveralBlocksSweepTest.TheComputeChangesEveryUnitOrNoneAndARerunComputesEachOnce", ""},
    {Orvenda, 0, 0, "数据库管理/数据收集/打开", "TDB_SJTest.OpeningADatabaseListsItsUnitsOrSaysWhichFileFailed", ""},
    {Orvenda, 0, 0, "数据库管理/数据收集/打印",
     "TDB_SJPrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults "
     "TFHBBJCommandsTest.PrintingSaysWhatDidNotReadOrPrintsAsWithoutFaults",
     "", "", "TFHBBJ", "PRN"},
    {Orvenda, 0, 0, "数据库管理/数据收集/条件", "LoadOrSaveConditionFileTest.ASetThatDidNotReadIsSaidAndTheConditionInUseStays", ""},
    {Orvenda, 0, 0, "数据库管理/数据收集/增加企业", "", "", "", "TDB_SJ", "ADD"},
    {Orvenda, 0, 0, "数据库管理/数据收集/读企业数据", "", "", "", "TDB_SJ", "DBF"},
    {Orvenda, 0, 0, "数据库管理/数据收集/改企业代码", "", "", "", "TDB_SJ", "XGDM"},
    {Orvenda, 0, 0, "数据库管理/数据收集/改企业代码/打印", "", "", "", "TDB_SJ TDHDM TPreForm", "XGDM Dydm OK", "", "print"},
    {Orvenda, 0, 0, "数据库管理/数据收集/改企业代码/存盘", "", "", "", "TDB_SJ TDHDM", "XGDM OK"},
    {Orvenda, 0, 0, "数据库管理/数据收集/改企业代码/下一户", "", "", "", "TDB_SJ TDHDM TDHDM", "XGDM DowmNum UpNum"},
    {Orvenda, 0, 0, "数据库管理/数据收集/删除企业", "", "", "", "TDB_SJ", "DEL"},
    {Orvenda, 0, 0, "数据库管理/数据收集/读企业数据/确定", "", "", "", "TDB_SJ TRQYSJ", "DBF OK"},
    {Orvenda, 0, 0, "数据库管理/数据收集/保护", "", "", "", "TDB_SJ TDB_SJ TGET_FILE_NAME TGET_FILE_NAME", "#3 OK Edit=T OK"},
    {Orvenda, 0, 0, "数据库管理/数据收集/多库审核", "", "", "", "TDB_SJ", "DK"},
    {Orvenda, 0, 0, "数据库管理/数据收集/打单户企业代码", "", "", "", "TDB_SJ", "Dhdy"},
    // Every unit marked on the print tab, their code sheets printed in one run.
    {Orvenda, 0, 0, "数据库管理/数据收集/全选/打单户企业代码", "", "", "", "TDB_SJ TDB_SJ TDB_SJ TDYJCHJ2",
     "#4 AllChiose Dhdy OK", "", "print"},
    {Orvenda, 0, 0, "数据库管理/数据收集/全选/打单户企业代码/打印属性", "", "", "", "TDB_SJ TDB_SJ TDB_SJ TDYJCHJ2",
     "#4 AllChiose Dhdy PrnSetup"},
    // 录入: the first unit's tables in the editor, then the next unit, back again, its codes, a
    // block pasted from the exchange file.
    {Orvenda, 0, 0, "数据库管理/数据收集/录入/下一户", "", "", "", "TDB_SJ TFHBBJ", "OK DN"},
    {Orvenda, 0, 0, "数据库管理/数据收集/录入/上一户", "", "", "", "TDB_SJ TFHBBJ TFHBBJ", "OK DN UP"},
    {Orvenda, 0, 0, "数据库管理/数据收集/录入/单户查询", "", "", "", "TDB_SJ TFHBBJ", "OK DHCX"},
    {Orvenda, 0, 0, "数据库管理/数据收集/录入/粘贴", "", "", "", "TDB_SJ TFHBBJ", "OK SzTable>Ctrl+V"},
    {Orvenda, 1, 2, "数据库管理/数据库管理", "", ""},
    {Orvenda, 0, 0, "数据库管理/数据库管理/确定", "", "", "", "TDB_GL", "OK"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/修改主代码", "TDB_GLTest.MainCodeChangeSaysWhatDidNotReadOrSavesAsWithoutFaults", "", "", "TDB_GZDM", "OK"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/导出", "DatabaseTextTest.AnExportSaysWhatDidNotReadOrWritesTheTextOfACleanRun", ""},
    {Orvenda, 0, 0, "数据库管理/数据库管理/代码替换", "TDB_GLTest.CodeReplacementSaysWhichFileDidNotReadOrReplacesAsWithoutFaults", ""},
    {Orvenda, 0, 0, "数据库管理/数据库管理/剔除重户", "", "", "", "TDB_GL TDB_GL TDB_HB TDB_HB", "AllChiose OK AllChiose DelCH"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/下一重户企业", "", "", "", "TDB_GL TDB_GL TDB_HB", "AllChiose OK sbtnNext"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/上一重户企业", "", "", "", "TDB_GL TDB_GL TDB_HB TDB_HB", "AllChiose OK sbtnNext sbtnBefore"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/挑选存盘", "", "", "",
     "TDB_GL TDB_GL TDB_HB TDB_HB TDB_HB TGET_FILE_NAME TGET_FILE_NAME", "AllChiose OK AllChiose DelCH Txjk Edit=HB OK"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/按位存盘", "", "", "",
     "TDB_GL TDB_GL TDB_HB TGET_FILE_NAME TGET_FILE_NAME", "AllChiose OK Awjk Edit=5 OK"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/导入", "", "", "", "TDB_GL TDB_GL", "#4 OK"},
    {Orvenda, 1, 3, "数据库管理/建空数据库", "", ""},
    {Orvenda, 0, 0, "数据库管理/建空数据库/匹配建库", "", "", "", "TDB_JK TGET_FILE_NAME TGET_FILE_NAME", "Ppjk Edit=U OK"},
    {Orvenda, 0, 0, "数据库管理/建空数据库/挑选建库", "", "", "", "TDB_JK TDB_JK TGET_FILE_NAME TGET_FILE_NAME",
     "AllChiose Txjk Edit=V OK"},
    {Orvenda, 0, 0, "数据库管理/建空数据库/按位建库", "", "", "", "TDB_JK TGET_FILE_NAME TGET_FILE_NAME", "Awjk Edit=5 OK"},
    {Orvenda, 1, 4, "数据库管理/增减项目指标", "", ""},
    {Orvenda, 0, 0, "数据库管理/增减项目指标/根据运算公式调整数据", "", "", "", "TDB_CJ", "Tzbz"},
    {Orvenda, 0, 0, "数据库管理/增减项目指标/裁减", "", "", "", "TDB_CJ", "CJ"},
    {Orvenda, 0, 0, "数据库管理/增减项目指标/增加", "", "", "", "TDB_CJ", "ZJ"},
    {Orvenda, 2, 1, "代码库管理/代码修改", "TDMBJTest.EditingALibrarySaysWhatDidNotReadOrSavesAsWithoutFaults", "",
     ""},
    {Orvenda, 0, 0, "代码库管理/代码修改/存盘", "TDMBJTest.EditingALibrarySaysWhatDidNotReadOrSavesAsWithoutFaults", "", "", "TDMBJ", "OK"},
    {Orvenda, 0, 0, "代码库管理/代码修改/重户检查", "", "", "", "TDMBJ", "Check"},
    {Orvenda, 0, 0, "代码库管理/代码修改/单户编辑", "", "", "", "TDMBJ", "DHBJ"},
    {Orvenda, 0, 0, "代码库管理/代码修改/读代码库", "", "", "", "TDMBJ", "ReadDM"},
    {Orvenda, 0, 0, "代码库管理/代码修改/读代码库/确定", "", "", "", "TDMBJ TREAD_DMK", "?ReadDM OK"},
    {Orvenda, 0, 0, "代码库管理/代码修改/读代码库/数据库/确定", "", "", "", "TDMBJ TREAD_DMK TREAD_DMK", "?ReadDM #1 OK"},
    {Orvenda, 0, 0, "代码库管理/代码修改/粘贴", "", "", "", "TDMBJ", "SzTable>Ctrl+V"},
    {Orvenda, 2, 2, "代码库管理/代码审核", "", ""},
    {Orvenda, 0, 0, "代码库管理/代码审核/审核", "TDM_SHTest.AuditReportsEveryUnitOrSaysWhichFileFailed", "", "", "TDM_SH", "OK"},
    // The audit's error list printed, on the list's own printer.
    {Orvenda, 0, 0, "代码库管理/代码审核/审核/打印", "", "", "", "TDM_SH TErrOut", "OK PrnErr", "", "print"},
    {Orvenda, 2, 3, "代码库管理/合并,分离", "", ""},
    // Both libraries merged (全选 in the picker), their duplicates in two groups.
    {Orvenda, 0, 0, "代码库管理/合并,分离/排序", "", "", "", "TPICK_DB TDM_HB TDM_HB", "AllChiose SzTable>Right Px"},
    {Orvenda, 0, 0, "代码库管理/合并,分离/下一重户", "", "", "", "TPICK_DB TDM_HB", "AllChiose spdbtndown"},
    {Orvenda, 0, 0, "代码库管理/合并,分离/上一重户", "", "", "", "TPICK_DB TDM_HB TDM_HB", "AllChiose spdbtndown spdbtnup"},
    {Orvenda, 0, 0, "代码库管理/合并,分离/剔重户", "", "", "", "TPICK_DB TDM_HB TDM_HB", "AllChiose AllChiose DelCH"},
    {Orvenda, 0, 0, "代码库管理/合并,分离/挑选存盘", "", "", "",
     "TPICK_DB TDM_HB TDM_HB TDM_HB TGET_FILE_NAME TGET_FILE_NAME", "AllChiose AllChiose DelCH Txjk Edit=HB OK"},
    // The first library alone (Shift+Home in the picker), which holds no duplicate to refuse.
    {Orvenda, 0, 0, "代码库管理/合并,分离/按位存盘", "", "", "", "TPICK_DB TDM_HB TGET_FILE_NAME TGET_FILE_NAME",
     "XZDB>Shift+Home Awjk Edit=5 OK"},
    {Orvenda, 2, 4, "代码库管理/代码表打印", "", ""},
    {Orvenda, 0, 0, "代码库管理/代码表打印/打印", "TDPreFormTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", ""},
    {Orvenda, 0, 0, "代码库管理/代码表打印/翻页", "TDPreFormTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", "", "",
     "TDPreForm TDPreForm", "Up Down"},
    {Orvenda, 2, 5, "代码库管理/代码库提取", "", ""},
    // The database's library is there: replaced once the question is answered Yes.
    {Orvenda, 0, 0, "代码库管理/代码库提取/覆盖", "", "", "", "TPICK_DB", "?OK"},
    {Orvenda, 2, 6, "代码库管理/取基础代码库", "", ""},
    {Orvenda, 0, 0, "代码库管理/取基础代码库/确定", "", "", "", "TXZLYRW", "OK"},
    // Last year's task chosen, every field mapped to its like (全部对应), a library converted.
    {Orvenda, 0, 0, "代码库管理/取基础代码库/确定/确定", "", "", "", "TXZLYRW TXZLYRW TDM_DYGX TDM_DYGX",
     "XZRW>Down OK SXDY OK"},
    {Orvenda, 3, 1, "数据应用/产生检索结果", "TJSB_GLTest.AResultSaysWhatDidNotReadOrIsTheOneWithoutFaults", ""},
    {Orvenda, 0, 0, "数据应用/产生检索结果/确定", "TJSB_GLTest.AResultSaysWhatDidNotReadOrIsTheOneWithoutFaults", "", "", "TJSB_GL", "OK"},
    // The criteria read from a file of TEMP, and written to it.
    {Orvenda, 0, 0, "数据应用/产生检索结果/读文件", "", "", "",
     "TPICK_DB TPICK_DB TJSB_GL TGET_FILE_NAME TGET_FILE_NAME",
     "AllChiose OK Readfile Edit=TJ OK"},
    {Orvenda, 0, 0, "数据应用/产生检索结果/写文件", "", "", "",
     "TPICK_DB TPICK_DB TJSB_GL TGET_FILE_NAME TGET_FILE_NAME",
     "AllChiose OK WriteFile Edit=TJ OK"},
    {Orvenda, 3, 2, "数据应用/数据查询", "", ""},
    {Orvenda, 0, 0, "数据应用/数据查询/查询", "", "", "", "TDB_CX", "OK"},
    {Orvenda, 0, 0, "数据应用/数据查询/打印", "", "", "", "TDB_CX", "PRN"},
    {Orvenda, 0, 0, "数据应用/数据查询/求合计", "", "", "", "TDB_CX", "QHJ"},
    // The criteria read from a file of TEMP.
    {Orvenda, 0, 0, "数据应用/数据查询/求合计/读文件", "", "", "", "TDB_CX TCX_QHJ TGET_FILE_NAME TGET_FILE_NAME",
     "QHJ Readfile Edit=TJ OK"},
    {Orvenda, 0, 0, "数据应用/数据查询/求合计/写文件", "", "", "", "TDB_CX TCX_QHJ TGET_FILE_NAME TGET_FILE_NAME",
     "QHJ WriteFile Edit=TJ OK"},
    {Orvenda, 0, 0, "数据应用/数据查询/求合计/确定", "", "", "", "TDB_CX TCX_QHJ", "QHJ OK"},
    {Orvenda, 0, 0, "数据应用/数据查询/选择查询指标", "", "", "", "TDB_CX", "XZcxzb"},
    // Two indicators typed in the picker, a unit's tables opened from the list that shows them,
    // then the list printed with its codes.
    {Orvenda, 0, 0, "数据应用/数据查询/选择查询指标/查询/打印", "", "", "",
     "TDB_CX TPickZb TPickZb TPickZb TPickZb TPickZb TDB_CX TDB_CX TPreForm",
     "XZcxzb Dqzb=A(1,1) Dqadd Dqzb=B(2,2) Dqadd OK OK ?PRN OK", "", "print",
     "an indicator whose 增加 did not read BT.FHB (said) is left out of the list, which prints with the other alone"},
    // The query's pages, which read their units as they are drawn, moved, scaled and titled anew.
    {Orvenda, 0, 0, "数据应用/数据查询/选择查询指标/查询/打印/移动", "", "", "",
     "TDB_CX TPickZb TPickZb TPickZb TPickZb TPickZb TDB_CX TDB_CX TPreForm TPreForm TPreForm TXGBT",
     "XZcxzb Dqzb=A(1,1) Dqadd Dqzb=B(2,2) Dqadd OK OK ?PRN PDn PYmax XG_bt OK"},
    {Orvenda, 3, 3, "数据应用/工作表打印", "WorksheetTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", ""},
    {Orvenda, 0, 0, "数据应用/工作表打印/开始", "WorksheetTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", "", "", "TGZBGL TGPreForm", "OK OK"},
    // The worksheet's page, which reads its units as it is drawn: moved, scaled, its widths and
    // its title changed (one page here, and no header to change).
    {Orvenda, 0, 0, "数据应用/工作表打印/开始/移动", "", "", "",
     "TGZBGL TGZBGL TGPreForm TGPreForm TGPreForm TGPreForm TGPreForm TGPreForm TGPreForm TGPreForm TGPreForm TXGBT",
     "XZLZB>F7 OK PDn PUp PRight PXmax PXmin PYmax PYmin PreSetup XG_bt OK"},
    {Orvenda, 0, 0, "数据应用/工作表打印/开始/左移", "", "", "", "TGZBGL TGZBGL TGPreForm", "XZLZB>F7 OK PLeft"},
    {Orvenda, 0, 0, "数据应用/工作表打印/开始/栏宽", "", "", "", "TGZBGL TGZBGL TGPreForm TGPreForm TGPreForm",
     "XZLZB>F7 OK ACWidth AddSpace SunSpace"},
    {Orvenda, 0, 0, "数据应用/工作表打印/开始/人工调整栏宽", "", "", "", "TGZBGL TGZBGL TGPreForm TXGHBT", "XZLZB>F7 OK RCWidch OK"},
    {Orvenda, 0, 0, "数据应用/工作表打印/开始/翻页", "WorksheetTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", "", "",
     "TGPreForm TGPreForm", "Up Down"},
    {Orvenda, 3, 4, "数据应用/测算表管理", "", ""},
    {Orvenda, 0, 0, "数据应用/测算表管理/合并", "", "", "", "TCSBGL TCSBGL", "#2 Start"},
    // Every table and database marked, their results made by a table with an extraction formula;
    // the criteria read from a file of TEMP, and written to it.
    {Orvenda, 0, 0, "数据应用/测算表管理/产生/确定", "", "", "", "TCSBGL TCSBGL TCSBGL TCSBGL TCSB_CS",
     "#0 AllChiose1 AllChiose2 Start OK"},
    {Orvenda, 0, 0, "数据应用/测算表管理/产生/读文件", "", "", "",
     "TCSBGL TCSBGL TCSBGL TCSBGL TCSB_CS TGET_FILE_NAME TGET_FILE_NAME",
     "#0 AllChiose1 AllChiose2 Start Readfile Edit=TJ OK"},
    {Orvenda, 0, 0, "数据应用/测算表管理/产生/写文件", "", "", "",
     "TCSBGL TCSBGL TCSBGL TCSBGL TCSB_CS TGET_FILE_NAME TGET_FILE_NAME",
     "#0 AllChiose1 AllChiose2 Start WriteFile Edit=TJ OK"},
    {Orvenda, 0, 0, "数据应用/测算表管理/产生", "FixedGenerationTest.GenerationUnderTheReadFaultSweep FixedGenerationTest.ARunOverSeveralTablesAndDatabasesChangesEveryResultOrNone", ""},
    {Orvenda, 0, 0, "数据应用/测算表管理/编辑",
     "TCSBBJTest.OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults "
     "TCSBBJTest.TheWorkbookSaysWhatDidNotReadOrHoldsWhatACleanRunWrites "
     "FloatingEstimationEditorsTest.OpenAndSaveUnderTheReadFaultSweep",
     "", "", "TCSBBJ TCSBBJ TCSFBJ TCSCBJ", "OK WriExcel OK OK"},
    // The table's result opened in its editor, computed and printed.
    {Orvenda, 0, 0, "数据应用/测算表管理/编辑/运算", "", "", "", "TCSBGL TCSBBJ", "Start ?CMP"},
    {Orvenda, 0, 0, "数据应用/测算表管理/编辑/打印", "", "", "", "TCSBGL TCSBBJ TPreForm", "Start PRN OK", "", "print"},
    // The floating tables' editors computed and printed.
    {Orvenda, 0, 0, "数据应用/测算表管理/编辑/浮动表运算与打印",
     "FloatingEstimationEditorsTest.TheRowEditorComputesAndPrintsUnderTheReadFaultSweep "
     "FloatingEstimationEditorsTest.TheColumnEditorComputesAndPrintsUnderTheReadFaultSweep",
     "", "", "TCSFBJ TCSFBJ TCSCBJ TCSCBJ", "CMP PRN CMP PRN"},
    // The F table's print over two pages, turned in its preview.
    {Orvenda, 0, 0, "数据应用/测算表管理/编辑/浮动表运算与打印/翻页",
     "FloatingEstimationEditorsTest.TheRowEditorsPrintTurnsItsPagesUnderTheReadFaultSweep", "", "", "TPreForm TPreForm", "Up Down"},
    {Orvenda, 0, 0, "数据应用/测算表管理/打印", "TCPreFormTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", ""},
    // The C-type table's live preview: its pages turned, moved, scaled and titled anew, then printed.
    {Orvenda, 0, 0, "数据应用/测算表管理/打印/预览", "TCPreFormTest.ThePreviewsButtonsSayWhatDidNotReadOrPrintAsWithoutFaults", "", "",
     "TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm",
     "Down Up PLeft PRight PUp PDn PXmin PXmax PYmin PYmax PreSetup XG_bt OK"},
    // A table defined, its definition opened on 报表定义 and its buttons pressed there.
    {Orvenda, 0, 0, "数据应用/测算表管理/报表定义", "", "", "", "TCSBGL TCSBGL", "#4 Start"},
    {Orvenda, 0, 0, "数据应用/测算表管理/报表定义/存盘", "", "", "",
     "TCSBGL TCSBGL TCSBDY", "#4 Start ?Save"},
    {Orvenda, 0, 0, "数据应用/测算表管理/报表定义/打全部参数", "", "", "",
     "TCSBGL TCSBGL TCSBDY TCSPreForm",
     "#4 Start Printfile OK", "", "print"},
    {Orvenda, 0, 0, "数据应用/测算表管理/报表定义/打空白表", "", "", "", "TCSBGL TCSBGL TCSBDY TPreForm",
     "#4 Start DKBB OK", "", "print"},
    {Orvenda, 0, 0, "数据应用/测算表管理/报表定义/检查", "", "", "", "TCSBGL TCSBGL TCSBDY", "#4 Start Check"},
    {Orvenda, 0, 0, "数据应用/测算表管理/报表定义/读文件", "", "", "", "TCSBGL TCSBGL TCSBDY", "#4 Start Getfile"},
    {Orvenda, 0, 0, "数据应用/测算表管理/报表定义/写文件", "", "", "", "TCSBGL TCSBGL TCSBDY", "#4 Start WriteFile"},
    // A table across the tasks of a year: on its extraction page, every task of the year's sets
    // chosen from the task list.
    {Orvenda, 0, 0, "数据应用/测算表管理/报表定义/选择测算任务", "", "", "",
     "TCSBGL TCSBGL TCSBDY TCSBDY TPICK_NN TPICK_NN", "#4 Start #4 XzRw AllChiose OK"},
    {Orvenda, 0, 0, "数据应用/测算表管理/报表定义/放弃", "", "", "", "TCSBGL TCSBGL TCSBDY TCSBDY TCSBDY TCSBDY",
     "#4 Start #1 SzTable>X SzTable>Return ?Cancle"},
    {Orvenda, 0, 0, "数据应用/测算表管理/测算结果传递", "TCSJGCDTest.ATransferSaysWhatDidNotReadOrPassesWhatACleanRunPasses ResultTransferTest.AFailureLeavesEveryFileAsItWasOrPassesEveryPair", "", "", "TCSJGCD", "OK"},
    {Orvenda, 3, 5, "数据应用/简表管理", "", ""},
    {Orvenda, 0, 0, "数据应用/简表管理/打印", "", "", "", "TJBBGL TJBBGL", "#2 Start"},
    // The table and its result marked, previewed and printed.
    {Orvenda, 0, 0, "数据应用/简表管理/打印/全选", "", "", "", "TJBBGL TJBBGL TJBBGL TJBBGL TPreForm",
     "#2 AllChiose1 AllChiose2 Start OK", "", "print"},
    {Orvenda, 0, 0, "数据应用/简表管理/产生", "SimpleGenerationTest.GenerationUnderTheReadFaultSweep SimpleRunTest.ARunOverSeveralTablesAndDatabasesChangesEveryResultOrNone", ""},
    {Orvenda, 0, 0, "数据应用/简表管理/编辑",
     "TJBBBJSweepTest.OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults "
     "TJBBBJSweepTest.TheWorkbookSaysWhatDidNotReadOrHoldsWhatACleanRunWrites",
     "", "", "TJBBBJ TJBBBJ", "OK WriExcel"},
    // QY's result of the simple table opened in its editor and printed.
    {Orvenda, 0, 0, "数据应用/简表管理/编辑/打印", "", "", "",
     "TJBBGL TJBBBJ TPreForm", "Start PRN OK", "", "print"},
    // QY's result sorted by income, the largest first.
    {Orvenda, 0, 0, "数据应用/简表管理/编辑/行栏运算", "", "", "", "TJBBGL TJBBBJ TGET_HLYSGS TGET_HLYSGS",
     "Start HLYS HYLYML=MJ3{3~4} OK"},
    // The simple table's definition opened on 简表定义, and its buttons.
    {Orvenda, 0, 0, "数据应用/简表管理/简表定义", "", "", "", "TJBBGL TJBBGL", "#3 Start"},
    {Orvenda, 0, 0, "数据应用/简表管理/简表定义/存盘", "", "", "",
     "TJBBGL TJBBGL TJBBDY", "#3 Start ?Save"},
    {Orvenda, 0, 0, "数据应用/简表管理/简表定义/打全部参数", "", "", "", "TJBBGL TJBBGL TJBBDY TCSPreForm",
     "#3 Start Printfile OK", "", "print"},
    {Orvenda, 0, 0, "数据应用/简表管理/简表定义/打空白表", "", "", "", "TJBBGL TJBBGL TJBBDY TPreForm",
     "#3 Start DKBB OK", "", "print"},
    {Orvenda, 0, 0, "数据应用/简表管理/简表定义/检查", "", "", "", "TJBBGL TJBBGL TJBBDY", "#3 Start Check"},
    {Orvenda, 0, 0, "数据应用/简表管理/简表定义/读文件", "", "", "", "TJBBGL TJBBGL TJBBDY", "#3 Start Getfile"},
    {Orvenda, 0, 0, "数据应用/简表管理/简表定义/写文件", "", "", "", "TJBBGL TJBBGL TJBBDY", "#3 Start WriteFile"},
    {Orvenda, 0, 0, "数据应用/简表管理/简表定义/放弃", "", "", "", "TJBBGL TJBBGL TJBBDY TJBBDY TJBBDY TJBBDY",
     "#3 Start #1 SzTable>X SzTable>Return ?Cancle"},
    {Orvenda, 3, 6, "数据应用/数据统计", "", ""},
    {Orvenda, 0, 0, "数据应用/数据统计/合并", "", "", "", "TTJBGL TTJBGL", "#2 OK"},
    {Orvenda, 0, 0, "数据应用/数据统计/打印", "", "", "", "TTJBGL TTJBGL", "#3 OK"},
    // Both tables of the result printed in one run.
    {Orvenda, 0, 0, "数据应用/数据统计/打印/全部报表", "", "", "",
     "TTJBGL TTJBGL TPICK_BB TDYJCHJ2", "#3 OK AllChiose OK", "", "print"},
    {Orvenda, 0, 0, "数据应用/数据统计/传输", "", "", "", "TTJBGL TTJBGL", "#4 OK"},
    {Orvenda, 0, 0, "数据应用/数据统计/传输/确定", "", "", "", "TTJBGL TTJBGL TTJB_CD", "#4 OK ?OK"},
    {Orvenda, 0, 0, "数据应用/数据统计/确定", "", "", "", "TTJBGL", "OK"},
    {Orvenda, 0, 0, "数据应用/数据统计/产生", "StatisticsFormsTest.ProducingSaysWhatDidNotReadOrWritesAsWithoutFaults", ""},
    {Orvenda, 0, 0, "数据应用/数据统计/产生/确定", "StatisticsFormsTest.ProducingSaysWhatDidNotReadOrWritesAsWithoutFaults", "", "",
     "TTJB_CS", "OK"},
    // The criteria read from a file of TEMP, and written to it.
    {Orvenda, 0, 0, "数据应用/数据统计/产生/读文件", "", "", "", "TTJBGL TTJBGL TTJBGL TTJB_CS TGET_FILE_NAME TGET_FILE_NAME",
     "#0 AllChiose OK Readfile Edit=TJ OK"},
    {Orvenda, 0, 0, "数据应用/数据统计/产生/写文件", "", "", "", "TTJBGL TTJBGL TTJBGL TTJB_CS TGET_FILE_NAME TGET_FILE_NAME",
     "#0 AllChiose OK WriteFile Edit=TJ OK"},
    {Orvenda, 0, 0, "数据应用/数据统计/编辑", "StatisticsFormsTest.OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults", "", "", "TTJBBJ", "OK"},
    // The result's table A opened in the editor and printed.
    {Orvenda, 0, 0, "数据应用/数据统计/编辑/打印", "", "", "", "TTJBGL TTJBBJ TPreForm", "OK PRN OK", "", "print"},
    {Orvenda, 4, 1, "装入与卸出/装入新任务", "TransferFaultTest.PackageLoadReadFaultSweep", ""},
    {Orvenda, 0, 0, "装入与卸出/装入新任务/确定", "", "", "", "TXRWZR", "OK"},
    {Orvenda, 4, 2, "装入与卸出/基层参数装卸", "", ""},
    // The parameters packed into the in/out folder (C:\QV3\UP\).
    {Orvenda, 0, 0, "装入与卸出/基层参数装卸/开始卸出", "", "",
     "BT.FHB with its user integer 2 (the code fields its values were computed for) set to 0 or 65535 goes into the "
     "package as it stands, which the sweep takes for damage passed on; the reader computes the values again",
     "TJCCSZX", "?OK"},
    {Orvenda, 0, 0, "装入与卸出/基层参数装卸/开始装入", "TransferFaultTest.PackageLoadReadFaultSweep", "", "", "TJCCSZX TJCCSZX", "#1 OK"},
    {Orvenda, 0, 0, "装入与卸出/基层参数装卸/删除", "", "", "", "TJCCSZX TJCCSZX", "#2 ?OK"},
    {Orvenda, 4, 3, "装入与卸出/数据库装卸", "FloppyLoadTest.ReadFaultSweep", ""},
    {Orvenda, 0, 0, "装入与卸出/数据库装卸/开始卸出", "TransferFaultTest.DatabaseUnloadToAFolderReadFaultSweep", "", "", "TSJKZX", "OK"},
    {Orvenda, 0, 0, "装入与卸出/数据库装卸/删除", "", "", "",
     "TSJKZX TSJKZX TSJKZX", "#2 XZDB>F7 ?OK"},
    {Orvenda, 4, 4, "装入与卸出/代码库装卸", "", ""},
    {Orvenda, 0, 0, "装入与卸出/代码库装卸/开始卸出", "", "", "", "TSJKZX TSJKZX", "XZDB>F7 ?OK"},
    {Orvenda, 0, 0, "装入与卸出/代码库装卸/开始装入", "TransferFaultTest.CodeLibraryLoadFromAFolderReadFaultSweep", "", "", "TSJKZX TSJKZX", "#1 OK"},
    {Orvenda, 0, 0, "装入与卸出/代码库装卸/删除", "", "", "", "TSJKZX TSJKZX TSJKZX", "#2 XZDB>F7 ?OK"},
    {Orvenda, 4, 5, "装入与卸出/测算分析装卸", "", ""},
    {Orvenda, 0, 0, "装入与卸出/测算分析装卸/开始卸出", "TableSetsTest.UnloadReadFaultSweep", "", "", "TCSBZX", "OK"},
    {Orvenda, 0, 0, "装入与卸出/测算分析装卸/开始装入", "TableSetsTest.LoadReadFaultSweep", "", "", "TCSBZX", "OK"},
    {Orvenda, 4, 6, "装入与卸出/简表装卸", "", ""},
    {Orvenda, 0, 0, "装入与卸出/简表装卸/开始卸出", "TableSetsTest.UnloadReadFaultSweep", "", "", "TCSBZX", "OK"},
    {Orvenda, 0, 0, "装入与卸出/简表装卸/开始装入", "TableSetsTest.LoadReadFaultSweep", "", "", "TCSBZX", "OK"},
    {Orvenda, 0, 0, "装入与卸出/简表装卸/删除", "", "", "", "TCSBZX TCSBZX TCSBZX", "#2 XZBB>F7 ?OK"},
    {Orvenda, 4, 7, "装入与卸出/统计结果装卸", "", ""},
    {Orvenda, 0, 0, "装入与卸出/统计结果装卸/开始卸出", "TransferFaultTest.StatisticsUnloadReadFaultSweep", "", "", "TSJKZX", "OK"},
    {Orvenda, 0, 0, "装入与卸出/统计结果装卸/开始装入", "TransferFaultTest.StatisticsLoadReadFaultSweep", "", "", "TSJKZX", "OK"},
    {Orvenda, 0, 0, "装入与卸出/统计结果装卸/删除", "", "", "", "TSJKZX TSJKZX TSJKZX", "#2 XZDB>F7 ?OK"},
    {Orvenda, 7, 1, "数据传输/数据库传输", "TransferTest.ReadFaultSweepOfASend TSMTPPOPTest.AFileThatDoesNotReadStopsTheMailNamed", ""},
    // The logon form of a send over the dial-up network, which dials with the settings stored.
    {Orvenda, 0, 0, "数据传输/数据库传输/连接", "TDialUpNetTest.ConnectingSaysWhatDidNotReadOrStoresAsWithoutFaults", "", "", "TDialUpNet", "OK"},
    {Orvenda, 7, 2, "数据传输/代码库传输", "", ""},
    {Orvenda, 0, 0, "数据传输/代码库传输/开始传输", "", "", "", "TSendData", "OK"},
    {Orvenda, 0, 0, "数据传输/代码库传输/浏览文件", "", "", "", "TSendData", "FFile", "", "C:\\T.QF3\\SEND.04C"},
    // The number stored dialled from the modem dialog, and a library sent to a line that answers.
    {Orvenda, 0, 0, "数据传输/代码库传输/电话拨号", "TSendDataTest.DiallingAndSendingSaysWhatDidNotReadOrSendsAsWithoutFaults", "",
     "", "TSendData TDialUpGet TSendData", "Bhwl OK OK"},
    // The modem dialog closed by 结束, storing the modem and number over BHDEV.QV3 as it showed it.
    {Orvenda, 0, 0, "数据传输/代码库传输/电话拨号/结束", "TDialUpGetTest.EndingSaysWhatDidNotReadOrStoresTheChoiceAsWithoutFaults", "",
     "", "TSendData TDialUpGet", "Bhwl Exit"},
    {Orvenda, 5, 1, "系统设置/任务集管理", "", ""},
    {Sumbrant, 0, 0, "系统设置/任务集管理/确定", "", "", "", "TJGL", "OK"},
    {Orvenda, 0, 0, "系统设置/任务集管理/确定", "", "", "", "TJGL", "OK"},
    // A set added, changed, deleted, a task moved into it and one out of it, each saved by 确定.
    {Sumbrant, 0, 0, "系统设置/任务集管理/增加", "", "", "", "TJGL TZSJI TZSJI TZSJI TJGL", "ADD Jimc=NS Jiid=NS OK OK"},
    {Sumbrant, 0, 0, "系统设置/任务集管理/修改", "", "", "", "TJGL TZSJI TZSJI TJGL", "XG Jimc=NS OK OK"},
    {Sumbrant, 0, 0, "系统设置/任务集管理/删除", "", "", "", "TJGL TJGL", "?Del OK"},
    {Sumbrant, 0, 0, "系统设置/任务集管理/入集", "", "", "", "TJGL TJGL", "Right OK"},
    {Sumbrant, 0, 0, "系统设置/任务集管理/出集", "", "", "", "TJGL TJGL", "Left OK"},
    // A set added, changed, deleted, a task moved into it and one out of it, each saved by 确定.
    {Orvenda, 0, 0, "系统设置/任务集管理/增加", "", "", "", "TJGL TZSJI TZSJI TZSJI TJGL", "ADD Jimc=NS Jiid=NS OK OK"},
    {Orvenda, 0, 0, "系统设置/任务集管理/修改", "", "", "", "TJGL TZSJI TZSJI TJGL", "XG Jimc=NS OK OK"},
    {Orvenda, 0, 0, "系统设置/任务集管理/删除", "", "", "", "TJGL TJGL", "?Del OK"},
    {Orvenda, 0, 0, "系统设置/任务集管理/入集", "", "", "", "TJGL TJGL", "Right OK"},
    {Orvenda, 0, 0, "系统设置/任务集管理/出集", "", "", "", "TJGL TJGL", "Left OK"},
    {Orvenda, 5, 2, "系统设置/任务管理", "", ""},
    {Sumbrant, 0, 0, "系统设置/任务管理/确定", "", "",
     "", "TRWGL", "OK",
     "stores the task chosen and its period in the task list, over what was there"},
    {Sumbrant, 0, 0, "系统设置/任务管理/寻找", "", "", "", "TRWGL", "XZ"},
    // Every task found kept: the list replaced by them.
    {Sumbrant, 0, 0, "系统设置/任务管理/寻找/确定", "", "", "", "TRWGL TXZRW TXZRW", "?XZ AllChiose OK"},
    {Orvenda, 0, 0, "系统设置/任务管理/确定", "", "",
     "", "TRWGL", "OK",
     "stores the task chosen and its period in the task list, over what was there"},
    {Orvenda, 0, 0, "系统设置/任务管理/寻找", "", "", "", "TRWGL", "XZ"},
    // Every task found kept: the list replaced by them.
    {Orvenda, 0, 0, "系统设置/任务管理/寻找/确定", "", "", "", "TRWGL TXZRW TXZRW", "?XZ AllChiose OK"},
    // A task added under the install root, the current one renamed, the current one deleted.
    {Sumbrant, 0, 0, "系统设置/任务管理/增加", "", "", "", "TRWGL TZSXRW TZSXRW TZSXRW", "ADD Rwmc=NT Rwid=NEW OK"},
    {Sumbrant, 0, 0, "系统设置/任务管理/修改", "", "", "", "TRWGL TXGRW TXGRW", "XG Rwmc=NT OK"},
    {Sumbrant, 0, 0, "系统设置/任务管理/删除", "", "", "", "TRWGL", "?Del"},
    // A task added under the install root, the current one renamed, the current one deleted.
    {Orvenda, 0, 0, "系统设置/任务管理/增加", "", "", "", "TRWGL TZSXRW TZSXRW TZSXRW", "ADD Rwmc=NT Rwid=NEW OK"},
    {Orvenda, 0, 0, "系统设置/任务管理/修改", "", "", "", "TRWGL TXGRW TXGRW", "XG Rwmc=NT OK"},
    {Orvenda, 0, 0, "系统设置/任务管理/删除", "", "", "", "TRWGL", "?Del"},
    {Orvenda, 5, 3, "系统设置/基层表定义", "", ""},
    {Orvenda, 0, 0, "系统设置/基层表定义/读文件", "", "",
     "", "TFHBDY", "Getfile"},
    {Orvenda, 0, 0, "系统设置/基层表定义/写文件", "", "", "", "TFHBDY", "WriteFile"},
    {Orvenda, 0, 0, "系统设置/基层表定义/打全部参数", "", "", "", "TFHBDY TCSPreForm", "Printfile OK", "", "print"},
    {Orvenda, 0, 0, "系统设置/基层表定义/打全部参数/打印属性", "", "", "", "TFHBDY TCSPreForm", "Printfile PreSetup"},
    {Orvenda, 0, 0, "系统设置/基层表定义/打空白表", "", "", "", "TFHBDY TPreForm", "DKBB OK", "", "print"},
    {Orvenda, 0, 0, "系统设置/基层表定义/打空白表/移动", "", "", "",
     "TFHBDY TPreForm TPreForm TPreForm TPreForm TPreForm TPreForm TPreForm TPreForm TPreForm",
     "DKBB PDn PUp PRight PLeft PXmax PXmin PYmax PYmin PreSetup"},
    {Orvenda, 0, 0, "系统设置/基层表定义/打空白表/改横表头/读文件", "", "", "",
     "TFHBDY TPreForm TXGHBT TDataSour TXGHBT", "DKBB XG_hbt Getfile OK OK"},
    {Orvenda, 0, 0, "系统设置/基层表定义/打空白表/改横表头/写文件", "", "", "",
     "TFHBDY TPreForm TXGHBT TGET_FILE_NAME TGET_FILE_NAME", "DKBB XG_hbt WriteFile Edit=HBT OK"},
    {Orvenda, 0, 0, "系统设置/基层表定义/检查", "", "", "", "TFHBDY", "Check"},
    {Orvenda, 0, 0, "系统设置/基层表定义/存盘", "", "", "", "TFHBDY", "Save"},
    {Orvenda, 0, 0, "系统设置/基层表定义/标题来源", "TREAD_BTTest.EveryReadFailingInTurnIsSaidOrListsAsWithoutFaults", "", "", "TREAD_BT", "OK"},
    // Rows pasted into the horizontal header's grid.
    {Orvenda, 0, 0, "系统设置/基层表定义/粘贴", "", "", "", "TFHBDY TFHBDY", "#1 SzTable>Ctrl+V"},
    // Rows pasted into the horizontal header and abandoned: the page read again.
    {Orvenda, 0, 0, "系统设置/基层表定义/粘贴/放弃", "", "", "", "TFHBDY TFHBDY TFHBDY", "#1 SzTable>Ctrl+V ?Cancle"},
    // The audit formulas taken from the first base table.
    {Orvenda, 0, 0, "系统设置/基层表定义/公式来源", "", "", "", "TFHBDY TFHBDY TGSLY", "#4 Getfile OK"},
    {Orvenda, 5, 4, "系统设置/企业代码定义", "", ""},
    {Orvenda, 0, 0, "系统设置/企业代码定义/读文件", "", "",
     "", "TFHB_DMDY", "Getfile"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/写文件", "", "",
     "", "TFHB_DMDY", "WriteFile"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/打印参数", "", "", "", "TFHB_DMDY TCSPreForm", "Printfile OK", "", "print"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/打空白表", "", "", "", "TFHB_DMDY TDPreForm", "DKBB OK", "", "print"},
    // The preview's page moved, scaled, titled and given a new header, each drawing it again.
    {Orvenda, 0, 0, "系统设置/企业代码定义/打空白表/移动", "", "", "",
     "TFHB_DMDY TDPreForm TDPreForm TDPreForm TDPreForm TDPreForm TDPreForm TDPreForm TDPreForm TDPreForm TDPreForm TXGBT "
     "TDPreForm TXGHBT",
     "DKBB PDn PUp PRight PLeft PXmax PXmin PYmax PYmin PreSetup XG_bt OK XG_hbt OK"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/打空单户企业表", "", "", "", "TFHB_DMDY TPreForm", "DKB OK", "", "print"},
    // The unit sheet's live preview (with a sheet format): moved, sized, spaced, then printed.
    {Orvenda, 0, 0, "系统设置/企业代码定义/打空单户企业表/单户表", "TDHDM_DYTest.TheSheetsButtonsSayWhatDidNotReadOrPrintAsWithoutFaults",
     "", "", "TDHDM_DY TDHDM_DY TDHDM_DY TDHDM_DY TDHDM_DY TDHDM_DY TDHDM_DY TDHDM_DY TDHDM_DY TDHDM_DY TDHDM_DY TDHDM_DY",
     "Up Down PLeft PRight PUp PDn PXmin PXmax PYmin PYmax PreSetup OK"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/检查", "", "", "", "TFHB_DMDY", "Check"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/存盘", "", "", "", "TFHB_DMDY", "Save"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/粘贴", "", "", "", "TFHB_DMDY", "SzTable>Ctrl+V"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/粘贴/放弃", "", "", "", "TFHB_DMDY TFHB_DMDY", "SzTable>Ctrl+V ?Cancle"},
    // The first enumerable field's meanings written as text.
    {Orvenda, 0, 0, "系统设置/企业代码定义/写文本", "", "",
     "the form opens over a code print format said damaged, so that it can be typed anew; the "
     "meanings, which did read, are then written as text though a failure was said",
     "TFHB_DMDY TFHB_DMDY", "#1 WriteTxt"},
    {Orvenda, 5, 5, "系统设置/报入报出路径", "", ""},
    {Sumbrant, 0, 0, "系统设置/报入报出路径/确定", "", "", "", "TBRBC", "OK"},
    {Orvenda, 0, 0, "系统设置/报入报出路径/确定", "", "", "", "TBRBC", "OK"},
    {Orvenda, 5, 6, "系统设置/网络传输设置", "", ""},
    {Orvenda, 0, 0, "系统设置/网络传输设置/确定", "TQVNetWorkTest.ConfirmingSaysWhatDidNotReadOrStoresAsWithoutFaults", "", "", "TQVNetWork", "OK"},
    {Orvenda, 0, 0, "系统设置/网络传输设置/TCP设置/确定", "TQVNetWorkTest.ConfirmingSaysWhatDidNotReadOrStoresAsWithoutFaults", "", "", "TQVTcpIp", "OK"},
    {Orvenda, 5, 7, "系统设置/退出", "", "ends the program: hangs up a call, reads and writes no file"},
    {Orvenda, 6, 1, "帮助/系统目录索引", "", "asks the help viewer for a topic; reads no file of the system's"},
    {Orvenda, 6, 2, "帮助/关于本系统", "", "shows the program's name and version; reads no file"},

    // Sumbrant.
    {Sumbrant, 0, 0, "启动", "MainWindowTest.TheStartSaysWhichFileDidNotReadOrShowsTheCurrentTask", ""},
    {Sumbrant, 0, 0, "改变任务", "SumbrantWindowButtonSweepTest.SaysWhatDidNotReadOrShowsAsWithoutFaults", "", "", "", "",
     "stores the task chosen and its period in the task list, over what was there"},
    {Sumbrant, 0, 0, "月份", "SumbrantWindowButtonSweepTest.SaysWhatDidNotReadOrShowsAsWithoutFaults", "", "", "", "",
     "stores the month chosen in the task list, over what was there"},
    {Sumbrant, 1, 1, "数据编辑/汇总表管理", "", ""},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑",
     "THZBBJTest.OpeningAndSavingAUnitSaysWhatDidNotReadOrWorksAsWithoutFaults "
     "FloatingEditorsTest.OpenAndSaveUnderTheReadFaultSweep",
     "", "", "THZBBJ THZCBJ THZFBJ", "OK Save Save"},
    // The floating-table editors' commands over the unit shown.
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/C类表审核", "FloatingEditorCommandsTest.TheColumnTablesAuditSaysWhatDidNotReadOrAsksAsWithoutFaults", "",
     "", "THZCBJ", "RLT"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/C类表运算", "FloatingEditorCommandsTest.TheColumnTablesComputeSaysWhatDidNotReadOrComputesAsWithoutFaults", "",
     "", "THZCBJ", "CMP"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/C类表打印", "FloatingEditorCommandsTest.TheColumnTablesPrintSaysWhatDidNotReadOrPrintsAsWithoutFaults", "",
     "", "THZCBJ", "PRN"},
    // The C-type print's live preview, a unit a page: its pages turned, moved, scaled and titled
    // anew, then printed.
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/C类表打印/预览",
     "FloatingEditorCommandsTest.TheColumnTablesPrintSaysWhatDidNotReadOrPrintsAsWithoutFaults", "", "",
     "TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm TCPreForm",
     "Up Down PLeft PRight PUp PDn PXmin PXmax PYmin PYmax PreSetup XG_bt OK"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/F类表打印", "FloatingEditorCommandsTest.TheRowTablesPrintSaysWhatDidNotReadOrPrintsAsWithoutFaults", "",
     "", "THZFBJ", "PRN"},
    // The F table's print over two pages, turned in its preview.
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/F类表打印/翻页",
     "FloatingEditorCommandsTest.TheRowTablesPrintSaysWhatDidNotReadOrPrintsAsWithoutFaults", "", "", "TPreForm TPreForm", "Up Down"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/F类表审核", "FloatingEditorCommandsTest.TheRowTablesAuditSaysWhatDidNotReadOrAsksAsWithoutFaults", "",
     "", "THZFBJ", "RLT"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/F类表运算", "FloatingEditorCommandsTest.TheRowTablesComputeSaysWhatDidNotReadOrComputesAsWithoutFaults", "",
     "", "THZFBJ", "CMP"},
    // The outside-data block editor, opened on the row after the last unit.
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/外部数据/存盘", "THZBWJBJSweepTest.SavingSaysWhatDidNotReadOrSavesAsWithoutFaults", "", "", "THZBWJBJ", "OK"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/外部数据/运算", "THZBWJBJSweepTest.ComputingSaysWhatDidNotReadOrComputesAsWithoutFaults", "", "", "THZBWJBJ", "CMP"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/外部数据/审核", "THZBWJBJSweepTest.TheAuditSaysWhatDidNotReadOrAsksAsWithoutFaults", "", "", "THZBWJBJ", "RLT"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/外部数据/打印", "THZBWJBJSweepTest.PrintingSaysWhatDidNotReadOrPrintsAsWithoutFaults", "", "", "THZBWJBJ", "PRN"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/打印",
     "THZBGLTest.APrintOfSeveralTablesAndUnitsSaysWhatDidNotReadOrPrintsAsWithoutFaults  THZBBJCommandsTest.PrintingSaysWhatDidNotReadOrPrintsAsWithoutFaults "
     "SumbrantCTablePrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults",
     "", "", "THZBBJ", "PRN"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/打印/确定", "THZBGLTest.APrintOfSeveralTablesAndUnitsSaysWhatDidNotReadOrPrintsAsWithoutFaults", "",
     "", "TDYJCHJ2", "OK"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/打印/打印机设置", "", "", "", "THZBGL THZBGL THZBGL THZBGL TDYJCHJ2",
     "#3 XZDW>F7 XZBB>F7 Start PrnSetup"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/审核", "AggBatchSweepTest.TheAuditReportsEveryUnitFromItsOwnFiguresOrNamesTheFileThatDidNotRead", ""},
    // Printed on the list's own printer.
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/审核/打印", "", "",
     "a damaged floating table is said only as a line of the report (文件已损坏,没有审核), in no message: the sweep "
     "takes such a run for one that went on, and its list and print for ones that differ from the clean run's",
     "THZBGL THZBGL THZBGL THZBGL TErrOut", "#1 XZDW>F7 XZBB>F7 Start PrnErr", "", "print"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/运算", "AggBatchSweepTest.TheComputeWritesEveryUnitOrNothingAndNamesTheFileThatDidNotRead AggBatchSeveralFilesSweepTest.TheComputeChangesEveryFileOrNoneAndARerunComputesEachUnitOnce THZBBJCommandsTest.PreviousPeriodFormulasSayWhatDidNotReadOrRunAsWithoutFaults", "", "", "THZBBJ THZBBJ", "CMP RLT"},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/开始", "", "", "", "THZBGL", "Start"},
    {Sumbrant, 1, 2, "数据编辑/三维表编辑",
     "CubeEditorTest.OpeningAndSavingSaysWhatDidNotReadOrWorksAsWithoutFaults "
     "CubeEditorTest.EachSliceTabSaysWhatDidNotReadOrShowsAsWithoutFaults",
     ""},
    {Sumbrant, 0, 0, "数据编辑/三维表编辑/存盘", "CubeEditorTest.OpeningAndSavingSaysWhatDidNotReadOrWorksAsWithoutFaults", "", "",
     "TSWBBJ", "OK"},
    {Sumbrant, 2, 1, "数据处理/数据汇总",
     "AggRunSweepTest.TheRunSumsEveryUnitOrNamesTheFileThatDidNotReadAndWritesNothing  TDBHZTest.OpeningAndRunningSaysWhatDidNotReadOrSumsAsWithoutFaults AggRunSeveralFilesTest.EachReadFailingInTurnLeavesEveryFileAsItWasOrSumsEveryTable "
     "AggRunSweepTest.TheAccumulationAddsEveryPeriodOrNamesTheFileThatDidNotReadAndWritesNothing",
     ""},
    {Sumbrant, 0, 0, "数据处理/数据汇总/开始", "TDBHZTest.OpeningAndRunningSaysWhatDidNotReadOrSumsAsWithoutFaults", "", "", "TDBHZ", "Start"},
    {Sumbrant, 0, 0, "数据处理/数据汇总/按月累计", "TDBHZTest.TheAccumulationFromTheFormSaysWhatDidNotReadOrAddsAsWithoutFaults", "", "", "TDBHZ", "Ndhz"},
    {Sumbrant, 2, 2, "数据处理/上报文件管理", "", ""},
    {Sumbrant, 0, 0, "数据处理/上报文件管理/查看", "", "", "", "TDBSB", "LLFile"},
    {Sumbrant, 0, 0, "数据处理/上报文件管理/查看/删除", "", "", "", "TDBSB TPICKFILE TPICKFILE", "LLFile XZDB>F7 ?OK"},
    {Sumbrant, 0, 0, "数据处理/上报文件管理/产生上报文件", "TDBSBTest.ProducingSaysWhatDidNotReadAndSendsNothingFromIt", "", "", "TDBSB", "Start"},
    {Sumbrant, 0, 0, "数据处理/上报文件管理/读入", "TDBSBTest.ReadingUploadsInSaysWhatDidNotReadAndStoresNothingThen", ""},
    {Sumbrant, 2, 3, "数据处理/数据格式转换", "", ""},
    {Sumbrant, 0, 0, "数据处理/数据格式转换/开始", "TDBZHTest.ConvertingSaysWhatDidNotReadAndConvertsAllOrNone", "", "", "TDBZH", "Start"},
    {Sumbrant, 3, 1, "打印报表/打印工作表", "AggWorksheetPrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", ""},
    {Sumbrant, 0, 0, "打印报表/打印工作表/开始", "AggWorksheetPrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", "", "", "TGZBGL TGPreForm", "OK OK"},
    // The worksheet's page, which reads its units as it is drawn: moved, scaled, its widths and
    // its title changed.
    {Sumbrant, 0, 0, "打印报表/打印工作表/开始/移动", "", "", "",
     "TGZBGL TGZBGL TGPreForm TGPreForm TGPreForm TGPreForm TGPreForm TGPreForm TGPreForm TGPreForm TGPreForm TXGBT",
     "XZLZB>F7 OK PDn PUp PRight PXmax PXmin PYmax PYmin PreSetup XG_bt OK"},
    {Sumbrant, 0, 0, "打印报表/打印工作表/开始/左移", "", "", "", "TGZBGL TGZBGL TGPreForm", "XZLZB>F7 OK PLeft"},
    {Sumbrant, 0, 0, "打印报表/打印工作表/开始/栏宽", "", "", "", "TGZBGL TGZBGL TGPreForm TGPreForm TGPreForm",
     "XZLZB>F7 OK ACWidth AddSpace SunSpace"},
    {Sumbrant, 0, 0, "打印报表/打印工作表/开始/人工调整栏宽", "", "", "", "TGZBGL TGZBGL TGPreForm TXGHBT", "XZLZB>F7 OK RCWidch OK"},
    {Sumbrant, 0, 0, "打印报表/打印工作表/开始/翻页", "AggWorksheetPrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", "", "",
     "TGPreForm TGPreForm", "Up Down"},
    {Sumbrant, 3, 2, "打印报表/打印明细表", "DetailTablePrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", ""},
    {Sumbrant, 0, 0, "打印报表/打印明细表/打印", "DetailTablePrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", "", "", "TMPreForm", "OK"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/翻页", "DetailTablePrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", "", "",
     "TMPreForm TMPreForm", "Up Down"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/自动调整栏宽", "", "", "", "TMPreForm", "ACWidth"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/自动调整栏宽/增加栏宽", "", "", "", "TMPreForm TMPreForm", "ACWidth AddSpace"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/自动调整栏宽/减少栏宽", "", "", "", "TMPreForm TMPreForm", "ACWidth SunSpace"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/左移", "", "", "", "TMPreForm", "PLeft"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/移动", "", "", "",
     "TMPreForm TMPreForm TMPreForm TMPreForm TMPreForm TMPreForm TMPreForm TMPreForm TMPreForm TXGBT",
     "PDn PUp PRight PXmax PXmin PYmax PYmin PreSetup XG_bt OK"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/人工调整栏宽/读文件", "", "", "",
     "TMPreForm TXGHBT TReadHZbt TXGHBT", "RCWidch Getfile OK OK"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/人工调整栏宽/写文件", "", "", "",
     "TMPreForm TXGHBT TGET_FILE_NAME TGET_FILE_NAME", "RCWidch WriteFile Edit=MXB OK"},
    {Sumbrant, 3, 3, "打印报表/设定组合顺序", "", ""},
    {Sumbrant, 0, 0, "打印报表/设定组合顺序/确定", "", "",
     "", "TZHSX", "OK"},
    {Sumbrant, 4, 1, "单表与字处理/单表管理", "TDB_BJTest.OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults", ""},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/存盘", "TDB_BJTest.OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults", "", "", "TDB_BJ", "OK"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/合并", "", "", "", "TDBGL TDBGL", "#1 Start"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/合并/确定", "TDBGLTest.MergingSaysWhatDidNotReadOrWritesWhatACleanRunWrites", ""},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/编辑", "", "", "",
     "TDBGL TGET_FILE_NAME", "Start OK"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/编辑/打印", "", "", "",
     "TDBGL TGET_FILE_NAME TDB_BJ", "Start OK PRN"},
    // A row's formula typed at the prompt and run over the result shown.
    {Sumbrant, 0, 0, "单表与字处理/单表管理/编辑/行栏运算", "", "", "",
     "TDBGL TGET_FILE_NAME TDB_BJ TGET_HLYSGS TGET_HLYSGS", "Start OK HLYS HYLYML=H1=H1 OK"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/审核 运算 提取",
     "TDB_BJTest.EachCommandSaysWhatDidNotReadOrRunsAsWithoutFaults "
     "SingleFormulaRunTest.ASourceThatDidNotReadIsNamedAndItsLineLeftAsItWas",
     "", "", "TDB_BJ TDB_BJ TDB_BJ", "RLT CMP GET"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义", "", "", "", "TDBGL TDBGL", "#2 Start"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/读文件", "", "", "", "TDBGL TDBGL TDBDY", "#2 Start Getfile"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/写文件", "", "", "", "TDBGL TDBGL TDBDY", "#2 Start WriteFile"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/检查", "", "", "", "TDBGL TDBGL TDBDY", "#2 Start Check"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/存盘", "", "", "", "TDBGL TDBGL TDBDY TDBDY", "#2 Start BtFbt=副 ?Save"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/打全部参数", "", "", "", "TDBGL TDBGL TDBDY TCSPreForm",
     "#2 Start DYCS OK", "", "print"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/打空白表", "", "", "", "TDBGL TDBGL TDBDY TPreForm", "#2 Start DKBB OK",
     "", "print"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/横表头/读文件", "", "", "", "TDBGL TDBGL TDBDY TDBDY",
     "#2 Start #1 Getfile"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/审核/读文件/确定", "", "", "", "TDBGL TDBGL TDBDY TDBDY TREAD_DB_GS",
     "#2 Start #4 Getfile OK"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/横表头/存盘", "", "", "", "TDBGL TDBGL TDBDY TDBDY TDBDY TDBDY",
     "#2 Start #1 SzTable>X SzTable>Return ?Save"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/横表头/放弃", "", "", "", "TDBGL TDBGL TDBDY TDBDY TDBDY TDBDY",
     "#2 Start #1 SzTable>X SzTable>Return ?Cancle"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/横表头/打印横表头", "", "", "", "TDBGL TDBGL TDBDY TDBDY TCSPreForm",
     "#2 Start #1 DYCS OK", "", "print"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/定义/纵表头/存盘", "", "", "", "TDBGL TDBGL TDBDY TDBDY TDBDY TDBDY",
     "#2 Start #2 SzTable>X SzTable>Return ?Save"},
    {Sumbrant, 4, 2, "单表与字处理/字处理", "", "never enabled: the word processor is not offered"},
    {Sumbrant, 5, 1, "装入与卸出/装入新任务", "", ""},
    {Sumbrant, 0, 0, "装入与卸出/装入新任务/确定", "", "", "", "TXRWZR", "OK"},
    {Sumbrant, 5, 2, "装入与卸出/汇总参数装卸", "", ""},
    // The parameters packed into the in/out folder.
    {Sumbrant, 0, 0, "装入与卸出/汇总参数装卸/开始卸出", "", "", "",
     "THZBBZX", "?OK"},
    {Sumbrant, 0, 0, "装入与卸出/汇总参数装卸/开始装入", "TransferFaultTest.AggPackageLoadReadFaultSweep", "", "", "THZBBZX THZBBZX", "#1 OK"},
    {Sumbrant, 0, 0, "装入与卸出/汇总参数装卸/删除", "", "", "", "THZBBZX THZBBZX", "#2 ?OK"},
    {Sumbrant, 5, 3, "装入与卸出/汇总数据装卸", "", ""},
    {Sumbrant, 0, 0, "装入与卸出/汇总数据装卸/开始卸出", "TransferFaultTest.AggDataUnloadReadFaultSweep", "", "", "THZDBZX", "?OK"},
    {Sumbrant, 0, 0, "装入与卸出/汇总数据装卸/开始装入", "TransferFaultTest.AggDataLoadReadFaultSweep", "", "", "THZDBZX THZDBZX", "#1 OK"},
    {Sumbrant, 0, 0, "装入与卸出/汇总数据装卸/删除", "", "", "", "THZDBZX THZDBZX", "#2 ?OK"},
    {Sumbrant, 5, 4, "装入与卸出/单表装卸", "", ""},
    {Sumbrant, 0, 0, "装入与卸出/单表装卸/开始卸出", "TableSetsTest.UnloadReadFaultSweep", "", "", "TDBBZX", "OK"},
    {Sumbrant, 0, 0, "装入与卸出/单表装卸/开始装入", "TableSetsTest.LoadReadFaultSweep", "", "", "TDBBZX", "OK"},
    {Sumbrant, 0, 0, "装入与卸出/单表装卸/删除", "", "", "", "TDBBZX TDBBZX TDBBZX", "#2 XZBB>F7 ?OK"},
    {Sumbrant, 5, 5, "装入与卸出/汇总数据传输", "", ""},
    {Sumbrant, 0, 0, "装入与卸出/汇总数据传输/连接", "TDialUpNetTest.ConnectingSaysWhatDidNotReadOrStoresAsWithoutFaults", "", "", "TDialUpNet", "OK"},
    {Sumbrant, 0, 0, "装入与卸出/汇总数据传输/开始传输", "", "", "", "TSendData", "OK"},
    {Sumbrant, 0, 0, "装入与卸出/汇总数据传输/浏览文件", "", "", "", "TSendData", "FFile", "", "C:\\HZA.QH3\\SEND.03A"},
    {Sumbrant, 0, 0, "装入与卸出/汇总数据传输/电话拨号", "", "", "", "TSendData", "Bhwl"},
    // The number stored dialled from Sumbrant's modem dialog to a line that answers.
    {Sumbrant, 0, 0, "装入与卸出/汇总数据传输/电话拨号/开始", "AggSendDataTest.DiallingSaysWhatDidNotReadOrCallsAsWithoutFaults", "",
     "", "TSendData TDialUpGet", "Bhwl OK"},
    {Sumbrant, 0, 0, "装入与卸出/汇总数据传输/电话拨号/结束", "TDialUpGetTest.EndingSaysWhatDidNotReadOrStoresTheChoiceAsWithoutFaults",
     "", "", "TSendData TDialUpGet", "Bhwl Exit"},
    {Sumbrant, 6, 1, "系统设置/任务集管理", "", ""},
    {Sumbrant, 6, 2, "系统设置/任务管理", "", ""},
    {Sumbrant, 6, 3, "系统设置/汇总报表定义", "", ""},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/读文件", "", "",
     "", "THZBDY", "Getfile"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/读文件/确定", "", "", "", "THZBDY TREAD_BT TREAD_BT", "Getfile #3 OK"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/审核/读文件/确定", "", "", "", "THZBDY THZBDY TREAD_GS TREAD_GS",
     "#4 Getfile #4 OK"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/写文件", "", "", "", "THZBDY", "WriteFile"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/打全部参数", "", "", "", "THZBDY TCSPreForm", "Printfile OK", "", "print"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/打全部参数/打印属性", "", "", "", "THZBDY TCSPreForm", "Printfile PreSetup"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/打空白表", "", "", "", "THZBDY TPreForm", "DKBB OK", "", "print"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/打空白表/移动", "", "", "",
     "THZBDY TPreForm TPreForm TPreForm TPreForm TPreForm TPreForm TPreForm TPreForm TPreForm TPreForm TXGBT TPreForm "
     "TXGHBT",
     "DKBB PDn PUp PRight PLeft PXmax PXmin PYmax PYmin PreSetup XG_bt OK XG_hbt OK"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/检查", "", "", "", "THZBDY", "Check"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/存盘", "", "", "", "THZBDY", "Save"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/横表头/放弃", "", "", "", "THZBDY THZBDY THZBDY THZBDY",
     "#1 SzTable>X SzTable>Return ?Cancle"},
    {Sumbrant, 6, 4, "系统设置/运行单位设置", "", ""},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/读文件", "", "",
     "", "TSET_YXDW", "Getfile"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/读文件/确定", "", "", "", "TSET_YXDW TViewYXDW", "Getfile OK"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/写文件", "", "",
     "", "TSET_YXDW", "WriteFile"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/写文件/确定", "", "", "",
     "TSET_YXDW TGET_FILE_NAME TGET_FILE_NAME", "WriteFile Edit=DW OK"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/打印", "", "", "", "TSET_YXDW TCSPreForm", "Printfile OK", "", "print"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/读文件/浏览文件", "", "", "",
     "TSET_YXDW TViewYXDW TViewYXDW", "Getfile #1 FindFile", "", "C:\\QV3\\YXDW.BLK"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/存盘", "", "",
     "", "TSET_YXDW", "Save"},
    {Sumbrant, 6, 5, "系统设置/报入报出路径", "", ""},
    {Sumbrant, 6, 6, "系统设置/网络传输设置", "", ""},
    {Sumbrant, 0, 0, "系统设置/网络传输设置/确定", "TQVNetWorkTest.ConfirmingSaysWhatDidNotReadOrStoresAsWithoutFaults", "", "", "TQVNetWork", "OK"},
    {Sumbrant, 0, 0, "系统设置/网络传输设置/TCP设置/确定", "TQVNetWorkTest.ConfirmingSaysWhatDidNotReadOrStoresAsWithoutFaults", "", "", "TQVTcpIp", "OK"},
    {Sumbrant, 6, 7, "系统设置/退出", "", "ends the program: hangs up a call, reads and writes no file"},
    {Sumbrant, 7, 1, "帮助/系统帮助目录", "", "asks the help viewer for a topic; reads no file of the system's"},
    {Sumbrant, 7, 2, "帮助/关于本系统", "", "shows the program's name and version; reads no file"},

    // Dialbrant: the answering window's buttons.
    {Dialbrant, 0, 0, "启动", "TDialUpGetTest.AFolderListThatDidNotReadIsSaidWithWhereCallsThenLand", ""},
    {Dialbrant, 0, 0, "确定", "TDialUpGetTest.AFolderListThatDidNotReadIsSaidWithWhereCallsThenLand TDialUpGetTest.ClosingSaysWhatDidNotReadOrStoresTheModemAsWithoutFaults", "", "", "TDialUpGet", "OK"},
    {Dialbrant, 0, 0, "应用", "TDialUpGetTest.AFolderListThatDidNotReadIsSaidWithWhereCallsThenLand", "", "", "TDialUpGet", "Link"},
    {Dialbrant, 0, 0, "应答", "", "answers a ringing line; reads no file", "", "TDialUpGet", "NoLink"},
    {Dialbrant, 0, 0, "取消", "TDialUpGetTest.ClosingSaysWhatDidNotReadOrStoresTheModemAsWithoutFaults", "", "", "TDialUpGet", "Exit"},
    {Dialbrant, 0, 0, "查看", "", "lists the names in the receive folder; reads no file's content"},
    {Dialbrant, 0, 0, "查看/删除", "TDialUpGetTest.DeletingInTheFileListSaysWhatDidNotListOrDeletesAsWithoutFaults", "", "", "TDialUpGet TPICKFILE", "LLFile OK"},
};

}  // namespace

// The span views an array with static storage, so nobody owns or frees it, and the pointers to
// rows that the other functions return point into this same array and may be compared with its
// elements.
std::span<const CatalogueCommand> CommandCatalogue() { return kCatalogue; }

// Finds a window command by its numbers with a plain walk through the table; the first match wins,
// so two rows given the same program, menu and entry would leave the second unreachable here. The
// program has to be part of the key because the numbers overlap: 1.1 is 数据库管理/数据收集 in Orvenda and
// 数据编辑/汇总表管理 in Sumbrant. Null means the catalogue has no such command, and callers must test for
// it, as ExpectCatalogueHolds does.
const CatalogueCommand* FindCatalogueCommand(CatalogueProgram program, int menu, int entry) {
    for (const CatalogueCommand& command : kCatalogue) {
        // Menu 0 is the mark of rows that are no menu command: a program's start, the main
        // window's own buttons and the buttons inside forms. They share the numbers 0, 0, so
        // without the last condition a lookup of 0, 0 would return whichever of them stands first
        // for the program, here its 启动 row, as if it were a command.
        if (command.program == program && command.menu == menu && command.entry == entry && menu != 0) return &command;
    }
    return nullptr;
}

namespace {

// The caption as the catalogue's path ends: without the accelerator, its number and blanks.
std::string PlainCaption(std::string_view caption) {
    // Traced on a caption such as "&1. 数据收集": the loop leaves "1.数据收集", the dot is then at index
    // 1, and erasing two bytes leaves "数据收集", which is what LastPart gives for the path
    // 数据库管理/数据收集.
    std::string plain;
    for (char c : caption) {
        // Blanks go wherever they stand, inside the caption as well as at its ends, so the last
        // part of a menu command's path must be written without blanks to compare equal. Working
        // byte by byte does no harm to UTF-8 text, since no byte of a multi-byte character equals
        // '&' or a blank.
        if (c != '&' && c != ' ') plain += c;
    }
    // The dot is looked for after the accelerator and blanks are gone. In the raw caption "&12. X"
    // it stands at index 3, beyond the limit tested next; in the stripped text it stands at 2 and
    // the number is recognised.
    const std::size_t dot = plain.find('.');
    // The limit of 2 allows a number of one or two digits before the dot and leaves a later dot
    // alone as part of the wording. What precedes the dot is not checked to be digits: a caption
    // that begins with two letters and a dot would lose them too. With no dot the caption is
    // returned as stripped.
    if (dot != std::string::npos && dot <= 2) plain.erase(0, dot + 1);
    return plain;
}

// Gives the text after the last slash of a catalogue path, the part that a menu shows as its
// caption. "数据库管理/数据收集" gives "数据收集"; a path without a slash, such as "启动", comes back whole, and
// one ending in a slash would give an empty string.
std::string LastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // The case without a slash has to be told apart before the addition. npos + 1 wraps round to 0
    // and would happen to give the whole path as well, but the test says so openly instead of
    // resting on the wrap.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The reverse of FindCatalogueCommand: it looks for the numbers in the window's own table, not in
// the catalogue. It needs no program, because the table passed in already belongs to one window,
// and it ignores the captions, which are compared in the other direction.
bool InTable(const std::vector<WindowCommand>& table, int menu, int entry) {
    for (const WindowCommand& command : table) {
        if (command.menu == menu && command.entry == entry) return true;
    }
    return false;
}

}  // namespace

// Checks that the catalogue and a window's command table name the same commands. The first loop
// goes from the window to the catalogue and finds commands without a row and rows whose last part
// differs from the caption; the second goes from the catalogue to the window and finds rows whose
// command is gone. One loop alone would miss the other kind of difference. The failures are
// non-fatal, so one run reports the whole list of differences.
void ExpectCatalogueHolds(CatalogueProgram program, const std::vector<WindowCommand>& table) {
    for (const WindowCommand& command : table) {
        const CatalogueCommand* entry = FindCatalogueCommand(program, command.menu, command.entry);
        if (entry == nullptr) {
            // The numbers and the caption are both printed, since a missing row can be added from
            // them alone: the numbers become the row's menu and entry, the caption the last part
            // of its path.
            ADD_FAILURE() << "command " << command.menu << "." << command.entry << " " << command.caption
                          << " is not in the catalogue";
            // Leaves before the comparison below, which reads through the pointer that is null
            // here.
            continue;
        }
        // Only the last part of the path is compared. A wrong menu name before the slash passes
        // unnoticed here, yet it matters elsewhere: CommandOfButton matches the whole parent path,
        // so the command and its form buttons must spell both parts alike.
        EXPECT_EQ(LastPart(entry->path), PlainCaption(command.caption)) << command.menu << "." << command.entry;
    }
    for (const CatalogueCommand& entry : kCatalogue) {
        // Rows with menu 0 have no counterpart in a window's command table, and testing them would
        // report the start and each form button as missing. Rows of the other programs are passed
        // over because the table belongs to one program.
        if (entry.program != program || entry.menu == 0) continue;
        // Catches a row left behind when a menu entry is removed or renumbered. A renumbered
        // command usually shows twice, once in the loop above under its new numbers and once here
        // under its old ones, unless another command has taken those.
        EXPECT_TRUE(InTable(table, entry.menu, entry.entry)) << entry.path << " is no command of the window";
    }
}

// Picks the menu commands that a sweep over the main window is to run, in the table's order. A
// command is left out only when its row gives a reason for reading no file, as Orvenda's 5.7 退出
// does. A row that names tests of its own is still returned, unlike in SweptFormButtons, where
// naming a test takes a row out. The pointers refer to the table itself and need no copying or
// freeing.
std::vector<const CatalogueCommand*> SweptWindowCommands(CatalogueProgram program) {
    std::vector<const CatalogueCommand*> commands;
    for (const CatalogueCommand& entry : kCatalogue) {
        if (entry.program == program && entry.menu != 0 && entry.readsNoFile.empty()) commands.push_back(&entry);
    }
    return commands;
}

// Builds a test name from a row, with letters, digits and underscores as the characters it keeps.
// Orvenda's 数据库管理/数据库管理/导入 presses "#4 OK" behind command 1.2: "N12" and the steps make "N12_#4
// OK", the tab mark turns it into "N12_T4 OK", and the blank becomes an underscore, giving
// "N12_T4_OK". The program is not part of the name, so Orvenda's 1.1 and Sumbrant's 1.1 both give
// "N11" and have to stand in separate groups of tests.
std::string CommandSweepName(const CatalogueCommand& command) {
    if (!command.button.empty()) {
        // The command that opens the form supplies the prefix, so that the many rows pressing "OK"
        // get different names. The call below goes one level deep: CommandOfButton returns menu
        // commands, and these rows have no button, so the inner call takes the last return of this
        // function.
        const CatalogueCommand* opening = CommandOfButton(command);
        // A row without an opening command gets a bare "N". Dialbrant has no menu commands, so its
        // 查看/删除 row, which presses "LLFile OK", becomes "N_LLFile_OK". The std::string around the
        // "N" gives both branches of the conditional one type.
        std::string name = (opening != nullptr ? CommandSweepName(*opening) : std::string("N")) + "_" + std::string(command.button);
        // This replacement has to come before the loop below, which would turn '#' into an
        // underscore like the other signs. A step on tab 2 and a step on a control called "2"
        // would then read alike, and two rows could end up with the same name.
        std::replace(name.begin(), name.end(), '#', 'T');  // "#2", a tab: "T2"
        // Blanks and a typed text's "=" are no part of a test's name.
        for (char& c : name) {
            // The cast is needed because isalnum is undefined for negative values, and the bytes
            // of non-ASCII text, such as the 副 typed in one row, are negative where char is
            // signed. Signs are replaced one for one, not dropped, which keeps more names apart:
            // "?OK" gives "N25__OK" with two underscores, where "OK" would give "N25_OK".
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    }
    // Covers rows without a button. The numbers are joined without a separator, which is
    // unambiguous as long as both stay below 10, as they do in the table; 1.12 and 11.2 would both
    // give "N112". The rows with menu 0 and no button, such as 启动, would share "N00", so this name
    // is of use for menu commands alone.
    return "N" + std::to_string(command.menu) + std::to_string(command.entry);
}

// Answers the question from the test's side: which rows of a program name this test as their
// sweep, so that the test can tell what it has to cover. One test may serve several rows:
// TableSetsTest.UnloadReadFaultSweep gives Orvenda's two rows for unloading estimation tables and
// simple tables, and one row for Sumbrant. The result follows the table's order and is empty when
// no row names the test, as happens after a test is renamed without the table.
std::vector<const CatalogueCommand*> RowsSweptBy(CatalogueProgram program, std::string_view test) {
    std::vector<const CatalogueCommand*> rows;
    for (const CatalogueCommand& entry : kCatalogue) {
        if (entry.program != program) continue;
        std::string_view rest = entry.sweeps;
        // The names in a row are separated by blanks and cut off the front one at a time. The
        // views point into the row's literal, so nothing is copied. A row that names no test has
        // an empty text and skips the loop. Names spread over several source lines are joined by
        // the compiler as they stand, so a piece that is followed by another must end in a blank
        // or two names fuse into one that matches nothing.
        while (!rest.empty()) {
            const std::size_t blank = rest.find(' ');
            // Whole names are compared, so a test whose name begins like another's is not taken
            // for it, which a search for a substring would do. For the last name blank is npos,
            // and substr then runs to the end of the text.
            if (rest.substr(0, blank) == test) {
                rows.push_back(&entry);
                // Stops at the first hit, so a row that named the same test twice would still be
                // listed once.
                break;
            }
            // Steps over a single blank. Where two blanks stand together, as in Sumbrant's
            // 汇总表管理/打印 row, the next round finds a blank at index 0, compares an empty name and
            // moves on by one. That empty name matches nothing as long as the test asked for is
            // not itself empty. The explicit test for npos ends the loop after the last name; npos
            // + 1 would wrap to 0 and start the same text again without end.
            rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
        }
    }
    return rows;
}

// Picks the rows that press form buttons and that nothing else accounts for: no test is named for
// them and no reason is given for reading no file. Such a row is the work list of a general sweep,
// which can drive it from its forms and steps alone. Adding a test's name to a row therefore takes
// it out of this list, so the named test must really cover the row, or the button loses its sweep
// without a failure here.
std::vector<const CatalogueCommand*> SweptFormButtons(CatalogueProgram program) {
    std::vector<const CatalogueCommand*> buttons;
    for (const CatalogueCommand& entry : kCatalogue) {
        // An empty button keeps out the menu commands and the rows for a start. It also keeps out
        // the main window's own 改变任务 and 月份, which have neither form nor steps in the table and
        // whose buttons PressedButtons fills in by itself.
        if (entry.program == program && !entry.button.empty() && entry.sweeps.empty() && entry.readsNoFile.empty()) {
            buttons.push_back(&entry);
        }
    }
    return buttons;
}

// Finds the menu command behind a form button by cutting the path after its second part and
// looking for the command with exactly that path. "数据库管理/数据收集/录入/下一户" is cut to "数据库管理/数据收集",
// which is Orvenda's 1.1; the parts in between name steps on the way and play no role. Null is a
// normal answer, for a path with fewer than three parts or one whose first two parts are no
// command of the program.
const CatalogueCommand* CommandOfButton(const CatalogueCommand& button) {
    const std::size_t first = button.path.find('/');
    // When there is no first slash, npos is passed on as the second position too. Searching from
    // npos + 1 would wrap to 0 and search the path again from its start.
    const std::size_t second = first == std::string_view::npos ? first : button.path.find('/', first + 1);
    // A path of one or two parts has no command before it. This covers the starts, the main
    // window's own buttons and Dialbrant's 查看/删除, and it also means that a menu command passed in
    // by mistake gives null and not itself.
    if (second == std::string_view::npos) return nullptr;
    const std::string_view parent = button.path.substr(0, second);
    for (const CatalogueCommand& entry : kCatalogue) {
        // The program has to agree because both large programs use the same paths under different
        // numbers: 系统设置/任务管理 is 5.2 in Orvenda and 6.2 in Sumbrant. The menu test keeps a button's
        // row from being returned as an opening command, which CommandSweepName relies on to end
        // its recursion.
        if (entry.program == button.program && entry.menu != 0 && entry.path == parent) return &entry;
    }
    return nullptr;
}

}  // namespace qv::test

namespace qv::test {

namespace {

// One bit for each program, so that a single declaration below can hold for several of them: a
// table entry applies when its mask and ProgramBit(program) have a bit in common. Widening a mask
// is a claim about every program in it, since FormButtonFaults reports a declared button that one
// of those programs does not register.
constexpr unsigned kOrv = ProgramBit(Orvenda);
constexpr unsigned kSum = ProgramBit(Sumbrant);
constexpr unsigned kDial = ProgramBit(Dialbrant);
// For forms that both Orvenda and Sumbrant register and whose button is accounted for in the same
// way in both. Where one program presses the button in a catalogue row and the other does not, the
// declaration takes the single bit of the other.
constexpr unsigned kOrvSum = kOrv | kSum;
constexpr unsigned kAll = kOrv | kSum | kDial;
using enum ButtonHolding;

// The buttons of the registered forms that no row presses or names, by form.
constexpr HeldButtons kFormButtons[] = {
    // The main windows: the tool bar runs the menus' commands; 退出 is the menu's 退出.
    {kOrv, "TQVF", "SpeedButton1 SpeedButton2 SpeedButton3 SpeedButton4 SpeedButton5 SpeedButton6 SpeedButton7 "
                   "SpeedButton8 SpeedButton9 SpeedButton10 SpeedButton11 SpeedButton12 SpeedButton13 SpeedButton14 "
                   "SpeedButton15 SpeedButton16 SpeedButton17 Exit",
     MenuCommand, "each runs its main-window command (MainWindow::BuildToolBar)"},
    {kSum, "TQVH", "SpeedButton1 SpeedButton2 SpeedButton3 SpeedButton4 SpeedButton5 SpeedButton6 SpeedButton7 "
                   "SpeedButton8 SpeedButton9 SpeedButton10 SpeedButton12 SpeedButton13 SpeedButton14 "
                   "SpeedButton15 SpeedButton16 SpeedButton17 Exit",
     MenuCommand, "each runs its main-window command (MainWindow::BuildToolBar)"},

    // Forms a program registers with a library it shares, and never shows.
    {kSum, "TQVF", "Gbrw Gbyf SpeedButton1 SpeedButton2 SpeedButton3 SpeedButton4 SpeedButton5 SpeedButton6 SpeedButton7 "
                   "SpeedButton8 SpeedButton9 SpeedButton10 SpeedButton11 SpeedButton12 SpeedButton13 SpeedButton14 "
                   "SpeedButton15 SpeedButton16 SpeedButton17 Exit",
     NotShown, "Orvenda's main window; Sumbrant's is TQVH"},
    {kSum, "TCSBZX", "AllChiose AllClear Exit OK", NotShown, "Sumbrant shows TDBBZX, made from it"},
    {kSum, "TJCCSZX", "Exit OK", NotShown, "Sumbrant shows THZBBZX, made from it"},
    {kSum, "TSJKZX", "AllChiose AllClear Exit OK", NotShown, "Orvenda's library and result loads"},
    {kSum, "TXZLYRW", "OK ToolbarButton971", NotShown, "Orvenda's basic code library"},
    {kSum, "TPICK_DB", "AllChiose AllClear Exit OK", NotShown, "Orvenda's database picker"},
    {kSum, "TWZGL", "BoldButton CenterAlign CopyButton CutButton Exit FontButton ItalicButton LeftAlign OpenButton "
                   "PasteButton PrintButton RightAlign SaveButton UnderlineButton UndoButton",
     NotShown, "the word processor: its menu entry is never enabled"},
    {kOrv, "TPICKFILE", "OK Exit", NotShown, "Sumbrant's upload files and Dialbrant's received ones"},
    {kDial, "TDataSour", "Exit FindFile OK", NotShown, "a source picker of the task's forms"},
    {kSum, "TDataSour TGSLY", "Exit FindFile OK", NotShown,
     "Orvenda's source pickers; Sumbrant's definitions take theirs from TReadHZbt, TREAD_GS and TREAD_DB_GS, made from them"},
    {kDial, "TJGL", "ADD Del Exit Left OK Right XG", NotShown, "the task sets of Orvenda and Sumbrant"},
    {kDial, "TPICK_BB", "AllChiose AllClear Exit OK", NotShown, "a table picker of Orvenda and Sumbrant"},
    {kDial, "TREAD_BT", "Exit OK", NotShown, "the title source of the table definitions"},
    {kDial, "TXGRW TZSJI TZSXRW", "Exit OK", NotShown, "the task forms of Orvenda and Sumbrant"},

    // Closing a form: one with an unsaved change asks first, and No writes nothing.
    {kOrvSum, "TAboutBox", "OKButton", ReadsNoFile, "closes the box"},
    {kOrvSum, "TZSJI", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TZSXRW", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TXGRW", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TBRBC", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TJGL", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TRWGL", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TGET_FILE_NAME", "Cancel", ReadsNoFile, "closes the prompt"},
    {kOrvSum, "TGET_HLYSGS", "Cancel", ReadsNoFile, "closes the prompt"},
    {kOrvSum, "TREAD_BT", "Exit", ReadsNoFile, "closes the form"},
    {kOrv, "TDataSour", "Exit", ReadsNoFile, "closes the form"},
    {kOrv, "TGSLY", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TErrOut", "Exit", ReadsNoFile, "closes the list"},
    {kOrvSum, "TSTEP", "Exit", ReadsNoFile, "stops the run at its next step"},
    {kOrvSum, "TQVNetWork", "Exit", ReadsNoFile, "closes the settings unsaved"},
    {kOrvSum, "TQVTcpIp", "Cancel", ReadsNoFile, "closes the settings unsaved"},
    {kOrvSum, "TDialUpNet", "Exit", ReadsNoFile, "closes the form without dialling"},
    {kOrvSum, "TSendData", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TXGBT", "Cancel", ReadsNoFile, "closes the title unchanged"},
    {kOrvSum, "TXGHBT", "Exit", ReadsNoFile, "closes the header unchanged"},
    {kOrvSum, "TKvlFind", "Cancle", ReadsNoFile, "closes the search"},
    {kOrvSum, "TKvlReplace", "Cancle", ReadsNoFile, "closes the search"},
    {kOrvSum, "TDYJCHJ2", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TPICK_BB", "Exit", ReadsNoFile, "closes the picker"},
    {kOrvSum, "TPICK_RW", "Exit", ReadsNoFile, "closes the picker"},
    {kOrv, "TPICK_DB", "Exit", ReadsNoFile, "closes the picker"},
    {kOrv, "TPICK_NN", "Exit", ReadsNoFile, "closes the picker"},
    {kSum, "TPICK_DBJG TPICK_DW", "Exit", ReadsNoFile, "closes the picker"},
    {kOrv, "TPickZb", "Exit", ReadsNoFile, "closes the picker"},
    {kOrv, "TCSBZX TSJKZX TJCCSZX", "Exit", ReadsNoFile, "closes the form"},
    {kSum, "TDBBZX THZBBZX THZDBZX", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TXRWZR", "Exit", ReadsNoFile, "closes the form"},
    {kOrv, "TXZLYRW", "ToolbarButton971", ReadsNoFile, "closes the form"},
    {kOrvSum, "TXZRW", "ToolbarButton971", ReadsNoFile, "closes the form"},
    {kOrv, "TDM_DYGX", "Exit", ReadsNoFile, "closes the form"},
    {kOrv, "TDB_SJ TDB_GL TDB_JK TDB_CJ TDB_CX TDB_HB TDB_GZDM TDHDM TRQYSJ", "Exit", ReadsNoFile, "closes the form"},
    {kOrv, "TDMBJ TDM_SH TDM_HB TREAD_DMK", "Exit", ReadsNoFile, "closes the form"},
    {kOrv, "TFHBBJ TFHBDY TFHB_DMDY", "Exit", ReadsNoFile, "closes the form"},
    {kOrv, "TJSB_GL TCSB_CS TCX_QHJ TTJB_CS TTJB_CD TCSJGCD", "Exit", ReadsNoFile, "closes the form"},
    {kOrv, "TCSBGL TCSBDY TCSBBJ TCSFBJ TCSCBJ TJBBGL TJBBDY TJBBBJ TTJBGL TTJBBJ", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TGZBGL", "Exit", ReadsNoFile, "closes the form"},
    {kSum, "TGZBGL", "XZHZB XZQY", ReadsNoFile, "hidden and disabled, and connected to nothing: no unit or row choice is offered"},
    {kSum, "THZBGL THZBDY THZBBJ THZBWJBJ THZCBJ THZFBJ TSWBBJ TDBGL TDBDY TDB_BJ TSET_YXDW TViewYXDW", "Exit",
     ReadsNoFile, "closes the form"},
    {kSum, "TDBHZ TDBSB TDBZH TZHSX TTJJD TTJYF TREAD_DB_GS TREAD_GS TReadHZbt", "Exit", ReadsNoFile, "closes the form"},
    {kOrvSum, "TPreForm TCPreForm TGPreForm TCSPreForm", "Exit", ReadsNoFile, "closes the preview"},
    {kOrv, "TDHDM_DY", "Exit", ReadsNoFile, "closes the preview"},
    {kSum, "TMPreForm", "Exit", ReadsNoFile, "closes the preview"},

    // Choices in lists, moves, and edits of what the form holds.
    {kOrvSum, "TPICK_BB", "AllClear", ReadsNoFile, "clears every mark of the list"},
    {kSum, "TPICK_BB", "AllChiose", ReadsNoFile, "marks every entry of the list"},
    {kOrv, "TPICK_DB", "AllClear", ReadsNoFile, "clears every mark of the list"},
    {kSum, "TPICK_DBJG", "AllChiose AllClear", ReadsNoFile, "marks or clears every entry of the list"},
    {kOrv, "TPICK_NN", "AllClear", ReadsNoFile, "clears every mark of the list"},
    {kOrv, "TDB_SJ TDB_GL TDB_HB TDB_JK TDM_HB", "AllClear", ReadsNoFile, "clears every mark of the list"},
    {kOrv, "TCSBGL", "AllClear1 AllClear2", ReadsNoFile, "clears every mark of a list"},
    {kOrv, "TJBBGL", "AllClear1 AllClear2", ReadsNoFile, "clears every mark of a list"},
    {kOrv, "TCSBZX TSJKZX", "AllChiose AllClear", ReadsNoFile, "marks or clears every entry of the list"},
    {kOrvSum, "TXZRW", "AllClear", ReadsNoFile, "clears every mark of the list"},
    {kOrv, "TTJBGL", "AllClear", ReadsNoFile, "clears every mark of the list"},
    {kSum, "TDBBZX", "AllChiose AllClear", ReadsNoFile, "marks or clears every entry of the list"},
    {kOrvSum, "TSendData", "AllChiose AllClear", ReadsNoFile, "marks or clears every file of the list"},
    {kOrv, "TPickZb", "Up Down Dqth", ReadsNoFile, "moves or replaces an indicator of the list"},
    {kSum, "TDBZH", "Up Down", ReadsNoFile, "moves a table in the order to convert"},
    {kOrvSum, "TKvlFind", "Next", ReadsNoFile, "finds in the text shown"},
    {kOrvSum, "TKvlReplace", "Next Replace ReplaceAll", ReadsNoFile, "finds and replaces in the text shown"},
    {kOrv, "TDataSour TGSLY", "FindFile", ReadsNoFile, "chooses a name in the open dialog; the file reads on 确定"},
    {kSum, "TREAD_DB_GS TREAD_GS TReadHZbt", "FindFile", ReadsNoFile,
     "chooses a name in the open dialog; the file reads on 确定"},
    {kOrvSum, "TQVNetWork", "TcpIp", ReadsNoFile, "shows the TCP/IP settings held by the form"},
    {kOrvSum, "TDYJCHJ2", "Up Down", ReadsNoFile, "sets the copies"},
    {kOrv, "TDHDM", "Cancle", ReadsNoFile, "shows the unit as it was read again, from memory"},
    {kOrvSum, "TXGHBT", "Check Up Down LKSet Page_Add Page_Auto Page_Dec Page_Down Page_Up", ReadsNoFile,
     "checks or edits the header held by the form", "made bare, the form holds no header to work on"},
    // The definitions' grid pages: rows moved, pages of the header added or gone to, widths set.
    {kOrv, "TFHBDY TJBBDY", "Arrow Up Down LKSet PHH Page_Add Page_Dec Page_Down Page_Up", ReadsNoFile,
     "edits or moves in the page held by the form (TableDefinitionForm)"},
    {kOrv, "TCSBDY", "Arrow Up Down LKSet PHH Page_Add Page_Auto Page_Dec Page_Down Page_Up", ReadsNoFile,
     "edits or moves in the page held by the form (TableDefinitionForm)"},
    {kSum, "THZBDY TDBDY", "Arrow Up Down LKSet PHH Page_Add Page_Auto Page_Dec Page_Down Page_Up", ReadsNoFile,
     "edits or moves in the page held by the form (TableDefinitionForm)"},
    {kOrv, "TFHB_DMDY", "Arrow", ReadsNoFile, "turns the direction the cursor moves"},
    {kOrv, "TFHBBJ TDMBJ TCSBBJ TCSFBJ TCSCBJ TTJBBJ", "Arrow", ReadsNoFile, "turns the direction the cursor moves"},
    {kOrv, "TJBBBJ", "Arrow PHH", ReadsNoFile, "turns the cursor's direction or numbers the rows shown"},
    {kSum, "THZBBJ THZBWJBJ THZCBJ THZFBJ TSWBBJ TDB_BJ TSET_YXDW", "Arrow", ReadsNoFile,
     "turns the direction the cursor moves"},
    {kOrv, "TCSFBJ TCSCBJ", "Add Del", ReadsNoFile, "adds or deletes a row of the table shown"},
    {kSum, "THZCBJ THZFBJ", "Add Del", ReadsNoFile, "adds or deletes a row of the table shown"},
    // The previews: the zoom scales the page drawn; a page drawn prints from memory.
    {kOrvSum, "TPreForm TCPreForm TGPreForm", "ZoomUp ZoomDn OneOK", ReadsNoFile,
     "scales or prints the page drawn"},
    {kOrv, "TDPreForm", "ZoomUp ZoomDn OneOK Exit", ReadsNoFile,
     "scales or prints the page drawn"},
    {kSum, "TMPreForm", "ZoomUp ZoomDn OneOK", ReadsNoFile, "scales or prints the page drawn"},
    // 改横表头 where the preview lays its header out itself: never enabled.
    {kSum, "TMPreForm", "XG_hbt", ReadsNoFile, "disabled: 人工调整栏宽 edits the detail table's header"},
    {kOrvSum, "TGPreForm", "XG_hbt", ReadsNoFile, "disabled: 人工调整栏宽 edits the worksheet's header"},
    {kOrvSum, "TCPreForm", "XG_hbt", ReadsNoFile, "disabled: the unit columns are laid out from the table's headers"},
    {kOrvSum, "TCSPreForm", "ZoomUp ZoomDn Up Down PLeft PRight PUp PDn", ReadsNoFile,
     "moves, scales or lays out again the parameters drawn from memory"},
    {kOrv, "TDHDM_DY", "ZoomUp ZoomDn", ReadsNoFile, "scales the page drawn"},

    {kSum | kDial, "TPICKFILE", "Exit", ReadsNoFile, "closes the list"},
    {kSum, "TTJJD TTJYF TPICK_DW", "OK", ReadsNoFile, "hands the period or unit chosen to the run that asked"},
    {kOrvSum, "TPICK_BB", "OK", ReadsNoFile, "hands the tables chosen to the command that asked"},
    {kSum, "TPICK_DBJG", "OK", ReadsNoFile, "hands the databases chosen to the command that asked"},
};

// Buttons that reach a file, whose swept rows are being added on other branches (none now). Each
// goes from here once its row is in (the check fails for one held both ways).
constexpr std::span<const HeldButtons> kAwaitingSweeps{};

// Splits the tables' lists of forms, buttons and steps. Runs of blanks count as one separator and
// blanks at the ends are ignored, so " OK  RLT " gives "OK" and "RLT", and an empty text gives no
// words. Only the blank separates; a tab character would stay inside a word. The words are copies,
// which lets PressedButtons edit a step without touching the table.
std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        // Reached when nothing but blanks is left after the last word. Without it the start would
        // be npos and the substr below would throw.
        if (start == std::string_view::npos) break;
        // After the last word find returns npos, which min brings down to the length of the text.
        // The count then ends exactly at the end, and the next test of the loop condition stops
        // it.
        const std::size_t stop = std::min(text.find(' ', start), text.size());
        words.emplace_back(text.substr(start, stop - start));
        // Continues at the blank after the word, not past it; the search for the next start skips
        // it together with further ones. Since a word has at least one character, the position
        // grows in each round and the loop ends.
        at = stop;
    }
    return words;
}

// The buttons a row presses or its sweeps press: each button step with the form it is pressed in
// (tabs, typed texts and keys are no buttons).
std::vector<FormButton> PressedButtons(const CatalogueCommand& row) {
    // Forms and steps are parallel lists: word i of the form list is where step i is done, which
    // is why a form is repeated for several steps on it. Sumbrant's 查看/删除 row has "TDBSB TPICKFILE
    // TPICKFILE" and "LLFile XZDB>F7 ?OK"; the key step is left out and the result is LLFile of
    // TDBSB and OK of TPICKFILE. A button pressed twice in a row is listed twice, which
    // FormButtonFaults accepts.
    const std::vector<std::string> forms = SplitWords(row.form);
    const std::vector<std::string> steps = SplitWords(row.button);
    // With unequal lengths there is no telling which step lacks its form, and indexing the forms
    // by step could run past their end. The row is reported and gives no buttons at all, so
    // buttons that it alone presses can then also be reported as being in no row; the message here
    // is the one to mend first.
    if (forms.size() != steps.size()) {
        ADD_FAILURE() << row.path << ": " << forms.size() << " forms for " << steps.size() << " steps";
        return {};
    }
    std::vector<FormButton> pressed;
    // The main window's own buttons, swept from the window: 改变任务 also takes the task picker's
    // choice.
    const std::string window = row.program == CatalogueProgram::Orvenda ? "TQVF" : "TQVH";
    // These rows leave form and steps empty in the table, so both lists are empty and the loop
    // below adds nothing; their buttons are supplied here by the row's path. Renaming the path in
    // the table without changing it here would leave the window's Gbrw unaccounted for. A
    // Dialbrant row would get Sumbrant's window name above, but Dialbrant has no row with either
    // of these two paths.
    if (row.form.empty() && row.path == "改变任务") {
        pressed.push_back({window, "Gbrw", {}});
        pressed.push_back({"TPICK_RW", "OK", {}});
    }
    // The same for the month button, which opens no further form. Both tests require an empty
    // form, so a later row with this path and steps of its own would be read from its steps alone.
    if (row.form.empty() && row.path == "月份") pressed.push_back({window, "Gbyf", {}});
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::string step = steps[i];
        // Three spellings are no button: "#4" chooses a tab, "Edit=TJ" types a text into a control
        // and "SzTable>Ctrl+V" sends a key to one. They are recognised by their signs alone, so a
        // button's name must not contain them. Skipping with continue keeps the index in step with
        // the forms; removing these steps from the list beforehand would shift the later buttons
        // to the wrong forms.
        if (step.starts_with('#') || step.find('=') != std::string::npos || step.find('>') != std::string::npos) continue;
        // The leading "?" marks a press that brings up a question and is no part of the button's
        // name. The forms register "OK", not "?OK", so leaving the mark in would make the button
        // look unregistered and the real one look uncovered.
        if (step.starts_with('?')) step.erase(0, 1);
        // The caption is left empty because the tables do not know it; it comes with the
        // registered buttons and serves the fault messages.
        pressed.push_back({forms[i], step, {}});
    }
    return pressed;
}

// Looks up the declaration that holds a button for a program. An entry with several forms and
// several buttons stands for each combination: "TCSFBJ TCSCBJ" with "Add Del" declares four
// buttons. The first entry that fits is returned, as a pointer into the table given. The lists are
// split afresh for each entry and each call, which is fine for tables of this size in a test.
const HeldButtons* FindHeld(std::span<const HeldButtons> table, CatalogueProgram program, const FormButton& button) {
    for (const HeldButtons& entry : table) {
        // The same form and button may be declared once for one program and otherwise for another:
        // TPICK_DB's Exit closes the picker in Orvenda and belongs to a form that Sumbrant never
        // shows. The mask has to be tested before the names, or the first of them would answer for
        // both.
        if ((entry.programs & ProgramBit(program)) == 0) continue;
        const std::vector<std::string> forms = SplitWords(entry.form);
        const std::vector<std::string> names = SplitWords(entry.buttons);
        // Whole words are compared on both sides. A search within the text would find "Up" in
        // "ZoomUp" and "Page_Up", or "TPreForm" in a longer form name, and would hold buttons that
        // nobody has declared.
        if (std::find(forms.begin(), forms.end(), button.form) != forms.end() &&
            std::find(names.begin(), names.end(), button.button) != names.end()) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// Tells how a button is accounted for outside the catalogue's rows. Null does not mean that the
// button is forgotten: it is also the answer for one that a row presses. TPICK_BB's AllChiose is
// declared for Sumbrant and gives its entry there, while for Orvenda the answer is null because
// the row that prints all tables of a statistic presses it. FormButtonFaults is what tells the two
// cases apart.
const HeldButtons* HeldOtherwise(CatalogueProgram program, const FormButton& button) {
    const HeldButtons* held = FindHeld(kFormButtons, program, button);
    // The lasting declarations are asked first, so one of them would win over a temporary entry
    // for the same button. FormButtonFaults reports such a pair as a fault, so the order does not
    // hide it.
    return held != nullptr ? held : FindHeld(kAwaitingSweeps, program, button);
}

// Compares the registered form buttons of a program with what the catalogue says about them. It
// first gathers the buttons named by the rows and by the two declaration tables, then looks up
// each registered button there and counts it by how it is held, and last looks for names that no
// registered button bears. The faults come back as texts in that order: buttons held in
// conflicting ways, buttons held by nothing, names without a button. An empty result means that
// tables and forms agree. `held` is an output; its old contents are discarded.
std::vector<std::string> FormButtonFaults(CatalogueProgram program, const std::vector<FormButton>& buttons,
                                          FormButtonsHeld& held) {
    std::vector<std::string> faults;
    // Where a button was named, in words ready for a message, and in what way. The place is kept
    // because a fault found later has to point to the line of the table that needs changing.
    struct Holder {
        std::string where;
        std::optional<ButtonHolding> declared;  // none: a row sweeps it
    };
    // Every form button the catalogue names for the program, and where.
    std::map<FormButton, Holder> named;
    // Enters a button under its holder and checks the rule that a button is held in one way. It is
    // used for the rows first and for the declarations after them, so in a conflict between the
    // two the message names the row first.
    auto name = [&](const FormButton& button, Holder holder) {
        // emplace leaves an existing entry as it is, so the first holder stays and `at` leads to
        // it. The holder is passed as a copy, which leaves its text whole for the message below.
        const auto [at, added] = named.emplace(button, holder);
        if (!added) {
            // Several rows may press one button; a declaration holds it alone.
            if (at->second.declared || holder.declared) {
                faults.push_back("the button " + button.button + " of " + button.form + " stands in " + at->second.where +
                                 " and in " + holder.where);
            }
        }
    };
    for (const CatalogueCommand& row : kCatalogue) {
        if (row.program != program) continue;
        const std::string where = "the row " + std::string(row.path);
        // Rows for menu commands have no steps and add nothing here. The two rows for the main
        // window's own buttons do, through the special cases in PressedButtons, and so the window
        // counts like any other form.
        for (const FormButton& button : PressedButtons(row)) {
            // A row without a reason counts as sweeping its buttons whether or not it names a
            // test, because the ones that name none are just those that SweptFormButtons hands
            // out. A row with a reason counts as a declaration instead: Dialbrant's 应答 row holds
            // NoLink as reading no file. No second row or declaration may then name that button.
            name(button, row.readsNoFile.empty() ? Holder{where, std::nullopt} : Holder{where, ReadsNoFile});
        }
    }
    // Both tables go through the same steps, so a button waiting for its sweep is held to the same
    // rule against a second holder and against names that no form has.
    for (std::span<const HeldButtons> table : {std::span<const HeldButtons>(kFormButtons), std::span<const HeldButtons>(kAwaitingSweeps)}) {
        for (const HeldButtons& entry : table) {
            if ((entry.programs & ProgramBit(program)) == 0) continue;
            // Forms and buttons are combined in full, so forms may share an entry only if each of
            // them has each button listed. Adding to "TCSFBJ TCSCBJ" with "Add Del" a third form
            // that lacks Del would name a button that does not exist, which the last loop of this
            // function reports. Such a form needs an entry of its own.
            for (const std::string& form : SplitWords(entry.form)) {
                for (const std::string& button : SplitWords(entry.buttons)) {
                    // The text quotes the entry's forms and buttons as they are written, so that
                    // it can be found in the table by searching for them. The reason is left out,
                    // since many entries share the same one.
                    name({form, button, {}}, {"the declaration of " + std::string(entry.form) + " " + std::string(entry.buttons), entry.how});
                }
            }
        }
    }

    // The counts start from zero, so a caller may use one object for several programs in turn
    // without adding them up.
    held = {};
    std::set<FormButton> present;
    for (const FormButton& button : buttons) {
        // The button is noted as present before the next line can skip it. A choice that a row or
        // a declaration does name would otherwise be reported at the end as a button that no form
        // has.
        present.insert(button);
        // A button marked as a choice needs no holder and enters none of the counts, so the counts
        // can add up to less than the number of buttons passed in even when there is no fault.
        if (button.choice) continue;
        // The names gathered above have an empty caption while registered buttons may carry one.
        // The lookup therefore rests on an ordering of FormButton by form and button; if the
        // caption took part in it, a button with a caption would not be found here and its name
        // would be reported below as well.
        const auto found = named.find(button);
        if (found == named.end()) {
            // The caption is added here because the button's internal name often says little, and
            // the caption is what the user of the form sees. The cure is a row that presses the
            // button, or a declaration with the reason why it needs none.
            faults.push_back("the button " + button.button + " (" + button.caption + ") of " + button.form +
                             " is in no row of the catalogue and not said to read no file");
            continue;
        }
        // No declaration means that one or more rows press the button. It counts once, however
        // many rows do so, since the count goes by registered buttons and not by rows.
        if (!found->second.declared) {
            ++held.swept;
            continue;
        }
        // The counts let a caller see how the buttons are spread over the kinds, and not just that
        // none is left over. There is no default, so a new kind of ButtonHolding needs a case and
        // a counter here, or its buttons would be accepted as held and yet counted nowhere.
        switch (*found->second.declared) {
            case ReadsNoFile: ++held.readNoFile; break;
            case MenuCommand: ++held.menuCommand; break;
            case NotShown: ++held.notShown; break;
            case NotYetSwept: ++held.notYetSwept; break;
            case AwaitingSweep: ++held.awaiting; break;
        }
    }
    // The opposite direction: names in the tables that the program's forms do not bear, from a
    // misspelling, a button since removed, or a mask that includes a program without the form.
    // Without this loop a stale declaration would stay unnoticed and would hold a later button of
    // the same name without anyone having looked at it. The map's order makes the messages come
    // out in the same sequence in each run.
    for (const auto& [button, holder] : named) {
        if (!present.contains(button)) {
            faults.push_back(holder.where + " names the button " + button.button + " of " + button.form +
                             ", which no registered form of the program has");
        }
    }
    return faults;
}

// Turns the comparison into test failures and hands back the counts, so that a test can go on to
// check how many buttons are held in each way. The failures do not stop the test, and the counts
// are complete even when there are some; buttons that nothing holds are missing from them.
FormButtonsHeld ExpectFormButtonsHeld(CatalogueProgram program, const std::vector<FormButton>& buttons) {
    FormButtonsHeld held;
    // The call is made once, before the first round, and its result lives until the loop ends.
    // `held` is therefore filled in full before the first failure is added, and one failure for
    // each fault lets a single run show them together.
    for (const std::string& fault : FormButtonFaults(program, buttons, held)) ADD_FAILURE() << fault;
    return held;
}

}  // namespace qv::test
