// Program entry. Until the main window exists this is a plain window with the text window
// and the status line.
#include "editor/rich_edit.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellix"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("VELLIX"));
    auto* text = new vellix::RichEdit(&window);
    window.setCentralWidget(text);
    window.statusBar()->showMessage(QStringLiteral("offline"));
    window.resize(574, 460);
    window.show();
    return app.exec();
}
