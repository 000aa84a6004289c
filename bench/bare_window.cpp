// bare_window TITLE: the least a Qt 5 Widgets program with the assistant's kind of window does
// at start-up: a QMainWindow of the assistant's size titled TITLE with a 64-pixel window icon,
// a line of text in Qt's default font, and a tray icon, painted without OpenGL as the assistant
// paints. bench/startup_bench.sh times it beside the assistant as the reference for the
// window's time to be shown and the resident memory. The text is what any window that says
// something pays for: without it Qt never loads the font configuration, FreeType or HarfBuzz
// (1.5 MiB and a few milliseconds).

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSystemTrayIcon>

int main(int argc, char** argv) {
    // As the assistant does: loading the GL drivers costs start-up time and memory.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QPixmap pixmap(64, 64);
    pixmap.fill(QColor(40, 110, 200));
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.show();
    QApplication::setWindowIcon(QIcon(pixmap));
    QMainWindow window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bare"));
    window.setCentralWidget(new QLabel(QStringLiteral("Hello"), &window));
    window.resize(580, 790);
    window.show();
    return app.exec();
}
