/*
 * Replaces the texts of Qt's file list with fixed Chinese ones by placing a proxy over the
 * dialog's file system model. UseFileListColumns installs the proxy, and the view then asks data
 * and headerData for its texts. The size and type columns are built by FileSizeText and
 * FileTypeText from the file's own information; what the proxy does not handle goes to the base
 * class.
 */
#include "platform/ui/FileListColumns.h"

#include <array>
#include <string_view>

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>

namespace qv::ui {

namespace {

// The order matches the columns of QFileSystemModel and the entries of kHeadings, so neither can
// change alone.
enum Column { kName = 0, kSize, kType, kDate };

struct KnownType {
    std::string_view suffix;  // lower case
    const char* text;         // UTF-8
};

constexpr std::array kKnownTypes = {
    KnownType{"xlsx", "Excel 工作簿"}, KnownType{"xls", "Excel 工作簿"}, KnownType{"txt", "文本文档"},
    KnownType{"pdf", "PDF 文档"},      KnownType{"rtf", "RTF 文档"},     KnownType{"doc", "Word 文档"},
    KnownType{"docx", "Word 文档"},    KnownType{"prn", "打印文件"},     KnownType{"zip", "压缩文件"},
};

}  // namespace

QString FileTypeText(const QFileInfo& info) {
    // Folders are tested first, so a folder called "a.txt" is not shown as a text file.
    if (info.isDir()) return QString::fromUtf8("文件夹");
    const QString suffix = info.suffix();
    if (suffix.isEmpty()) return QString::fromUtf8("文件");
    // The suffix is the part after the last dot, lowered to match the table: "A.TXT" finds "txt",
    // while "a.tar.gz" finds nothing and gives "GZ 文件".
    const std::string lower = suffix.toLower().toStdString();
    for (const KnownType& known : kKnownTypes) {
        if (known.suffix == lower) return QString::fromUtf8(known.text);
    }
    return suffix.toUpper() + QString::fromUtf8(" 文件");
}

QString FileSizeText(qint64 bytes) {
    constexpr qint64 kKilo = 1024;
    if (bytes < kKilo) return QString::number(bytes) + QString::fromUtf8(" 字节");
    // Adding 1023 before the division rounds up: 1025 bytes give 2048 / 1024 = 2 KB.
    if (bytes < kKilo * kKilo) return QString::number((bytes + kKilo - 1) / kKilo) + " KB";
    if (bytes < kKilo * kKilo * kKilo) return QString::number(static_cast<double>(bytes) / (kKilo * kKilo), 'f', 1) + " MB";
    return QString::number(static_cast<double>(bytes) / (kKilo * kKilo * kKilo), 'f', 1) + " GB";
}

QVariant FileListColumns::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Other roles, such as icons, and the name column keep Qt's values, as does a source that is
    // not a file system model.
    if (role != Qt::DisplayRole || files == nullptr || index.column() == kName) return QIdentityProxyModel::data(index, role);
    // The file system model accepts just its own indexes, so the proxy's index is mapped back
    // first.
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = files->fileInfo(source);
    switch (index.column()) {
    case kSize: return info.isDir() ? QString() : FileSizeText(info.size());
    case kType: return FileTypeText(info);
    case kDate: return files->lastModified(source).toString("yyyy-MM-dd hh:mm");
    default: return QIdentityProxyModel::data(index, role);
    }
}

QVariant FileListColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const kHeadings[] = {"名称", "大小", "类型", "修改日期"};
    // The range check also keeps `section` inside kHeadings.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= kName && section <= kDate) {
        return QString::fromUtf8(kHeadings[section]);
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

void UseFileListColumns(QFileDialog& dialog) {
    // A native dialog would not show the proxy's columns, so Qt's own is required.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is the proxy's parent and deletes it.
    dialog.setProxyModel(new FileListColumns(&dialog));
    // The date is as wide as its digits, not cut to the width Qt's own text had.
    if (auto* list = dialog.findChild<QTreeView*>("treeView")) list->header()->setSectionResizeMode(kDate, QHeaderView::ResizeToContents);
}

}  // namespace qv::ui
