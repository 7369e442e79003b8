#include "testing/CommandCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace qv::test {

namespace {

using enum CatalogueProgram;

// Main-window commands first, in their menus' order; a form's buttons follow the command that
// opens the form.
constexpr CatalogueCommand kCatalogue[] = {
    // Orvenda.
    {Orvenda, 0, 0, "启动", "MainWindowTest.TheStartSaysWhichFileDidNotReadOrShowsTheCurrentTask", ""},
    {Orvenda, 1, 1, "数据库管理/数据收集", "", ""},
    {Orvenda, 0, 0, "数据库管理/数据收集/录入", "TFHBBJTest.OpeningAndSavingAUnitSaysWhatDidNotReadOrWorksAsWithoutFaults TFHBBJCommandsTest.AuditAndComputeSayWhichFileDidNotReadOrRunAsWithoutFaults", ""},
    {Orvenda, 0, 0, "数据库管理/数据收集/审核", "BatchSweepTest.TheAuditReportsEveryUnitOrNamesTheFileThatDidNotRead", ""},
    {Orvenda, 0, 0, "数据库管理/数据收集/运算", "BatchSweepTest.TheComputeWritesEveryUnitOrNamesTheFileThatDidNotRead BatchSeveralBlocksSweepTest.TheComputeChangesEveryUnitOrNoneAndARerunComputesEachOnce", ""},
    {Orvenda, 0, 0, "数据库管理/数据收集/打开", "TDB_SJTest.OpeningADatabaseListsItsUnitsOrSaysWhichFileFailed", ""},
    {Orvenda, 0, 0, "数据库管理/数据收集/打印",
     "TDB_SJPrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults "
     "TFHBBJCommandsTest.PrintingSaysWhatDidNotReadOrPrintsAsWithoutFaults",
     ""},
    {Orvenda, 0, 0, "数据库管理/数据收集/条件", "LoadOrSaveConditionFileTest.ASetThatDidNotReadIsSaidAndTheConditionInUseStays", ""},
    {Orvenda, 0, 0, "数据库管理/数据收集/增加企业", "", "", "", "TDB_SJ", "ADD"},
    {Orvenda, 0, 0, "数据库管理/数据收集/读企业数据", "", "", "", "TDB_SJ", "DBF"},
    {Orvenda, 0, 0, "数据库管理/数据收集/改企业代码", "", "", "", "TDB_SJ", "XGDM"},
    {Orvenda, 0, 0, "数据库管理/数据收集/改企业代码/打印", "", "", "", "TDB_SJ TDHDM TPreForm", "XGDM Dydm OK", "", "print"},
    {Orvenda, 0, 0, "数据库管理/数据收集/改企业代码/存盘", "", "", "", "TDB_SJ TDHDM", "XGDM OK"},
    {Orvenda, 0, 0, "数据库管理/数据收集/删除企业", "", "", "", "TDB_SJ", "DEL"},
    {Orvenda, 0, 0, "数据库管理/数据收集/读企业数据/确定", "", "", "", "TDB_SJ TRQYSJ", "DBF OK"},
    {Orvenda, 0, 0, "数据库管理/数据收集/保护", "", "", "", "TDB_SJ TDB_SJ TGET_FILE_NAME TGET_FILE_NAME", "#3 OK Edit=T OK"},
    {Orvenda, 0, 0, "数据库管理/数据收集/多库审核", "", "", "", "TDB_SJ", "DK"},
    {Orvenda, 0, 0, "数据库管理/数据收集/打单户企业代码", "", "", "", "TDB_SJ", "Dhdy"},
    // Every unit marked on the print tab, their code sheets printed in one run.
    {Orvenda, 0, 0, "数据库管理/数据收集/全选/打单户企业代码", "", "", "", "TDB_SJ TDB_SJ TDB_SJ TDYJCHJ2",
     "#4 AllChiose Dhdy OK", "", "print"},
    {Orvenda, 1, 2, "数据库管理/数据库管理", "", ""},
    {Orvenda, 0, 0, "数据库管理/数据库管理/确定", "", "", "", "TDB_GL", "OK"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/修改主代码", "TDB_GLTest.MainCodeChangeSaysWhatDidNotReadOrSavesAsWithoutFaults", ""},
    {Orvenda, 0, 0, "数据库管理/数据库管理/导出", "DatabaseTextTest.AnExportSaysWhatDidNotReadOrWritesTheTextOfACleanRun", ""},
    {Orvenda, 0, 0, "数据库管理/数据库管理/代码替换", "TDB_GLTest.CodeReplacementSaysWhichFileDidNotReadOrReplacesAsWithoutFaults", ""},
    {Orvenda, 0, 0, "数据库管理/数据库管理/剔除重户", "", "", "with a fault that stays, the run leaves DATA\\NEW made though it said it failed", "TDB_GL TDB_GL TDB_HB TDB_HB", "AllChiose OK AllChiose DelCH"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/下一重户企业", "", "", "with a fault that stays, the run leaves DATA\\NEW made though it said it failed", "TDB_GL TDB_GL TDB_HB", "AllChiose OK sbtnNext"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/上一重户企业", "", "", "with a fault that stays, the run leaves DATA\\NEW made though it said it failed", "TDB_GL TDB_GL TDB_HB TDB_HB", "AllChiose OK sbtnNext sbtnBefore"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/挑选存盘", "", "", "with a fault that stays, the run leaves DATA\\NEW and the database it wrote made though it said it failed",
     "TDB_GL TDB_GL TDB_HB TDB_HB TDB_HB TGET_FILE_NAME TGET_FILE_NAME", "AllChiose OK AllChiose DelCH Txjk Edit=HB OK"},
    {Orvenda, 0, 0, "数据库管理/数据库管理/按位存盘", "", "", "with a fault that stays, the run leaves DATA\\NEW and the databases it wrote made though it said it failed",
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
     "a look-up of the library failing on the way has it written anew (its time in the list changes) though the run went on"},
    {Orvenda, 0, 0, "代码库管理/代码修改/重户检查", "", "", "a look-up of the library failing on the way has it written anew (its time in the list changes) though the run went on", "TDMBJ", "Check"},
    {Orvenda, 0, 0, "代码库管理/代码修改/单户编辑", "", "", "a look-up of the library failing on the way has it written anew (its time in the list changes) though the run went on", "TDMBJ", "DHBJ"},
    {Orvenda, 0, 0, "代码库管理/代码修改/读代码库", "", "", "a look-up of the library failing on the way has it written anew (its time in the list changes) though the run went on", "TDMBJ", "ReadDM"},
    {Orvenda, 0, 0, "代码库管理/代码修改/读代码库/确定", "", "", "a look-up of the library failing on the way has it written anew (its time in the list changes) though the run went on", "TDMBJ TREAD_DMK", "?ReadDM OK"},
    {Orvenda, 0, 0, "代码库管理/代码修改/读代码库/数据库/确定", "", "", "a look-up of the library failing on the way has it written anew (its time in the list changes) though the run went on", "TDMBJ TREAD_DMK TREAD_DMK", "?ReadDM #1 OK"},
    {Orvenda, 2, 2, "代码库管理/代码审核", "", ""},
    {Orvenda, 0, 0, "代码库管理/代码审核/审核", "TDM_SHTest.AuditReportsEveryUnitOrSaysWhichFileFailed", ""},
    {Orvenda, 2, 3, "代码库管理/合并,分离", "", ""},
    // Both libraries merged (全选 in the picker), their duplicates in two groups.
    {Orvenda, 0, 0, "代码库管理/合并,分离/排序", "", "", "with a fault that stays, the run leaves CODE\\NEW made though it said it failed", "TPICK_DB TDM_HB TDM_HB", "AllChiose SzTable>Right Px"},
    {Orvenda, 0, 0, "代码库管理/合并,分离/下一重户", "", "", "with a fault that stays, the run leaves CODE\\NEW made though it said it failed", "TPICK_DB TDM_HB", "AllChiose spdbtndown"},
    {Orvenda, 0, 0, "代码库管理/合并,分离/上一重户", "", "", "with a fault that stays, the run leaves CODE\\NEW made though it said it failed", "TPICK_DB TDM_HB TDM_HB", "AllChiose spdbtndown spdbtnup"},
    {Orvenda, 0, 0, "代码库管理/合并,分离/剔重户", "", "", "with a fault that stays, the run leaves CODE\\NEW made though it said it failed", "TPICK_DB TDM_HB TDM_HB", "AllChiose AllChiose DelCH"},
    {Orvenda, 0, 0, "代码库管理/合并,分离/挑选存盘", "", "", "with a fault that stays, the run leaves CODE\\NEW and INX made though it said it failed, INX unnamed",
     "TPICK_DB TDM_HB TDM_HB TDM_HB TGET_FILE_NAME TGET_FILE_NAME", "AllChiose AllChiose DelCH Txjk Edit=HB OK"},
    // The first library alone (Shift+Home in the picker), which holds no duplicate to refuse.
    {Orvenda, 0, 0, "代码库管理/合并,分离/按位存盘", "", "", "with a fault that stays, the run leaves CODE\\NEW and INX made though it said it failed, INX unnamed", "TPICK_DB TDM_HB TGET_FILE_NAME TGET_FILE_NAME",
     "XZDB>Shift+Home Awjk Edit=5 OK"},
    {Orvenda, 2, 4, "代码库管理/代码表打印", "", ""},
    {Orvenda, 0, 0, "代码库管理/代码表打印/打印", "TDPreFormTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", ""},
    {Orvenda, 2, 5, "代码库管理/代码库提取", "", ""},
    // The database's library is there: replaced once the question is answered Yes.
    {Orvenda, 0, 0, "代码库管理/代码库提取/覆盖", "", "", "", "TPICK_DB", "?OK"},
    {Orvenda, 2, 6, "代码库管理/取基础代码库", "", ""},
    {Orvenda, 0, 0, "代码库管理/取基础代码库/确定", "", "", "", "TXZLYRW", "OK"},
    // Last year's task chosen, every field mapped to its like (全部对应), a library converted.
    {Orvenda, 0, 0, "代码库管理/取基础代码库/确定/确定", "", "", "", "TXZLYRW TXZLYRW TDM_DYGX TDM_DYGX",
     "XZRW>Down OK SXDY OK"},
    {Orvenda, 3, 1, "数据应用/产生检索结果", "TJSB_GLTest.AResultSaysWhatDidNotReadOrIsTheOneWithoutFaults", ""},
    {Orvenda, 3, 2, "数据应用/数据查询", "", ""},
    {Orvenda, 0, 0, "数据应用/数据查询/查询", "", "", "", "TDB_CX", "OK"},
    {Orvenda, 0, 0, "数据应用/数据查询/打印", "", "", "", "TDB_CX", "PRN"},
    {Orvenda, 0, 0, "数据应用/数据查询/求合计", "", "", "", "TDB_CX", "QHJ"},
    {Orvenda, 0, 0, "数据应用/数据查询/选择查询指标", "", "", "", "TDB_CX", "XZcxzb"},
    // Two indicators typed in the picker, a unit's tables opened from the list that shows them,
    // then the list printed with its codes.
    {Orvenda, 0, 0, "数据应用/数据查询/选择查询指标/查询/打印", "", "", "with a fault that stays, the print leaves DATA\\NEW other than the clean run leaves it",
     "TDB_CX TPickZb TPickZb TPickZb TPickZb TPickZb TDB_CX TDB_CX TPreForm",
     "XZcxzb Dqzb=A(1,1) Dqadd Dqzb=B(2,2) Dqadd OK OK ?PRN OK", "", "print"},
    {Orvenda, 3, 3, "数据应用/工作表打印", "WorksheetTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", ""},
    {Orvenda, 3, 4, "数据应用/测算表管理", "", ""},
    {Orvenda, 0, 0, "数据应用/测算表管理/合并", "", "", "", "TCSBGL TCSBGL", "#2 Start"},
    {Orvenda, 0, 0, "数据应用/测算表管理/产生", "FixedGenerationTest.GenerationUnderTheReadFaultSweep FixedGenerationTest.ARunOverSeveralTablesAndDatabasesChangesEveryResultOrNone", ""},
    {Orvenda, 0, 0, "数据应用/测算表管理/编辑",
     "TCSBBJTest.OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults "
     "TCSBBJTest.TheWorkbookSaysWhatDidNotReadOrHoldsWhatACleanRunWrites "
     "FloatingEstimationEditorsTest.OpenAndSaveUnderTheReadFaultSweep",
     ""},
    {Orvenda, 0, 0, "数据应用/测算表管理/打印", "TCPreFormTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", ""},
    {Orvenda, 0, 0, "数据应用/测算表管理/测算结果传递", "TCSJGCDTest.ATransferSaysWhatDidNotReadOrPassesWhatACleanRunPasses ResultTransferTest.AFailureLeavesEveryFileAsItWasOrPassesEveryPair", ""},
    {Orvenda, 3, 5, "数据应用/简表管理", "", ""},
    {Orvenda, 0, 0, "数据应用/简表管理/打印", "", "", "", "TJBBGL TJBBGL", "#2 Start"},
    // The table and its result marked, previewed and printed.
    {Orvenda, 0, 0, "数据应用/简表管理/打印/全选", "", "", "", "TJBBGL TJBBGL TJBBGL TJBBGL TPreForm",
     "#2 AllChiose1 AllChiose2 Start OK", "", "print"},
    {Orvenda, 0, 0, "数据应用/简表管理/产生", "SimpleGenerationTest.GenerationUnderTheReadFaultSweep SimpleRunTest.ARunOverSeveralTablesAndDatabasesChangesEveryResultOrNone", ""},
    {Orvenda, 0, 0, "数据应用/简表管理/编辑",
     "TJBBBJSweepTest.OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults "
     "TJBBBJSweepTest.TheWorkbookSaysWhatDidNotReadOrHoldsWhatACleanRunWrites",
     ""},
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
    {Orvenda, 0, 0, "数据应用/数据统计/编辑", "StatisticsFormsTest.OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults", ""},
    {Orvenda, 4, 1, "装入与卸出/装入新任务", "TransferFaultTest.PackageLoadReadFaultSweep", ""},
    {Orvenda, 4, 2, "装入与卸出/基层参数装卸", "", ""},
    {Orvenda, 0, 0, "装入与卸出/基层参数装卸/开始卸出", "", "", "", "TJCCSZX", "OK"},
    {Orvenda, 4, 3, "装入与卸出/数据库装卸", "FloppyLoadTest.ReadFaultSweep", ""},
    {Orvenda, 4, 4, "装入与卸出/代码库装卸", "", ""},
    {Orvenda, 0, 0, "装入与卸出/代码库装卸/开始卸出", "", "", "", "TSJKZX", "OK"},
    {Orvenda, 4, 5, "装入与卸出/测算分析装卸", "", ""},
    {Orvenda, 0, 0, "装入与卸出/测算分析装卸/开始装入", "", "", "", "TCSBZX", "OK"},
    {Orvenda, 4, 6, "装入与卸出/简表装卸", "", ""},
    {Orvenda, 0, 0, "装入与卸出/简表装卸/开始装入", "", "", "", "TCSBZX", "OK"},
    {Orvenda, 4, 7, "装入与卸出/统计结果装卸", "", ""},
    {Orvenda, 0, 0, "装入与卸出/统计结果装卸/开始装入", "", "", "", "TSJKZX", "OK"},
    {Orvenda, 7, 1, "数据传输/数据库传输", "TransferTest.ReadFaultSweepOfASend TSMTPPOPTest.AFileThatDoesNotReadStopsTheMailNamed", ""},
    {Orvenda, 7, 2, "数据传输/代码库传输", "", ""},
    {Orvenda, 0, 0, "数据传输/代码库传输/开始传输", "", "", "", "TSendData", "OK"},
    {Orvenda, 0, 0, "数据传输/代码库传输/浏览文件", "", "", "", "TSendData", "FFile", "", "C:\\T.QF3\\SEND.04C"},
    {Orvenda, 5, 1, "系统设置/任务集管理", "", ""},
    {Sumbrant, 0, 0, "系统设置/任务集管理/确定", "", "", "", "TJGL", "OK"},
    {Orvenda, 0, 0, "系统设置/任务集管理/确定", "", "", "", "TJGL", "OK"},
    {Orvenda, 5, 2, "系统设置/任务管理", "", ""},
    {Sumbrant, 0, 0, "系统设置/任务管理/确定", "", "",
     "", "TRWGL", "OK",
     "stores the task chosen and its period in the task list, over what was there"},
    {Sumbrant, 0, 0, "系统设置/任务管理/寻找", "", "", "", "TRWGL", "XZ"},
    {Orvenda, 0, 0, "系统设置/任务管理/确定", "", "",
     "", "TRWGL", "OK",
     "stores the task chosen and its period in the task list, over what was there"},
    {Orvenda, 0, 0, "系统设置/任务管理/寻找", "", "", "", "TRWGL", "XZ"},
    {Orvenda, 5, 3, "系统设置/基层表定义", "", ""},
    {Orvenda, 0, 0, "系统设置/基层表定义/读文件", "", "",
     "", "TFHBDY", "Getfile"},
    {Orvenda, 0, 0, "系统设置/基层表定义/写文件", "", "", "", "TFHBDY", "WriteFile"},
    {Orvenda, 0, 0, "系统设置/基层表定义/打全部参数", "", "", "", "TFHBDY TCSPreForm", "Printfile OK", "", "print"},
    {Orvenda, 0, 0, "系统设置/基层表定义/打空白表", "", "", "", "TFHBDY TPreForm", "DKBB OK", "", "print"},
    {Orvenda, 0, 0, "系统设置/基层表定义/打空白表/改横表头/读文件", "", "", "",
     "TFHBDY TPreForm TXGHBT TDataSour TXGHBT", "DKBB XG_hbt Getfile OK OK"},
    {Orvenda, 0, 0, "系统设置/基层表定义/打空白表/改横表头/写文件", "", "",
     "with a fault that stays, writing the header leaves LSWJ and HBT.BLK made though it said it failed",
     "TFHBDY TPreForm TXGHBT TGET_FILE_NAME TGET_FILE_NAME", "DKBB XG_hbt WriteFile Edit=HBT OK"},
    {Orvenda, 0, 0, "系统设置/基层表定义/检查", "", "", "", "TFHBDY", "Check"},
    {Orvenda, 0, 0, "系统设置/基层表定义/存盘", "", "", "", "TFHBDY", "Save"},
    {Orvenda, 0, 0, "系统设置/基层表定义/标题来源", "TREAD_BTTest.EveryReadFailingInTurnIsSaidOrListsAsWithoutFaults", ""},
    {Orvenda, 5, 4, "系统设置/企业代码定义", "", ""},
    {Orvenda, 0, 0, "系统设置/企业代码定义/读文件", "", "",
     "", "TFHB_DMDY", "Getfile"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/写文件", "", "",
     "", "TFHB_DMDY", "WriteFile"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/打印参数", "", "", "", "TFHB_DMDY TCSPreForm", "Printfile OK", "", "print"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/打空白表", "", "", "", "TFHB_DMDY TDPreForm", "DKBB OK", "", "print"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/打空单户企业表", "", "", "", "TFHB_DMDY TPreForm", "DKB OK", "", "print"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/检查", "", "", "", "TFHB_DMDY", "Check"},
    {Orvenda, 0, 0, "系统设置/企业代码定义/存盘", "", "", "", "TFHB_DMDY", "Save"},
    {Orvenda, 5, 5, "系统设置/报入报出路径", "", ""},
    {Sumbrant, 0, 0, "系统设置/报入报出路径/确定", "", "", "", "TBRBC", "OK"},
    {Orvenda, 0, 0, "系统设置/报入报出路径/确定", "", "", "", "TBRBC", "OK"},
    {Orvenda, 5, 6, "系统设置/网络传输设置", "", ""},
    {Orvenda, 5, 7, "系统设置/退出", "", "ends the program: hangs up a call, reads and writes no file"},
    {Orvenda, 6, 1, "帮助/系统目录索引", "", "asks the help viewer for a topic; reads no file of the system's"},
    {Orvenda, 6, 2, "帮助/关于本系统", "", "shows the program's name and version; reads no file"},

    // Sumbrant.
    {Sumbrant, 0, 0, "启动", "MainWindowTest.TheStartSaysWhichFileDidNotReadOrShowsTheCurrentTask", ""},
    {Sumbrant, 1, 1, "数据编辑/汇总表管理", "", ""},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑",
     "THZBBJTest.OpeningAndSavingAUnitSaysWhatDidNotReadOrWorksAsWithoutFaults "
     "FloatingEditorsTest.OpenAndSaveUnderTheReadFaultSweep",
     ""},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/打印",
     "THZBGLTest.APrintOfSeveralTablesAndUnitsSaysWhatDidNotReadOrPrintsAsWithoutFaults  THZBBJCommandsTest.PrintingSaysWhatDidNotReadOrPrintsAsWithoutFaults "
     "SumbrantCTablePrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults",
     ""},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/审核", "AggBatchSweepTest.TheAuditReportsEveryUnitFromItsOwnFiguresOrNamesTheFileThatDidNotRead", ""},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/运算", "AggBatchSweepTest.TheComputeWritesEveryUnitOrNothingAndNamesTheFileThatDidNotRead AggBatchSeveralFilesSweepTest.TheComputeChangesEveryFileOrNoneAndARerunComputesEachUnitOnce THZBBJCommandsTest.PreviousPeriodFormulasSayWhatDidNotReadOrRunAsWithoutFaults", ""},
    {Sumbrant, 0, 0, "数据编辑/汇总表管理/编辑/开始", "", "", "", "THZBGL", "Start"},
    {Sumbrant, 1, 2, "数据编辑/三维表编辑",
     "CubeEditorTest.OpeningAndSavingSaysWhatDidNotReadOrWorksAsWithoutFaults "
     "CubeEditorTest.EachSliceTabSaysWhatDidNotReadOrShowsAsWithoutFaults",
     ""},
    {Sumbrant, 2, 1, "数据处理/数据汇总",
     "AggRunSweepTest.TheRunSumsEveryUnitOrNamesTheFileThatDidNotReadAndWritesNothing  TDBHZTest.OpeningAndRunningSaysWhatDidNotReadOrSumsAsWithoutFaults AggRunSeveralFilesTest.EachReadFailingInTurnLeavesEveryFileAsItWasOrSumsEveryTable "
     "AggRunSweepTest.TheAccumulationAddsEveryPeriodOrNamesTheFileThatDidNotReadAndWritesNothing",
     ""},
    {Sumbrant, 0, 0, "数据处理/数据汇总/按月累计", "TDBHZTest.TheAccumulationFromTheFormSaysWhatDidNotReadOrAddsAsWithoutFaults", ""},
    {Sumbrant, 2, 2, "数据处理/上报文件管理", "", ""},
    {Sumbrant, 0, 0, "数据处理/上报文件管理/查看", "", "", "", "TDBSB", "LLFile"},
    {Sumbrant, 0, 0, "数据处理/上报文件管理/产生上报文件", "TDBSBTest.ProducingSaysWhatDidNotReadAndSendsNothingFromIt", ""},
    {Sumbrant, 0, 0, "数据处理/上报文件管理/读入", "TDBSBTest.ReadingUploadsInSaysWhatDidNotReadAndStoresNothingThen", ""},
    {Sumbrant, 2, 3, "数据处理/数据格式转换", "", ""},
    {Sumbrant, 0, 0, "数据处理/数据格式转换/开始", "TDBZHTest.ConvertingSaysWhatDidNotReadAndConvertsAllOrNone", ""},
    {Sumbrant, 3, 1, "打印报表/打印工作表", "AggWorksheetPrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", ""},
    {Sumbrant, 3, 2, "打印报表/打印明细表", "DetailTablePrintTest.EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults", ""},
    {Sumbrant, 0, 0, "打印报表/打印明细表/自动调整栏宽", "", "", "", "TMPreForm", "ACWidth"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/自动调整栏宽/增加栏宽", "", "", "", "TMPreForm TMPreForm", "ACWidth AddSpace"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/自动调整栏宽/减少栏宽", "", "", "", "TMPreForm TMPreForm", "ACWidth SunSpace"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/左移", "", "", "", "TMPreForm", "PLeft"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/人工调整栏宽/读文件", "", "", "",
     "TMPreForm TXGHBT TReadHZbt TXGHBT", "RCWidch Getfile OK OK"},
    {Sumbrant, 0, 0, "打印报表/打印明细表/人工调整栏宽/写文件", "", "",
     "with a fault that stays, writing the widths leaves LSWJ and MXB.BLK made though it said it failed",
     "TMPreForm TXGHBT TGET_FILE_NAME TGET_FILE_NAME", "RCWidch WriteFile Edit=MXB OK"},
    {Sumbrant, 3, 3, "打印报表/设定组合顺序", "", ""},
    {Sumbrant, 0, 0, "打印报表/设定组合顺序/确定", "", "",
     "", "TZHSX", "OK"},
    {Sumbrant, 4, 1, "单表与字处理/单表管理", "TDB_BJTest.OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults", ""},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/合并", "", "", "", "TDBGL TDBGL", "#1 Start"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/合并/确定", "TDBGLTest.MergingSaysWhatDidNotReadOrWritesWhatACleanRunWrites", ""},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/编辑", "", "",
     "",
     "TDBGL TGET_FILE_NAME", "Start OK"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/编辑/打印", "", "",
     "with a fault that stays, the print leaves MMM.PRN and DBJG03.001 in SING made though it said it failed",
     "TDBGL TGET_FILE_NAME TDB_BJ", "Start OK PRN"},
    {Sumbrant, 0, 0, "单表与字处理/单表管理/审核 运算 提取",
     "TDB_BJTest.EachCommandSaysWhatDidNotReadOrRunsAsWithoutFaults "
     "SingleFormulaRunTest.ASourceThatDidNotReadIsNamedAndItsLineLeftAsItWas",
     ""},
    {Sumbrant, 4, 2, "单表与字处理/字处理", "", "never enabled: the word processor is not offered"},
    {Sumbrant, 5, 1, "装入与卸出/装入新任务", "", ""},
    {Sumbrant, 0, 0, "装入与卸出/装入新任务/确定", "", "",
     "a listing of the new task's PARA failing on the way is said as a task folder not made, naming no file", "TXRWZR",
     "OK"},
    {Sumbrant, 5, 2, "装入与卸出/汇总参数装卸", "", ""},
    {Sumbrant, 0, 0, "装入与卸出/汇总参数装卸/开始卸出", "", "", "", "THZBBZX", "OK"},
    {Sumbrant, 5, 3, "装入与卸出/汇总数据装卸", "", ""},
    {Sumbrant, 0, 0, "装入与卸出/汇总数据装卸/开始卸出", "", "", "", "THZDBZX", "OK"},
    {Sumbrant, 5, 4, "装入与卸出/单表装卸", "", ""},
    {Sumbrant, 0, 0, "装入与卸出/单表装卸/开始装入", "", "", "", "TDBBZX", "OK"},
    {Sumbrant, 5, 5, "装入与卸出/汇总数据传输", "", ""},
    {Sumbrant, 0, 0, "装入与卸出/汇总数据传输/开始传输", "", "", "", "TSendData", "OK"},
    {Sumbrant, 0, 0, "装入与卸出/汇总数据传输/浏览文件", "", "", "", "TSendData", "FFile", "", "C:\\HZA.QH3\\SEND.03A"},
    {Sumbrant, 6, 1, "系统设置/任务集管理", "", ""},
    {Sumbrant, 6, 2, "系统设置/任务管理", "", ""},
    {Sumbrant, 6, 3, "系统设置/汇总报表定义", "", ""},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/读文件", "", "",
     "", "THZBDY", "Getfile"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/写文件", "", "", "", "THZBDY", "WriteFile"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/打全部参数", "", "", "", "THZBDY TCSPreForm", "Printfile OK", "", "print"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/打空白表", "", "", "", "THZBDY TPreForm", "DKBB OK", "", "print"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/检查", "", "", "", "THZBDY", "Check"},
    {Sumbrant, 0, 0, "系统设置/汇总报表定义/存盘", "", "", "", "THZBDY", "Save"},
    {Sumbrant, 6, 4, "系统设置/运行单位设置", "", ""},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/读文件", "", "",
     "", "TSET_YXDW", "Getfile"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/读文件/确定", "", "", "", "TSET_YXDW TViewYXDW", "Getfile OK"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/写文件", "", "",
     "", "TSET_YXDW", "WriteFile"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/写文件/确定", "", "",
     "with a fault that stays, writing the running units leaves the file it writes made though it said it failed",
     "TSET_YXDW TGET_FILE_NAME TGET_FILE_NAME", "WriteFile Edit=DW OK"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/打印", "", "", "", "TSET_YXDW TCSPreForm", "Printfile OK", "", "print"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/读文件/浏览文件", "", "", "",
     "TSET_YXDW TViewYXDW TViewYXDW", "Getfile #1 FindFile", "", "C:\\QV3\\YXDW.BLK"},
    {Sumbrant, 0, 0, "系统设置/运行单位设置/存盘", "", "",
     "", "TSET_YXDW", "Save"},
    {Sumbrant, 6, 5, "系统设置/报入报出路径", "", ""},
    {Sumbrant, 6, 6, "系统设置/网络传输设置", "", ""},
    {Sumbrant, 6, 7, "系统设置/退出", "", "ends the program: hangs up a call, reads and writes no file"},
    {Sumbrant, 7, 1, "帮助/系统帮助目录", "", "asks the help viewer for a topic; reads no file of the system's"},
    {Sumbrant, 7, 2, "帮助/关于本系统", "", "shows the program's name and version; reads no file"},

    // Dialbrant: the answering window's buttons.
    {Dialbrant, 0, 0, "启动", "TDialUpGetTest.AFolderListThatDidNotReadIsSaidWithWhereCallsThenLand", ""},
    {Dialbrant, 0, 0, "确定", "TDialUpGetTest.AFolderListThatDidNotReadIsSaidWithWhereCallsThenLand", ""},
    {Dialbrant, 0, 0, "应用", "TDialUpGetTest.AFolderListThatDidNotReadIsSaidWithWhereCallsThenLand", ""},
    {Dialbrant, 0, 0, "应答", "", "answers a ringing line; reads no file"},
    {Dialbrant, 0, 0, "取消", "", "hangs up and keeps the device chosen; reads no file"},
    {Dialbrant, 0, 0, "查看", "", "lists the names in the receive folder; reads no file's content"},
};

}  // namespace

