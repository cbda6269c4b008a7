// The main window's disk and printer services: sending a text file as if it were typed, with
// its progress window; capturing what the receive pane shows to a file; the one command that
// stops them (and statistics saving, and a binary transfer); printing the receive pane.
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "shell/HelpForm.h"
#include "shell/Unit1.h"
#include "transfer/BinaryTransfer.h"
#include "transfer/TextFileProgress.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QPrinter>
#include <QTextEdit>

namespace tarvis {

// Builds the progress dialog, the three new Files menu items and the printer, then hooks the
// pump's text-file callbacks. Each insert goes in just before saveconfig, so the result is a
// separator, Print, Print Setup and a second separator ahead of saveconfig. Save RX goes just
// before Save Statistics.
void TForm1::CreateFileServices() {
    dlgTextFileProgress = new TdlgTextFileProgress(this);
    mnuFilesSaveRX = new QAction(QStringLiteral("S&ave RX to disk..."), this);
    mnuFilesPrintCont = new QAction(QStringLiteral("&Print RX Buffer"), this);
    PrintSetup1 = new QAction(QStringLiteral("Print Se&tup"), this);
    mnuFiles->insertActions(mnuFilesSaveStatistics, {mnuFilesSaveRX});
    mnuFiles->insertSeparator(saveconfig);
    mnuFiles->insertActions(saveconfig, {mnuFilesPrintCont, PrintSetup1});
    mnuFiles->insertSeparator(saveconfig);
    connect(mnuFilesSendtextfile, &QAction::triggered, this, &TForm1::mnuFilesSendtextfileClick);
    connect(mnuFilesSaveRX, &QAction::triggered, this, &TForm1::mnuFilesSaveRXClick);
    connect(mnuFilesStopSaveSend, &QAction::triggered, this, &TForm1::mnuFilesStopSaveSendClick);
    connect(mnuFilesPrintCont, &QAction::triggered, this, &TForm1::mnuFilesPrintContClick);
    connect(PrintSetup1, &QAction::triggered, this, &TForm1::PrintSetup1Click);
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);

    TextFileHook& text = pump_->textFile;
    // The pump pulls the file one byte per call. When no file is open, as after CloseTextFile, it
    // gets a blank as well.
    text.nextCharacter = [this]() -> std::uint8_t {
        char c = 0;
        // A file that shrank while it goes is filled up with blanks to the size announced.
        return textFile_ != nullptr && textFile_->getChar(&c) ? static_cast<std::uint8_t>(c)
                                                                : ' ';
    };
    // Called when the pump finishes a send. The file is released, and the transmit pane is made
    // editable and focused again.
    text.finished = [this] {
        CloseTextFile();
        TextSending = false;
        reTXData->setReadOnly(false);
        reTXData->setFocus();
        mnuFilesStopSaveSend->setEnabled(false);
        mnuFilesSendtextfile->setEnabled(true);
    };
}

// Destroying the QFile closes it. With no file open this does nothing, so it may be called at any
// time.
void TForm1::CloseTextFile() {
    textFile_.reset();
}

// Binary send is offered only in MIRVOL mode while a link is established; in every other case it
// is disabled.
void TForm1::EnableBinarySendByMode() {
    mnuFilesSendBinaryFile->setEnabled(terminal.OperatingMode == kModeMirvol &&
                                       linkStatus.linkEstablished);
}

void TForm1::mnuFilesSendtextfileClick() {
    TextFileHook& text = pump_->textFile;
    const QStringList chosen = env_.dialogs->OpenFileNames(
        this, QStringLiteral("Select Text File To Send ..."), folders_.upload,
        QStringLiteral("Text files (*.txt);;All files (*.*)"), QStringLiteral("All files (*.*)"));
    text.fileSize = 0;
    text.sentDisplayCount = 0;
    // A cancelled dialog, or a send already under way, leaves everything below undone. Only the
    // first of several chosen files is sent.
    if (chosen.isEmpty() || text.sending) {
        return;
    }
    const QString path = chosen.first();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        env_.dialogs->MessageBox(QStringLiteral("Cannot open ") + path + QStringLiteral(": ") +
                                     file->errorString(),
                                 QStringLiteral("ERROR"), BoxButtons::Ok, BoxIcon::Stop);
        return;
    }
    // The size is the target of the progress display. For a 1200-byte file, TextProgressUpdate
    // closes the progress once the displayed count reaches 1200.
    text.fileSize = file->size();
    text.sentCount = 0;
    const QString name = QFileInfo(path).fileName();
    dlgTextFileProgress->ShowFile(name, text.fileSize, 0);
    if (text.fileSize == 0) {
        // Nothing to send: the file has gone as soon as it was chosen.
        return;
    }
    // From here textFile_ owns the open file: nextCharacter reads it and CloseTextFile releases
    // it. Text and binary send stay disabled until the send ends or is stopped.
    textFile_ = std::move(file);
    mnuFilesStopSaveSend->setEnabled(true);
    text.sending = true;
    TextSending = true;
    textProgress_ = true;
    mnuFilesSendtextfile->setEnabled(false);
    mnuFilesSendBinaryFile->setEnabled(false);
}

