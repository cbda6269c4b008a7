#pragma once
// Dialogs that answer from a script and remember every question exactly as it was asked.
#include "platform/Dialogs.h"

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace tarvis::test {

struct AskedBox {
    QString text;
    QString caption;
    BoxButtons buttons;
    BoxIcon icon;
};

class ScriptedDialogs final : public Dialogs {
public:
    // Answers for message boxes, in order; when none is left OK (or No) is answered.
    std::deque<BoxAnswer> boxAnswers;
    // Runs for each modal dialog; returns the dialog's result. Default: Rejected.
    std::function<int(QDialog&)> onModal;
    std::deque<QString> fileNames;
    // Answers of the choosers of several files, in order; when none is left the next of
    // fileNames is chosen alone.
    std::deque<QStringList> fileSelections;
    // What each file chooser and Save dialog was opened on: caption, folder or path, filter.
    struct AskedFile {
        QString caption;
        QString path;
        QString filter;
    };
    std::vector<AskedFile> fileDialogs;
    bool printConfirmed = false;
    // As on a machine without printers, unless a test installs some.
    bool printersInstalled = false;

    std::vector<AskedBox> boxes;
    std::vector<QString> modalDialogs; // window titles of the dialogs shown

    BoxAnswer MessageBox(const QString& text, const QString& caption, BoxButtons buttons,
                         BoxIcon icon) override {
        boxes.push_back({text, caption, buttons, icon});
        if (!boxAnswers.empty()) {
            const BoxAnswer a = boxAnswers.front();
            boxAnswers.pop_front();
            return a;
        }
        return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
    }
    int ExecModal(QDialog& dialog) override {
        modalDialogs.push_back(dialog.windowTitle());
        return onModal ? onModal(dialog) : QDialog::Rejected;
    }
    QString OpenFileName(QWidget*, const QString& caption, const QString& folder,
                         const QString& filter) override {
        fileDialogs.push_back({caption, folder, filter});
        return NextFileName();
    }
    QStringList OpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter, const QString& selected) override {
        if (fileSelections.empty()) {
            return Dialogs::OpenFileNames(parent, caption, folder, filter, selected);
        }
        fileDialogs.push_back({caption, folder, filter});
        QStringList chosen = fileSelections.front();
        fileSelections.pop_front();
        return chosen;
    }
    QString SaveFileName(QWidget*, const QString& caption, const QString& path,
                         const QString& filter) override {
        fileDialogs.push_back({caption, path, filter});
        return NextFileName();
    }
    // Sets the printer up as the operator would (to print into a PDF file, say) and answers.
    std::function<bool(QPrinter&)> onPrintSetup;
    bool PrintSetup(QWidget*, QPrinter& printer) override {
        return onPrintSetup ? onPrintSetup(printer) : printConfirmed;
    }
    bool PrintersInstalled() override { return printersInstalled; }

private:
    QString NextFileName() {
        if (fileNames.empty()) {
            return {};
        }
        QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }
};

} // namespace tarvis::test
