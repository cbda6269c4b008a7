// The disk services between two stations on one simulated MIRVOL link: a text file goes as if
// it were typed while its progress window follows it, what the receive pane shows is captured
// to a file, and the stop command ends them and a binary transfer.
#include "shell/Unit1.h"
#include "tests/e2e/TwoStations.h"
#include "tests/support/QtPrinters.h"
#include "transfer/BinaryTransfer.h"
#include "transfer/FileXferPanel.h"
#include "transfer/TextFileProgress.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <random>

using namespace tarvis;
using namespace tarvis::test;

namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class DiskServices : public Contact {
protected:
    DiskServices() { extraSimOptions = {"--air-rate", "MIRVOL=1000"}; }
    void SetUp() override {
        Contact::SetUp();
        CallFromA(stationA->bars.butMVLConnect);
        ASSERT_TRUE(WaitFor([&] { return BothLinked(); }));
    }
    QString Outgoing(const QString& name, const QByteArray& bytes) {
        const QString path = a.home.path() + "/Out/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // The menu items as they stand when nothing is being sent or saved.
    static void ExpectIdleItems(TForm1& station) {
        EXPECT_FALSE(station.mnuFilesStopSaveSend->isEnabled());
        EXPECT_TRUE(station.mnuFilesSendtextfile->isEnabled());
        EXPECT_TRUE(station.mnuFilesSendBinaryFile->isEnabled());
    }
};

TEST_F(DiskServices, AThreeByteTextFileGoesAsTypedAndTheItemsReturn) {
    a.dialogs.fileSelections.push_back({Outgoing("abc.txt", "A\r\n")});
    stationA->mnuFilesSendtextfile->trigger();
    TdlgTextFileProgress& progress = *stationA->dlgTextFileProgress;
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.windowTitle(), "Text File Transfer");
    EXPECT_EQ(progress.lblTextFileName->text(), "File name: abc.txt");
    EXPECT_EQ(progress.lblTextFileSize->text(), "File size: 3");
    EXPECT_EQ(a.dialogs.fileDialogs.back().caption, "Select Text File To Send ...");
    EXPECT_TRUE(stationA->mnuFilesStopSaveSend->isEnabled());
    EXPECT_FALSE(stationA->mnuFilesSendtextfile->isEnabled());
    EXPECT_FALSE(stationA->mnuFilesSendBinaryFile->isEnabled());

    ASSERT_TRUE(WaitFor([&] { return progress.gaugeTextFileProgress->value() == 3; }));
    ASSERT_TRUE(WaitFor([&] { return !stationA->mnuFilesStopSaveSend->isEnabled(); }));
    ExpectIdleItems(*stationA);
    ASSERT_TRUE(WaitFor([&] { return LogIndex(QStringLiteral("A\\r\\n")) >= 0; }));
    ASSERT_TRUE(WaitFor([&] { return stationB->reRXData->toPlainText() == "A\n"; }))
        << stationB->reRXData->toPlainText().toStdString();
    // Close this window only hides it.
    QTest::mouseClick(progress.SpeedButton2, Qt::LeftButton);
    EXPECT_FALSE(progress.isVisible());
}

TEST_F(DiskServices, ALongTextFileIsFollowedByItsProgressWindow) {
    QByteArray text;
    for (int line = 0; text.size() < 20 * 1024; ++line) {
        text += "LINE " + QByteArray::number(line).rightJustified(4, '0') +
                " THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG\r\n";
    }
    text.truncate(20 * 1024);
    a.dialogs.fileSelections.push_back({Outgoing("long.txt", text)});
    stationA->mnuFilesSendtextfile->trigger();
    QProgressBar& gauge = *stationA->dlgTextFileProgress->gaugeTextFileProgress;
    EXPECT_EQ(gauge.maximum(), 20 * 1024);
    // The gauge is seen on its way, and at its end.
    ASSERT_TRUE(WaitFor([&] { return gauge.value() > 0 && gauge.value() < 20 * 1024; }, 30000));
    ASSERT_TRUE(WaitFor([&] { return gauge.value() == 20 * 1024; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return !stationA->mnuFilesStopSaveSend->isEnabled(); }));
    ExpectIdleItems(*stationA);
    const QByteArray last = text.mid(text.lastIndexOf("\r\n") + 2);
    ASSERT_TRUE(WaitFor([&] {
        return stationB->reRXData->toPlainText().contains(QString::fromLatin1(last));
    }));
}

