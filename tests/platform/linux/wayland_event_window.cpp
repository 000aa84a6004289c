// A full-screen window for the Wayland input test: it prints one line per event it receives on
// standard output, flushed at once:
//   ready                                  (shown and focused)
//   key<TAB>TEXT_AS_HEX<TAB>KEY<TAB>MODS   (a key press: the text's UTF-8 bytes in hex, Qt's key
//                                           code in hex, and "c" "a" "s" "m" for the Ctrl, Alt,
//                                           Shift and Meta modifiers held)
//   wheel<TAB>ANGLE_Y                      (Qt's angle delta; 120 is one notch of a real wheel)
//   motion<TAB>X<TAB>Y                     (the pointer's position in the window)

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <cstdio>

namespace {

void print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class Window final : public QWidget {
  protected:
    void keyPressEvent(QKeyEvent* e) override {
        QString mods;
        if (e->modifiers() & Qt::ControlModifier) mods += 'c';
        if (e->modifiers() & Qt::AltModifier) mods += 'a';
        if (e->modifiers() & Qt::ShiftModifier) mods += 's';
        if (e->modifiers() & Qt::MetaModifier) mods += 'm';
        print(QString("key\t%1\t%2\t%3")
                  .arg(QString::fromLatin1(e->text().toUtf8().toHex()),
                       QString::number(e->key(), 16), mods));
    }
    void wheelEvent(QWheelEvent* e) override {
        print(QString("wheel\t%1").arg(e->angleDelta().y()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        print(QString("motion\t%1\t%2").arg(e->pos().x()).arg(e->pos().y()));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.setMouseTracking(true);
    window.setWindowTitle("Mavu input test");
    window.showFullScreen();
    // Ready once the compositor has given the window the keyboard.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.isActiveWindow()) return;
        poll.stop();
        print("ready");
    });
    poll.start(20);
    return app.exec();
}
