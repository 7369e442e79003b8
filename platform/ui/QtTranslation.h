#pragma once
// Qt's own windows (the print, page set-up, font and file dialogs, the standard buttons) speak
// the program's language: Qt's Chinese translation is loaded at start whatever the desktop's
// locale, since every form of the programs is Chinese.

class QCoreApplication;

namespace qv::ui {

// Loads Qt's Chinese translation (qtbase_zh_CN from Qt's translations folder) into `app`; false
// when it is not installed, and Qt's windows then stay in English.
bool InstallQtTranslation(QCoreApplication& app);

}  // namespace qv::ui
