#pragma once
// A small panel that floats over the main window's panes and asks the operator something:
// Enter presses its confirming button and Escape its cancelling one, as in a dialog.
#include <QFrame>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvis {

class TPanelFrame : public QFrame {
public:
    TPanelFrame(QWidget* owner, const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // A button, an edit and a choice of the panel, named for the handlers that find them; the
    // edit also for screen readers.
    QPushButton* AddButton(const char* caption, const char* name);
    QLineEdit* AddEdit(const char* name, const char* accessibleName);
    QRadioButton* AddRadio(const char* caption, const char* name);
    // The confirming and cancelling buttons (Enter and Escape press them), in a row at the
    // right for the panel's layout.
    QHBoxLayout* OkCancelRow(QPushButton* ok, QPushButton* cancel);
    // The confirming and cancelling buttons (Enter and Escape press them) at the foot of one
    // labelled field; the label names the field for the keyboard and screen readers.
    void LayOutField(const char* caption, QWidget* field, QPushButton* ok, QPushButton* cancel);

    QPushButton* acceptButton_ = nullptr;
    QPushButton* rejectButton_ = nullptr;
};

// OK and Cancel side by side at the right.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel);

// Turns what the operator types into the edit to upper case as it is typed.
void MakeUpperCase(QLineEdit& edit);

} // namespace tarvis
