#pragma once
// The small window that follows a text file being sent: its name and size and a gauge of the
// characters gone. Closing it only hides it; the file goes on.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarvis {

class TdlgTextFileProgress : public QDialog {
public:
    explicit TdlgTextFileProgress(QWidget* owner);

    // Shows the window centred on the screen for a file of that name and size.
    void ShowFile(const QString& name, qint64 size, qint64 sent);
    void SetProgress(qint64 sent);

    QLabel* lblTextFileName = nullptr;
    QProgressBar* gaugeTextFileProgress = nullptr;
    QLabel* lblTextFileSize = nullptr;
    QPushButton* SpeedButton2 = nullptr;

private:
    qint64 size_ = 0;
};

} // namespace tarvis