std::span<const CatalogueCommand> CommandCatalogue() { return kCatalogue; }

const CatalogueCommand* FindCatalogueCommand(CatalogueProgram program, int menu, int entry) {
    for (const CatalogueCommand& command : kCatalogue) {
        if (command.program == program && command.menu == menu && command.entry == entry && menu != 0) return &command;
    }
    return nullptr;
}

namespace {

// The caption as the catalogue's path ends: without the accelerator, its number and blanks.
std::string PlainCaption(std::string_view caption) {
    std::string plain;
    for (char c : caption) {
        if (c != '&' && c != ' ') plain += c;
    }
    const std::size_t dot = plain.find('.');
    if (dot != std::string::npos && dot <= 2) plain.erase(0, dot + 1);
    return plain;
}

std::string LastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool InTable(const std::vector<WindowCommand>& table, int menu, int entry) {
    for (const WindowCommand& command : table) {
        if (command.menu == menu && command.entry == entry) return true;
    }
    return false;
}

}  // namespace

void ExpectCatalogueHolds(CatalogueProgram program, const std::vector<WindowCommand>& table) {
    for (const WindowCommand& command : table) {
        const CatalogueCommand* entry = FindCatalogueCommand(program, command.menu, command.entry);
        if (entry == nullptr) {
            ADD_FAILURE() << "command " << command.menu << "." << command.entry << " " << command.caption
                          << " is not in the catalogue";
            continue;
        }
        EXPECT_EQ(LastPart(entry->path), PlainCaption(command.caption)) << command.menu << "." << command.entry;
    }
    for (const CatalogueCommand& entry : kCatalogue) {
        if (entry.program != program || entry.menu == 0) continue;
        EXPECT_TRUE(InTable(table, entry.menu, entry.entry)) << entry.path << " is no command of the window";
    }
}