TEST_F(DiskServices, CaptureStoresWhatThePaneShowsWithCrLfLineEnds) {
    const QString path = b.home.path() + "/capture";
    b.dialogs.fileNames.push_back(path);
    stationB->mnuFilesSaveRXClick();
    EXPECT_EQ(b.dialogs.fileDialogs.back().caption, "Save RX Data");
    EXPECT_EQ(b.dialogs.fileDialogs.back().filter,
              "Text files (*.txt);;RX Data files (*.rxd);;All files (*.*)");
    EXPECT_EQ(stationB->StatusPaneText(6), "capture.TXT: 0");
    EXPECT_FALSE(stationB->mnuFilesSaveRX->isEnabled());
    EXPECT_TRUE(stationB->mnuFilesStopSaveSend->isEnabled());

    // A types ABC and the line end (CR LF in MIRVOL); B's display turns the CR into the line
    // end, drops the LF, and the capture holds ABC and CR LF.
    Type(*stationA, QStringLiteral("ABC\n"));
    ASSERT_TRUE(WaitFor([&] { return stationB->StatusPaneText(6) == "capture.TXT: 4"; }))
        << stationB->StatusPaneText(6).toStdString();
    EXPECT_EQ(Read(path + ".TXT"), "ABC\r\n");

    stationB->mnuFilesStopSaveSend->trigger();
    EXPECT_TRUE(stationB->mnuFilesSaveRX->isEnabled());
    EXPECT_FALSE(stationB->mnuFilesStopSaveSend->isEnabled());
    Type(*stationA, QStringLiteral("DEF\n"));
    ASSERT_TRUE(WaitFor([&] { return stationB->reRXData->toPlainText().contains("DEF"); }));
    EXPECT_EQ(Read(path + ".TXT"), "ABC\r\n");

    // Cancelled: nothing is opened or changed.
    stationB->mnuFilesSaveRXClick();
    EXPECT_TRUE(stationB->mnuFilesSaveRX->isEnabled());
    // A file that cannot be made is told; capture stays off.
    b.dialogs.fileNames.push_back(b.home.path() + "/no/such/folder/x.txt");
    stationB->mnuFilesSaveRXClick();
    EXPECT_EQ(b.dialogs.boxes.back().text, "Unable to open file.");
    EXPECT_FALSE(stationB->capture.on);
    EXPECT_TRUE(stationB->mnuFilesStopSaveSend->isEnabled());
}

TEST_F(DiskServices, StopEndsABinarySendAtBothStations) {
    std::mt19937 random(5);
    QByteArray noise(20000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random() & 0xFF);
    }
    a.dialogs.fileSelections.push_back({Outgoing("noise.bin", noise)});
    stationA->mnuFilesSendBinaryFile->trigger();
    ASSERT_TRUE(WaitFor([&] { return stationB->Transfer().ReceivedCount() > 500; }, 30000));
    // The menu item is offered for text and capture only; the hot key reaches it always.
    EXPECT_FALSE(stationA->mnuFilesStopSaveSend->isEnabled());
    stationA->mnuFilesStopSaveSendClick();
    EXPECT_FALSE(stationA->Transfer().Active());
    EXPECT_FALSE(stationA->FileXferPanel->isVisible());
    ASSERT_TRUE(WaitFor([&] { return !stationB->Transfer().Active(); }));
    EXPECT_FALSE(stationB->FileXferPanel->isVisible());
    // The link is free for typed text again.
    Type(*stationA, QStringLiteral("STOPPED\n"));
    ASSERT_TRUE(WaitFor([&] { return stationB->reRXData->toPlainText().contains("STOPPED"); }));
}

} // namespace
