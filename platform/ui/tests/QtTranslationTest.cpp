// Qt's own dialogs come up in Chinese in every program: the application object loads Qt's
// translation at start.

#include "platform/ui/QtTranslation.h"

#include <gtest/gtest.h>

#include <QtPrintSupport/QPageSetupDialog>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QPushButton>

namespace qv::ui {
namespace {

TEST(QtTranslationTest, QtsOwnDialogsAndButtonsSpeakChineseFromTheStart) {
    // Loaded by the application object the tests share with the programs.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));

    QPrinter printer;
    QPrintDialog print(&printer);
    EXPECT_EQ(print.windowTitle(), QString::fromUtf8("打印"));
    QFontDialog font;
    EXPECT_EQ(font.windowTitle(), QString::fromUtf8("选择字体"));
    QPageSetupDialog page(&printer);
    const QDialogButtonBox* buttons = page.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    const QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->text().startsWith(QString::fromUtf8("取消"))) << cancel->text().toStdString();
}

TEST(QtTranslationTest, LoadingAgainFindsTheTranslationInQtsFolder) {
    EXPECT_TRUE(InstallQtTranslation(*QApplication::instance()));
}

}  // namespace
}  // namespace qv::ui
