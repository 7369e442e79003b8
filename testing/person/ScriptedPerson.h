#pragma once
// A person at the real program, for tests that start the built executable. Qt loads it as a
// generic plugin into the program's own process:
//
//   QT_PLUGIN_PATH=<build>/testing/person/plugins QT_QPA_GENERIC_PLUGINS=qvperson:<script> orvenda
//
// and it follows the script (UTF-8, one step a line, '#' starts a comment), each step once the
// one before it is done:
//
//   window <text>          wait for the window whose title holds <text> (the top modal one when
//                          a modal window is up); later steps act on it
//   trigger <name>         choose the menu entry (QAction) of that objectName; an open pop-up
//                          menu that holds it closes first, as it does for a person
//   popup <name>           wait for the pop-up menu (QMenu) of that objectName to be open
//   click <name>           click the button of that objectName
//   text <name> <text>     type <text> in place of the line edit's text
//   choose <name> <text>   choose the item of a combo box (its text, or its text without the
//                          blanks around it)
//   box <caption>          wait for a message box and press its button with that caption
//   see <name> <text>      wait until the label of that objectName shows <text> (also while
//                          its window is hidden)
//   grab <file>            save a picture of the window (PNG)
//
// Every message box it sees is written to stderr ("person: box <text>"). A step that cannot be
// done within 20 seconds ends the program with exit code 3 after saying why, so a test never
// waits for a window that does not come.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace qv::test {

class ScriptedPerson : public QObject {
public:
    explicit ScriptedPerson(const QString& scriptFile, QObject* parent = nullptr);

private:
    void Poll();
    // Tries the current step; true when it is done.
    bool TryStep(const QStringList& step);
    QWidget* FindWindow(const QString& title) const;
    template <class W>
    W* Control(const QString& name) const;
    void NoteBoxes();
    [[noreturn]] void GiveUp(const QString& why) const;

    QStringList steps_;
    int next_ = 0;
    qint64 stepStarted_ = 0;
    QTimer timer_;
    QPointer<QWidget> window_;
    QSet<QWidget*> boxesSeen_;
};

}  // namespace qv::test
