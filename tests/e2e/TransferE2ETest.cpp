// Binary files between two Tarvis stations on one simulated MIRVOL link: the files chosen in
// the menu's dialog cross whole and in order, the receiver refuses what it already has and
// resumes what it holds in part, either side aborts, and both panels and the sender's log say
// how it went.
#include "shell/Unit1.h"
#include "tests/e2e/RecordingPort.h"
#include "tests/e2e/TwoStations.h"
#include "tests/support/QtPrinters.h"
#include "transfer/BinaryTransfer.h"
#include "transfer/FileXferPanel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>
#include <random>

using namespace tarvis;
using namespace tarvis::test;

namespace {

QByteArray RandomBytes(int size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

QByteArray TextBytes(int lines) {
    QByteArray text;
    for (int i = 0; i < lines; ++i) {
        text += "Line " + QByteArray::number(i) +
                ": THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG'S BACK 0123456789\r\n";
    }
    return text;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The bytes a host wrote that are text for the air: everything but the commands (80 and the
// byte after it) and the literals (81 and its byte).
std::string PlainBytes(const std::string& written) {
    std::string plain;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto b = static_cast<unsigned char>(written[i]);
        if (b == 0x80 || b == 0x81) {
            ++i;
        } else {
            plain.push_back(written[i]);
        }
    }
    return plain;
}

// One file's data as the sender hands it to the modem.
std::string Encoded(const QByteArray& data) {
    std::string out;
    for (const char c : data) {
        out += EncodeDataByte(static_cast<std::uint8_t>(c));
    }
    return out;
}

class Transfer : public Contact {
protected:
    Transfer() {
        a.makePort = [this] { return std::make_unique<RecordingPort>(writtenByA); };
        b.makePort = [this] { return std::make_unique<RecordingPort>(writtenByB); };
        extraSimOptions = {"--air-rate", "MIRVOL=500"};
    }
    void Link() {
        CallFromA(stationA->bars.butMVLConnect);
        ASSERT_TRUE(WaitFor([&] { return BothLinked(); }));
        ASSERT_TRUE(stationA->mnuFilesSendBinaryFile->isEnabled());
    }
    QString Outgoing(const QString& name, const QByteArray& bytes) {
        const QString path = a.home.path() + "/Out/" + name;
        Write(path, bytes);
        return path;
    }
    void SendFromA(const QStringList& paths) {
        a.dialogs.fileSelections.push_back(paths);
        stationA->mnuFilesSendBinaryFile->trigger();
    }
    static QString Shown(TForm1& station, QLabel* TFileXferPanel::*label) {
        return (station.FileXferPanel->*label)->text();
    }
    static bool Ended(TForm1& station) {
        return station.FileXferPanel->butXferAbort->text() == QStringLiteral("O&K");
    }
    static void Click(TForm1& station) {
        QTest::mouseClick(station.FileXferPanel->butXferAbort, Qt::LeftButton);
    }
    QString InB(const QString& name) const { return b.home.path() + "/In/" + name; }

    PortRecord writtenByA;
    PortRecord writtenByB;
};

TEST_F(Transfer, ThreeFilesOfOneSelectionCrossWholeInOrder) {
    Link();
    const QByteArray text = TextBytes(40);
    const QByteArray noise = RandomBytes(1500, 7);
    const QByteArray edges("\x00\x01\x80\x81", 4);
    SendFromA({Outgoing("notes.txt", text), Outgoing("noise.bin", noise),
               Outgoing("edges.bin", edges)});

    // While the first file goes, both panels say so.
    ASSERT_TRUE(WaitFor([&] { return stationB->FileXferPanel->isVisible(); }));
    EXPECT_EQ(Shown(*stationA, &TFileXferPanel::XferLabel), "Sending Binary File");
    EXPECT_EQ(Shown(*stationA, &TFileXferPanel::XferCompMethod), "PKLIB");
    EXPECT_EQ(Shown(*stationA, &TFileXferPanel::XferFileSize), QString::number(text.size()));
    EXPECT_EQ(stationA->FileXferPanel->butXferAbort->text(), "&Abort");
    EXPECT_EQ(Shown(*stationB, &TFileXferPanel::XferLabel), "Receiving Binary File");
    EXPECT_EQ(Shown(*stationB, &TFileXferPanel::XferFileName), "notes.txt");
    EXPECT_EQ(stationB->FileXferPanel->butXferAbort->text(), "&Abort Transfer");
    Shoot(QStringLiteral("transfer-running"));

    // The Save dialog is cancelled: a packed file stays in In/, a plain one in the home folder.
    ASSERT_TRUE(WaitFor([&] { return Read(b.home.path() + "/edges.bin") == edges; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return Ended(*stationA) && Ended(*stationB); }));
    EXPECT_EQ(Read(InB("notes.txt")), text);
    EXPECT_EQ(Read(b.home.path() + "/noise.bin"), noise);
    EXPECT_FALSE(QFile::exists(InB("notes.__$")));
    Shoot(QStringLiteral("transfer-complete"));

    for (TForm1* station : {stationA.get(), stationB.get()}) {
        EXPECT_EQ(Shown(*station, &TFileXferPanel::CompleteFail), "Complete!");
        EXPECT_EQ(Shown(*station, &TFileXferPanel::XferFileName), "edges.bin");
        EXPECT_EQ(Shown(*station, &TFileXferPanel::XferBytes), "4");
        EXPECT_EQ(Shown(*station, &TFileXferPanel::XferCompMethod), "NONE");
    }
    // The sender's own echoes of the headers and the data are counted, never shown.
    stationA->Display().Flush();
    EXPECT_FALSE(stationA->reRXData->toPlainText().contains(QStringLiteral("notes.txt")))
        << stationA->reRXData->toPlainText().toStdString();
    EXPECT_EQ(b.dialogs.fileDialogs.size(), 3u);
    EXPECT_EQ(b.dialogs.fileDialogs[0].path, InB("notes.txt"));

    // The second and third headers went after the receiver's 01 94 for the file before, each
    // behind 80 41 80 46 80 49 and followed by 80 51 80 56.
    const int firstComplete = LogIndex(QStringLiteral("\\x01\\x94"));
    ASSERT_GE(firstComplete, 0);
    EXPECT_GT(LogIndex(QStringLiteral("\\x01\\x80noise.bin")), firstComplete);
    const std::string sent = writtenByA.Written();
    for (const char* name : {"noise.bin", "edges.bin"}) {
        const std::string header = std::string("\x80\x41\x80\x46\x80\x49\x01\x81\x80") + name;
        EXPECT_NE(sent.find(header), std::string::npos) << name;
    }
    EXPECT_NE(sent.find("NONE\x02\x80\x51\x80\x56"), std::string::npos);
    // The file's 00 went as 01 90; no plain 00 ever reached the modem.
    EXPECT_NE(sent.find(Encoded(edges) + "\x01\x93"), std::string::npos);
    EXPECT_EQ(PlainBytes(sent).find('\0'), std::string::npos);

    // Only the sender logs, a line a file.
    const QStringList log = QString::fromLatin1(Read(a.home.path() + "/binxfer.log"))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 3) << log.join(QLatin1Char('|')).toStdString();
    const QString sizes[] = {QString::number(text.size()), "1500", "4"};
    const char* names[] = {"notes.txt\tPKLIB", "noise.bin\tNONE", "edges.bin\tNONE"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(log[i].endsWith(QString::fromLatin1(names[i]) + "\t" + sizes[i] +
                                    "\tComplete"))
            << log[i].toStdString();
        // The date in the system's short form, two blanks, the time in its long form.
        EXPECT_TRUE(log[i].startsWith(
            QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + "  "))
            << log[i].toStdString();
    }
    EXPECT_FALSE(QFile::exists(b.home.path() + "/binxfer.log"));

    // O&K closes each panel.
    Click(*stationA);
    Click(*stationB);
    EXPECT_FALSE(stationA->FileXferPanel->isVisible());
    EXPECT_FALSE(stationB->FileXferPanel->isVisible());
}

TEST_F(Transfer, ReceiverResumesWhatItHoldsAndRefusesWhatItHas) {
    Link();
    const QByteArray data = RandomBytes(5000, 11);
    Write(InB("held.__$"), data.left(1000));
    SendFromA({Outgoing("held.bin", data)});
    ASSERT_TRUE(WaitFor([&] { return Ended(*stationA) && Ended(*stationB); }, 60000));
    EXPECT_EQ(Shown(*stationA, &TFileXferPanel::CompleteFail), "Complete!");
    EXPECT_EQ(Read(b.home.path() + "/held.bin"), data);
    // The accept named the 1000 bytes held; only the other 4000 crossed.
    EXPECT_NE(writtenByB.Written().find("\x01\x81\x81" "1000\x02"), std::string::npos);
    const std::string sent = writtenByA.Written();
    EXPECT_NE(sent.find(Encoded(data.mid(1000)) + "\x01\x93"), std::string::npos);
    EXPECT_EQ(sent.find(Encoded(data.mid(990, 20))), std::string::npos);
    Click(*stationA);
    Click(*stationB);

    // B has In/have.txt already: it refuses, and A sends nothing of the file.
    Write(InB("have.txt"), "mine");
    const std::size_t before = writtenByA.Written().size();
    SendFromA({Outgoing("have.txt", TextBytes(20))});
    ASSERT_TRUE(WaitFor([&] { return !a.dialogs.boxes.empty(); }));
    EXPECT_EQ(a.dialogs.boxes.back().text, "File already exists at receiving station");
    EXPECT_EQ(a.dialogs.boxes.back().caption, "Transfer Failure");
    EXPECT_NE(writtenByB.Written().find("\x01\x92\x80\x59"), std::string::npos);
    EXPECT_FALSE(stationA->FileXferPanel->isVisible());
    EXPECT_FALSE(stationB->FileXferPanel->isVisible());
    EXPECT_EQ(Read(InB("have.txt")), "mine");
    // Typed text goes again once the answer has come: nothing of the file went before it.
    Type(*stationA, QStringLiteral("AFTER\n"));
    ASSERT_TRUE(WaitFor([&] {
        return stationB->reRXData->toPlainText().contains(QStringLiteral("AFTER"));
    }));
    EXPECT_EQ(writtenByA.Written().find("\x01\x93", before), std::string::npos);
}

TEST_F(Transfer, EitherSideAbortsAndTheRetryResumes) {
    Link();
    const QByteArray data = RandomBytes(6000, 23);
    const QString path = Outgoing("long.bin", data);
    auto receivedByB = [&] { return stationB->Transfer().ReceivedCount(); };

    // The sender aborts: both panels go, B keeps what it has for a later attempt.
    SendFromA({path});
    ASSERT_TRUE(WaitFor([&] { return receivedByB() > 500; }, 30000));
    Click(*stationA);
    EXPECT_FALSE(stationA->FileXferPanel->isVisible());
    ASSERT_TRUE(WaitFor([&] { return !stationB->FileXferPanel->isVisible(); }));
    EXPECT_TRUE(QFile::exists(path));
    const qint64 firstPart = QFileInfo(InB("long.__$")).size();
    EXPECT_GT(firstPart, 0);

    // The retry resumes there; now the receiver aborts.
    SendFromA({path});
    ASSERT_TRUE(WaitFor([&] { return receivedByB() > firstPart + 500; }, 30000));
    EXPECT_NE(writtenByB.Written().find("\x01\x81\x81" + std::to_string(firstPart) + "\x02"),
              std::string::npos);
    Click(*stationB);
    EXPECT_FALSE(stationB->FileXferPanel->isVisible());
    ASSERT_TRUE(WaitFor([&] { return !stationA->FileXferPanel->isVisible(); }));
    const qint64 secondPart = QFileInfo(InB("long.__$")).size();
    EXPECT_GT(secondPart, firstPart);

    // The third attempt completes the file from where the second left it.
    SendFromA({path});
    ASSERT_TRUE(WaitFor([&] { return Ended(*stationA) && Ended(*stationB); }, 60000));
    EXPECT_EQ(Shown(*stationB, &TFileXferPanel::CompleteFail), "Complete!");
    EXPECT_EQ(Read(b.home.path() + "/long.bin"), data);
    EXPECT_NE(writtenByB.Written().find("\x01\x81\x81" + std::to_string(secondPart) + "\x02"),
              std::string::npos);
    EXPECT_TRUE(QFile::exists(path));
    // Every abort ends with 80 59.
    EXPECT_NE(writtenByA.Written().find("\x01\x96\x80\x59"), std::string::npos);
    EXPECT_NE(writtenByB.Written().find("\x01\x96\x80\x59"), std::string::npos);
}

// The receiving operator ends the link while a file crosses: the transfer ends on both sides,
// each panel says why, the receiver keeps its part for a later attempt and the sender sends
// nothing more of the file; linked again, the retry resumes and completes.
TEST_F(Transfer, TheLinkEndingMidTransferEndsItOnBothSides) {
    Link();
    const QByteArray data = RandomBytes(4000, 31);
    const QString path = Outgoing("cut.bin", data);
    SendFromA({path});
    ASSERT_TRUE(WaitFor([&] { return stationB->Transfer().ReceivedCount() > 300; }, 30000));
    stationB->bars.butMVLDisconnect->trigger();
    ASSERT_TRUE(WaitFor([&] { return BothStandby(); }));
    ASSERT_TRUE(WaitFor([&] { return Ended(*stationA) && Ended(*stationB); }));
    for (TForm1* station : {stationA.get(), stationB.get()}) {
        EXPECT_EQ(Shown(*station, &TFileXferPanel::CompleteFail), "Failed! The link ended.");
        EXPECT_FALSE(station->Transfer().Active());
    }
    Shoot(QStringLiteral("transfer-link-ended"));
    EXPECT_EQ(writtenByA.Written().find("\x01\x93"), std::string::npos);
    EXPECT_TRUE(QFile::exists(path));
    const qint64 part = QFileInfo(InB("cut.__$")).size();
    EXPECT_GT(part, 300);
    EXPECT_LT(part, data.size());
    Click(*stationA);
    Click(*stationB);

    Link();
    SendFromA({path});
    ASSERT_TRUE(WaitFor([&] { return Ended(*stationA) && Ended(*stationB); }, 60000));
    EXPECT_EQ(Shown(*stationB, &TFileXferPanel::CompleteFail), "Complete!");
    EXPECT_NE(writtenByB.Written().find("\x01\x81\x81" + std::to_string(part) + "\x02"),
              std::string::npos);
    EXPECT_EQ(Read(b.home.path() + "/cut.bin"), data);
}

// Either operator aborts while the sender's modem still holds data for the air: what of the
// file reaches either station after the abort is taken for the file's, never shown as text.
TEST_F(Transfer, AfterAnAbortNoDataOfTheFileIsShownAsText) {
    Link();
    const QByteArray data = RandomBytes(8000, 41);
    const QString path = Outgoing("gone.bin", data);
    auto queuedAtA = [&] {
        const std::string air = sim->Control("air");
        const auto at = air.find("queued=");
        return at == std::string::npos ? -1 : std::atoi(air.c_str() + at + 7);
    };
    for (TForm1* aborter : {stationA.get(), stationB.get()}) {
        SCOPED_TRACE(aborter == stationA.get() ? "sender aborts" : "receiver aborts");
        SendFromA({path});
        // The sender's modem holds data not yet on the air.
        ASSERT_TRUE(WaitFor([&] {
            return stationB->Transfer().ReceivedCount() > 200 && queuedAtA() > 100;
        }, 30000));
        Click(*aborter);
        ASSERT_TRUE(WaitFor([&] {
            return !stationA->FileXferPanel->isVisible() && !stationB->FileXferPanel->isVisible();
        }));
        // Everything the modem held has crossed, and the stations talk again.
        ASSERT_TRUE(WaitFor([&] { return queuedAtA() == 0; }, 30000));
        Type(*stationA, QStringLiteral("AFTER ABORT\n"));
        ASSERT_TRUE(WaitFor([&] {
            return stationB->reRXData->toPlainText().contains(QStringLiteral("AFTER ABORT"));
        }, 30000));
        for (TForm1* station : {stationA.get(), stationB.get()}) {
            SCOPED_TRACE(station == stationA.get() ? "at the sender" : "at the receiver");
            station->Display().Flush();
            EXPECT_EQ(station->reRXData->toPlainText().trimmed().toStdString(), "AFTER ABORT");
            station->reRXData->clear();
        }
    }
}

} // namespace
