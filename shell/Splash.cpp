/*
 * Shows a frameless, always-on-top start-up window and walks the main window through its opening
 * steps, logging each one in a read-only text pane. A single-shot timer, once started, runs
 * RunSequence from the event loop; if the sequence gives up, the application's event loop exits
 * with code 1. Every Step checks the main window's shutdown flag before and after printing its
 * caption and dots, so a shutdown asked for part-way stops the sequence at the next step. The
 * steps depend on one another and run in a fixed order: configuration, modem, sound card, initial
 * settings, then showing the main window.
 */
#include "shell/Splash.h"
#include "platform/EventPump.h"
#include "shell/Unit1.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvis {

namespace {

// The picture on the splash: a stylised antenna radiating over a horizon.
QPixmap SplashPicture() {
    // The pixmap is 96×72 and is filled with the same maroon as the panel behind it, so the
    // picture has no visible border.
    QPixmap picture(96, 72);
    picture.fill(QColor(128, 0, 0));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(48, 64, 48, 24);
    p.drawLine(36, 64, 48, 40);
    p.drawLine(60, 64, 48, 40);
    p.setPen(QPen(QColor(255, 215, 0), 2));
    // Three arcs with radii 10, 20 and 30, all centred on the mast top at (48, 24); Qt angles are
    // in sixteenths of a degree, so each arc starts at 30° and sweeps 120°, ending at 150°.
    for (int r = 10; r <= 30; r += 10) {
        p.drawArc(QRect(48 - r, 24 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    }
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(8, 66, 88, 66);
    return picture;
}

} // namespace

// Having no parent makes this a top-level window; main_ is a reference, so the main window must
// outlive the splash.
TSplashFrm::TSplashFrm(TForm1& mainWindow)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), main_(mainWindow) {
    setObjectName(QStringLiteral("SplashFrm"));
    setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    resize(420, 300);

    auto* outer = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    QPalette maroon;
    maroon.setColor(QPalette::Window, QColor(128, 0, 0));
    maroon.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(maroon);
    auto* inner = new QVBoxLayout(panel);
    auto* maker = new QLabel(QStringLiteral("Vantor Communications Corp."), panel);
    QFont makerFont = maker->font();
    makerFont.setBold(true);
    makerFont.setPointSize(14);
    maker->setFont(makerFont);
    maker->setAlignment(Qt::AlignCenter);
    auto* picture = new QLabel(panel);
    picture->setPixmap(SplashPicture());
    picture->setAlignment(Qt::AlignCenter);
    picture->setAccessibleName(QStringLiteral("Tarvis"));
    Memo = new QPlainTextEdit(panel);
    Memo->setReadOnly(true);
    Memo->viewport()->setCursor(Qt::WaitCursor);
    Memo->setAccessibleName(QStringLiteral("Start-up progress"));
    Memo->setPlainText(QStringLiteral("Please Wait..."));
    inner->addWidget(maker);
    inner->addWidget(picture);
    inner->addWidget(Memo);
    outer->addWidget(panel);

    // Centres the 420×300 window on the primary screen; with no primary screen it stays wherever
    // the system puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }

    Timer1 = new QTimer(this);
    // A 1 ms single shot makes the sequence run from the event loop soon after the timer starts,
    // not inside the constructor.
    Timer1->setInterval(1);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        // A false result means start-up was abandoned, either because a shutdown was asked for or
        // because the modem did not open.
        if (!RunSequence()) {
            QCoreApplication::exit(1);
        }
    });
}

// The pause is measured by the main window's clock and goes through its event pump.
void TSplashFrm::Wait(int milliseconds) {
    Delay(*main_.Env().clock, *main_.Env().pump, milliseconds);
}

// Writes the caption on a new line, then eight dots 10 ms apart, about 90 ms in all. If a shutdown
// was already asked for, it returns false before printing anything.
bool TSplashFrm::Step(const QString& caption) {
    if (main_.ShutdownRequested()) {
        return false;
    }
    Wait(10);
    // insertPlainText writes at the cursor, so the cursor is moved to the end first.
    Memo->moveCursor(QTextCursor::End);
    Memo->insertPlainText(QStringLiteral("\n") + caption);
    for (int i = 0; i < 8; ++i) {
        Wait(10);
        Memo->insertPlainText(QStringLiteral("."));
    }
    Memo->moveCursor(QTextCursor::End);
    return !main_.ShutdownRequested();
}

void TSplashFrm::AddOk() {
    Memo->insertPlainText(QStringLiteral("..OK"));
}

bool TSplashFrm::RunSequence() {
    if (!Step(QStringLiteral("Reading Configuration"))) {
        return false;
    }
    main_.LoadConfiguration();
    AddOk();

    if (!Step(QStringLiteral("Initializing Modem"))) {
        return false;
    }
    // A modem that fails to open ends the whole sequence, and no OK is shown for it.
    if (!main_.OpenModem()) {
        return false;
    }
    AddOk();

    if (!Step(QStringLiteral("Opening Sound Card"))) {
        return false;
    }
    // A sound card that fails to open does not stop start-up; the step just gets no OK and no
    // device notes.
    if (main_.OpenSoundCard()) {
        AddOk();
        for (const QString& note : main_.SoundCardNotes) {
            Memo->insertPlainText(QStringLiteral("\n") + note);
        }
    }

    if (!Step(QStringLiteral("Setting Screen Parameters"))) {
        return false;
    }
    main_.SendInitialSettings();
    AddOk();

    if (!Step(QStringLiteral("Finished"))) {
        return false;
    }
    main_.show();
    AddOk();
    Memo->moveCursor(QTextCursor::End);

    // The finished log stays on screen for one second; then the main window takes over and the
    // keyboard focus goes to its transmit pane.
    Wait(1000);
    main_.FinishStartup();
    hide();
    main_.activateWindow();
    main_.reTXData->setFocus();
    return true;
}

} // namespace tarvis
