#pragma once
// The main window's widgets, laid out as the window has always been designed: the logo row,
// the Output panel, the microphone, "I think you said:" and the Said panel on a violet-to-magenta
// gradient. Names are the designer's; the object names differ where the designer's did.

#include <QtCore/QString>
#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QPixmap;
class QVBoxLayout;
class QWidget;

namespace mavu::shell {

/// Style sheets of the window, "\n" being a line break in them.
inline constexpr const char* k_gradient_style =
    "background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:1, stop:0 rgba(173, 0, "
    "255, 255), stop:1 rgba(253, 0, 243, 255));";
inline constexpr const char* k_transparent_style =
    "background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(0, 0, 0, "
    "0), stop:1 rgba(255, 255, 255, 0));";
inline constexpr const char* k_output_style =
    "font-family: Comic Sans MS;\nfont-size: 40px;\nbackground-color: qlineargradient(spread:pad, "
    "x1:0, y1:0, x2:1, y2:0, stop:0 rgba(255, 255, 255, 164), stop:1 rgba(255, 255, 255, "
    "162));\nborder-radius: 20px;\npadding: 3px;";
inline constexpr const char* k_think_style =
    "font-family: Comic Sans MS;\nfont-size: 22px;\nbackground-color: qlineargradient(spread:pad, "
    "x1:0, y1:0, x2:1, y2:0, stop:0 rgba(0, 0, 0, 0), stop:1 rgba(255, 255, 255, 0));";
inline constexpr const char* k_said_style =
    "font-family: Comic Sans MS;\nfont-size: 25px;\nbackground-color: qlineargradient(spread:pad, "
    "x1:0, y1:0, x2:1, y2:0, stop:0 rgba(255, 255, 255, 164), stop:1 rgba(255, 255, 255, "
    "162));\nborder-radius: 20px;";

/// A picture file read in the format its suffix names (".png", ".ico"), and in no other: Qt asks
/// no other image plugin. A file of another suffix is read in the format Qt detects. A null
/// pixmap when it cannot be read.
QPixmap picture_file(const QString& path);

/// Of an icon file that holds its picture in several sizes, read as picture_file reads, the one
/// picture of the least width that is at least size pixels wide, or the widest when none is;
/// only that one is decoded. A null pixmap when it cannot be read.
QPixmap icon_picture_file(const QString& path, int size);

class Ui_MainWindow {
  public:
    /// Set before setupUi: the logo and microphone pictures (absent: the label stays empty) and
    /// what retranslateUi starts once the texts are set (the listening thread).
    std::optional<QString> logo_picture;
    std::optional<QString> microphone_picture;
    std::function<void()> start_listening;

    QWidget* centralwidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label_18 = nullptr;
    QLabel* label_17 = nullptr;
    QLabel* label_16 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_10 = nullptr;
    QLabel* label_14 = nullptr;
    QLabel* label_7 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* Output = nullptr;
    QLabel* label_8 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* microphone = nullptr;
    QGraphicsOpacityEffect* microphone_opacity = nullptr;
    QLabel* Mavu_think = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* label_13 = nullptr;
    QLabel* Said = nullptr;
    QLabel* label_21 = nullptr;

    /// Builds the widget tree on the main window, then calls retranslateUi and connects slots
    /// by object name (there are none). GUI thread.
    void setupUi(QMainWindow* MainWindow);
    /// Sets the title and the first texts, then starts the listening thread (once).
    void retranslateUi(QMainWindow* MainWindow);
};

}  // namespace mavu::shell