// Called repeatedly to move the progress dialog to the count the pump reports, and does nothing
// until the first byte is counted. With a 500-byte file, a count of 320 only moves the bar. A
// count of 500 also ends the progress, zeroes the count and gives the menu items back.
void TForm1::TextProgressUpdate() {
    TextFileHook& text = pump_->textFile;
    if (!textProgress_ || text.sentDisplayCount <= 0) {
        return;
    }
    dlgTextFileProgress->SetProgress(text.sentDisplayCount);
    if (text.sentDisplayCount >= text.fileSize) {
        textProgress_ = false;
        text.sentDisplayCount = 0;
        mnuFilesStopSaveSend->setEnabled(false);
        mnuFilesSendtextfile->setEnabled(true);
        EnableBinarySendByMode();
    }
}

void TForm1::mnuFilesSaveRXClick() {
    QString path = env_.dialogs->SaveFileName(
        this, QStringLiteral("Save RX Data"), folders_.home,
        QStringLiteral("Text files (*.txt);;RX Data files (*.rxd);;All files (*.*)"));
    if (path.isEmpty()) {
        return;
    }
    // A name without an extension gets ".TXT": "log" becomes "log.TXT", while "log.rxd" is kept as
    // it is.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".TXT");
    }
    // Any earlier capture is ended first, so its file is closed and capture.file no longer points
    // at it.
    StopCapture();
    auto file = std::make_unique<QFile>(path);
    if (file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        captureFile_ = std::move(file);
        // capture.file does not own the QFile; captureFile_ does, and StopCapture clears the
        // pointer before it frees the file.
        capture.file = captureFile_.get();
        capture.on = true;
    } else {
        env_.dialogs->ShowMessage(QStringLiteral("Unable to open file."));
    }
    capture.count = 0;
    capture.name = QFileInfo(path).fileName();
    mnuFilesStopSaveSend->setEnabled(true);
    mnuFilesSaveRX->setEnabled(false);
    // Status pane 6 shows the file name and the count, e.g. "LOG.TXT: 0".
    SetStatusPane(6, capture.name + QStringLiteral(": ") + QString::number(capture.count));
}

void TForm1::StopCapture() {
    capture.on = false;
    capture.file = nullptr;
    captureFile_.reset();
}

// One command ends a text send, a capture, a binary transfer under way and statistics saving. It
// then returns every file menu item and the transmit pane to idle. With either sync-idle setting
// ON, in any letter case, the end-of-line text is sent.
void TForm1::mnuFilesStopSaveSendClick() {
    TextFileHook& text = pump_->textFile;
    CloseTextFile();
    StopCapture();
    // A binary transfer ends as its panel's Abort ends it, so the other station knows.
    if (pump_->binary.Busy() || link_.Flags().receiving) {
        transfer_->AbortClick();
    }
    text.sentCount = 0;
    text.sentDisplayCount = 0;
    if (settings.B_SyncIdle.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0 ||
        settings.S_SyncIdle.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0) {
        SendText(terminal.EndOfLineText);
    }
    text.sending = false;
    TextSending = false;
    textProgress_ = false;
    StopStatisticsSaving(statistics);
    reTXData->setReadOnly(false);
    dlgTextFileProgress->hide();
    mnuFilesStopSaveSend->setEnabled(false);
    mnuFilesSendtextfile->setEnabled(true);
    mnuFilesSaveStatistics->setEnabled(true);
    mnuFilesSaveRX->setEnabled(true);
    EnableBinarySendByMode();
    SetStatusPane(6, QString());
}

// True when a printer is installed. Otherwise the operator is told, and the callers skip their
// printer work.
bool TForm1::PrintersThere() {
    if (env_.dialogs->PrintersInstalled()) {
        return true;
    }
    env_.dialogs->MessageBox(QStringLiteral("There are no printers installed."),
                             QStringLiteral("Error"), BoxButtons::Ok, BoxIcon::Stop);
    return false;
}

void TForm1::PrintSetup1Click() {
    if (PrintersThere()) {
        env_.dialogs->PrintSetup(this, *printer_);
    }
}

// Printing goes ahead only when a printer is installed and the setup dialog returns true.
void TForm1::mnuFilesPrintContClick() {
    if (!PrintersThere() || !env_.dialogs->PrintSetup(this, *printer_)) {
        return;
    }
    display_->Flush();
    // The document name carries the local time in the system locale's long format.
    printer_->setDocName(
        QStringLiteral("Tarvis RX Buffer  ") +
        QLocale::system().toString(env_.clock->UtcNow().toLocalTime().time(),
                                   QLocale::LongFormat));
    if (!PrintTextDocument(*reRXData->document(), *printer_)) {
        env_.dialogs->MessageBox(QStringLiteral("The receive buffer could not be printed."),
                                 QStringLiteral("Error"), BoxButtons::Ok, BoxIcon::Stop);
    }
}

} // namespace tarvis
