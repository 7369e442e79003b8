// The yardstick for the programs' start-up: a bare Qt Widgets program that shows a main window
// with a menu bar and a status line and, with QV_END_AFTER_FIRST_PAINT set, ends once that window
// has been painted, as the programs do. Timed as a whole process beside `orvenda` and `sumbrant`.

#include <cstdio>
#include <cstdlib>

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>

namespace {

class Window : public QMainWindow {
protected:
    void paintEvent(QPaintEvent* event) override {
        QMainWindow::paintEvent(event);
        if (std::getenv("QV_END_AFTER_FIRST_PAINT") != nullptr) {
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("bare"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("文件"));
    file->addAction(QStringLiteral("退出"), &app, &QApplication::quit);
    window.menuBar()->addMenu(QStringLiteral("帮助"));
    window.setCentralWidget(new QLabel(QStringLiteral("就绪")));
    window.statusBar()->showMessage(QStringLiteral("就绪"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
