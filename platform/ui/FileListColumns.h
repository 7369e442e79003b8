#pragma once
// The file dialogs' list in the programs' language: Qt's list names a folder "Folder", a file's
// type by the desktop's language and sizes in KiB. These columns give the type from our own
// table, sizes in 字节, KB and MB and dates as numbers, whatever the desktop's language.

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QString>

class QFileDialog;
class QFileInfo;

namespace qv::ui {

// "文件夹" for a folder; else the kind of file its extension names ("XLSX 文件" for one not in
// the table, "文件" without an extension).
QString FileTypeText(const QFileInfo& info);
// Below 1024 bytes "n 字节"; below 1024 KB whole KB rounded up; then MB and GB with one decimal.
QString FileSizeText(qint64 bytes);

// Over a dialog's QFileSystemModel: the size, type and date columns and the column headings.
class FileListColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

// Qt's own file dialog (the desktop's may speak another language) with the columns above.
void UseFileListColumns(QFileDialog& dialog);

}  // namespace qv::ui
