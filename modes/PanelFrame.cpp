/*
 * Gives the floating operator panels a raised frame and dialog-like keys: each panel is built
 * hidden, its buttons, edits and radio buttons are made as named children of it, and OkCancelRow
 * records the two buttons that keyPressEvent clicks on Enter or Return and on Escape. Until a
 * subclass calls OkCancelRow, directly or through LayOutField, those keys pass on to QFrame.
 * MakeUpperCase turns a line edit's typed text to upper case while keeping the caret where it was.
 */
#include "modes/PanelFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tarvis {

TPanelFrame::TPanelFrame(QWidget* owner, const QString& name) : QFrame(owner) {
    setObjectName(name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    // The background is filled so the panes beneath do not show through the floating panel.
    setAutoFillBackground(true);
    hide();
}

void TPanelFrame::keyPressEvent(QKeyEvent* event) {
    QPushButton* button = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        button = acceptButton_;
    } else if (event->key() == Qt::Key_Escape) {
        button = rejectButton_;
    }
    // With no such button, or a disabled one, the key is handled as any other key.
    if (button != nullptr && button->isEnabled()) {
        button->click();
        return;
    }
    QFrame::keyPressEvent(event);
}

QPushButton* TPanelFrame::AddButton(const char* caption, const char* name) {
    auto* button = new QPushButton(QLatin1String(caption), this);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLineEdit* TPanelFrame::AddEdit(const char* name, const char* accessibleName) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(QLatin1String(accessibleName));
    return edit;
}

QRadioButton* TPanelFrame::AddRadio(const char* caption, const char* name) {
    auto* radio = new QRadioButton(QLatin1String(caption), this);
    radio->setObjectName(QLatin1String(name));
    return radio;
}

QHBoxLayout* TPanelFrame::OkCancelRow(QPushButton* ok, QPushButton* cancel) {
    acceptButton_ = ok;
    rejectButton_ = cancel;
    return ButtonRow(ok, cancel);
}

void TPanelFrame::LayOutField(const char* caption, QWidget* field, QPushButton* ok,
                              QPushButton* cancel) {
    auto* label = new QLabel(QLatin1String(caption), this);
    label->setBuddy(field);
    // Giving the grid this as parent installs it as the panel's layout, so a panel uses either
    // this or its own grid, as TTonesPanel does.
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(field, 0, 1);
    layout->addLayout(OkCancelRow(ok, cancel), 1, 0, 1, 2);
    resize(220, 90);
}

QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void MakeUpperCase(QLineEdit& edit) {
    // textEdited is not emitted for setText, so replacing the text here does not call the lambda
    // again; the caret is restored because setText moves it to the end.
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int caret = edit.cursorPosition();
            edit.setText(upper);
            edit.setCursorPosition(caret);
        }
    });
}

} // namespace tarvis
