// The file dialogs speak Chinese in their list, whatever the desktop's language: folder and file
// types from our own table, sizes in 字节, KB and MB, and the workbook filter with its pattern
// once, as the save dialog of 写文件 shows them.

#include "platform/ui/FileListColumns.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QTreeView>

#include "platform/ui/CommonDialogs.h"
#include "platform/ui/RealDialogs.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv::ui {
namespace {

TEST(FileListColumnsTest, SizesAndTypesInChinese) {
    // Sizes below 1024 are shown in bytes. KB are rounded up, so 1025 gives 2 and 20000 (19.5)
    // gives 20. The unit is chosen before rounding, which is why one byte less than 1 MB reads
    // 1024 KB. From MB on there is one decimal.
    const struct {
        qint64 bytes;
        const char* shown;
    } sizes[] = {{0, "0 字节"},         {1023, "1023 字节"},           {1024, "1 KB"},
                 {1025, "2 KB"},        {20000, "20 KB"},              {1024 * 1024 - 1, "1024 KB"},
                 {1024 * 1024, "1.0 MB"}, {3 * 1024 * 1024 / 2, "1.5 MB"}, {5LL * 1024 * 1024 * 1024, "5.0 GB"}};
    for (const auto& s : sizes) EXPECT_EQ(FileSizeText(s.bytes).toStdString(), s.shown) << s.bytes;

    test::MachineRoot machine;
    // Writing a file inside SUB is what creates the folder.
    machine.WriteFile("C:\\T\\SUB\\X", "");
    const struct {
        const char* name;
        const char* type;
    } types[] = {{"SUB", "文件夹"},       {"BOOK.XLSX", "Excel 工作簿"}, {"notes.txt", "文本文档"},
                 {"BRBULJ.QV3", "QV3 文件"}, {"README", "文件"}};
    // The extension counts in either case. An unknown one is named in front of the general word,
    // and a name without one gets that word alone.
    for (const auto& t : types) {
        const std::string path = std::string("C:\\T\\") + t.name;
        // SUB already exists as a folder, so no file may be written under that name.
        if (std::string_view(t.name) != "SUB") machine.WriteFile(path, "x");
        EXPECT_EQ(FileTypeText(QFileInfo(QString::fromStdString(machine.Host(path).string()))).toStdString(), t.type) << t.name;
    }
}

TEST(FileListColumnsTest, TheWorkbookSaveDialogListsAFolderInChinese) {
    test::MachineRoot machine;
    machine.WriteFile("C:\\QV3\\TEMP\\SUB\\X", "");
    machine.WriteFile("C:\\QV3\\TEMP\\A.TXT", std::string(20000, 'a'));
    test::ScriptedDialogs dialogs;
    // The scripted dialog is cancelled at once; it is only asked for the filter and folder that
    // the program would pass.
    dialogs.AnswerFile(std::nullopt);
    EXPECT_EQ(WorkbookSaveDialog("C:\\QV3\\TEMP\\"), std::nullopt);
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    FileDialogSpec spec;
    spec.filter = dialogs.Dialogs()[0].filter;
    spec.folder = dialogs.Dialogs()[0].folder;

    // The real dialog is built from the recorded filter and folder, so the list checked below is
    // the one the workbook dialog would show.
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(FileDialogKind::Save, spec);
    EXPECT_EQ(dialog->nameFilters(), QStringList({QString::fromUtf8("Excel 文件 (*.xlsx)"), QString::fromUtf8("所有文件 (*)")}));
    auto* files = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    // The workbook filter lets only *.xlsx through and would keep A.TXT out of the list.
    dialog->selectNameFilter(QString::fromUtf8("所有文件 (*)"));
    dialog->show();
    auto* view = dialog->findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    // Rows are read through the view's own model, because its root index belongs to that model and
    // not necessarily to the file system model found above.
    QAbstractItemModel* shown = view->model();
    const QModelIndex folder = view->rootIndex();
    // The folder is read on a thread of the model's: wait for its rows, woken now and then.
    QTimer tick;
    // Without the timer, WaitForMoreEvents could block for good when no other event arrives. At 20
    // ms a round, 500 rounds wait ten seconds at most.
    tick.start(20);
    for (int round = 0; round < 500 && shown->rowCount(folder) < 2; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Stops here if rows are missing, as the loop below reads exactly two.
    ASSERT_EQ(shown->rowCount(folder), 2);

    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 2; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < 3; ++c) row.push_back(shown->index(r, c, folder).data().toString().toStdString());
        rows.push_back(row);
    }
    // Sorting makes the check independent of whether the dialog lists folders or files first.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"A.TXT", "20 KB", "文本文档"}, {"SUB", "", "文件夹"}}));
    const QString date = shown->index(0, 3, folder).data().toString();
    // The date depends on when the file was written, so only its form is checked.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$").match(date).hasMatch()) << date.toStdString();
    std::vector<std::string> headings;
    for (int c = 0; c < 4; ++c) headings.push_back(shown->headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(headings, (std::vector<std::string>{"名称", "大小", "类型", "修改日期"}));
    // Set QV_LOOK to a folder to get a picture of the dialog there; it has no effect on the
    // checks.
    if (const char* look = std::getenv("QV_LOOK")) dialog->grab().save(QString(look) + "/FileDialog.png");
    dialog->hide();
}

}  // namespace
}  // namespace qv::ui