std::vector<const CatalogueCommand*> SweptWindowCommands(CatalogueProgram program) {
    std::vector<const CatalogueCommand*> commands;
    for (const CatalogueCommand& entry : kCatalogue) {
        if (entry.program == program && entry.menu != 0 && entry.readsNoFile.empty()) commands.push_back(&entry);
    }
    return commands;
}

std::string CommandSweepName(const CatalogueCommand& command) {
    if (!command.button.empty()) {
        const CatalogueCommand* opening = CommandOfButton(command);
        std::string name = (opening != nullptr ? CommandSweepName(*opening) : std::string("N")) + "_" + std::string(command.button);
        std::replace(name.begin(), name.end(), '#', 'T');  // "#2", a tab: "T2"
        // Blanks and a typed text's "=" are no part of a test's name.
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    }
    return "N" + std::to_string(command.menu) + std::to_string(command.entry);
}

std::vector<const CatalogueCommand*> SweptFormButtons(CatalogueProgram program) {
    std::vector<const CatalogueCommand*> buttons;
    for (const CatalogueCommand& entry : kCatalogue) {
        if (entry.program == program && !entry.button.empty() && entry.sweeps.empty()) buttons.push_back(&entry);
    }
    return buttons;
}

const CatalogueCommand* CommandOfButton(const CatalogueCommand& button) {
    const std::size_t first = button.path.find('/');
    const std::size_t second = first == std::string_view::npos ? first : button.path.find('/', first + 1);
    if (second == std::string_view::npos) return nullptr;
    const std::string_view parent = button.path.substr(0, second);
    for (const CatalogueCommand& entry : kCatalogue) {
        if (entry.program == button.program && entry.menu != 0 && entry.path == parent) return &entry;
    }
    return nullptr;
}

}  // namespace qv::test
