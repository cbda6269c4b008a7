/*
 * Implements the Dialogs interface with Qt's modal message boxes, file choosers and print dialog,
 * handed out as one shared instance by QtDialogs. MessageBox maps the icon and button set to Qt
 * and uses the application name when the caption is empty. It then converts Qt's result back into
 * a BoxAnswer. Printer presence is read from the system's list of printer names.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace tarvis {

namespace {

// BoxIcon::None, and any value not listed, gives no icon.
QMessageBox::Icon ToQtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Stop:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

class QtDialogSet final : public Dialogs {
public:
    BoxAnswer MessageBox(const QString& text, const QString& caption, BoxButtons buttons,
                         BoxIcon icon) override {
        // The parent is the active window; when none is active, Qt's activeWindow gives null and
        // the box is top-level.
        QMessageBox box(ToQtIcon(icon),
                        caption.isEmpty() ? QApplication::applicationName() : caption, text,
                        QMessageBox::NoButton, QApplication::activeWindow());
        switch (buttons) {
        case BoxButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case BoxButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case BoxButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        }
        switch (box.exec()) {
        case QMessageBox::Ok:
            return BoxAnswer::Ok;
        case QMessageBox::Yes:
            return BoxAnswer::Yes;
        case QMessageBox::No:
            return BoxAnswer::No;
        // A box closed without one of its listed buttons, for example by Escape, gets its set's
        // negative answer. YesNo gives No, Ok gives Ok, and OkCancel gives Cancel.
        default:
            return buttons == BoxButtons::YesNo
                       ? BoxAnswer::No
                       : (buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel);
        }
    }
    int ExecModal(QDialog& dialog) override { return dialog.exec(); }
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }
    QStringList OpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter, const QString& selectedFilter) override {
        // getOpenFileNames takes a non-const pointer, so a local copy of the starting filter is
        // passed. The operator's final filter choice is not returned.
        QString selected = selectedFilter;
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter, &selected);
    }
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& path,
                         const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, path, filter);
    }
    bool PrintSetup(QWidget* parent, QPrinter& printer) override {
        QPrintDialog dialog(&printer, parent);
        // True only when the dialog was accepted.
        return dialog.exec() == QDialog::Accepted;
    }
};

} // namespace

bool Dialogs::PrintersInstalled() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

Dialogs& QtDialogs() {
    // A function-local static, built on the first call and shared by every caller.
    static QtDialogSet dialogs;
    return dialogs;
}

} // namespace tarvis
