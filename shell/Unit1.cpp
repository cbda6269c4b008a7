/*
 * Builds the main window: menus, mode tool bars, the receive and transmit panes, the status bar,
 * timers and floating panels, and then ties the modem link, the mode handling and the tool windows
 * to them. Start-up is driven from outside through LoadConfiguration, OpenModem, OpenSoundCard,
 * SendInitialSettings and FinishStartup, which the splash calls in that order. Closing stops the
 * timers, queues a modem reset as the final command and saves the configuration. The destructor
 * then waits a bounded time for that command to leave before it stops the threads and closes the
 * port. Custom events posted to the window bring transmit-ready and sound-card notices into
 * event().
 */
#include "shell/Unit1.h"
#include "config/ConfigFile.h"
#include "config/Fontunit.h"
#include "config/Jw_utils.h"
#include "config/Unit3.h"
#include "firmware/FirmwarePanel.h"
#include "link/Handshake.h"
#include "link/PortNames.h"
#include "modes/ModeSetup.h"
#include "modes/TestTones.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/WindowMessage.h"
#include "shell/Comfrmunit.h"
#include "shell/HelpForm.h"
#include "shell/InitialSettings.h"
#include "shell/Panels.h"
#include "shell/ScreenPlacement.h"
#include "shell/Splash.h"
#include "shell/StatusClock.h"
#include "shell/StatusPane.h"
#include "shell/TransferBinding.h"
#include "transfer/FaxTransferPanel.h"
#include "tuning/About.h"
#include "tuning/Soundcardtune.h"
#include "tuning/SoundCardEngine.h"
#include "tuning/ToolWindows.h"
#include "tuning/TuneView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvis {

namespace {

// The closing steps give the last command about this long to leave; the port is not closed
// before the transmit queue has drained or this much more time has passed.
constexpr int kFinalDrainMs = 1000;

// Width and alignment of one status bar pane.
struct PaneLayout {
    int width;
    Qt::Alignment alignment;
};
// One entry for each of the nine panes, index 0 to 8. Pane 0 starts as MIRVOL, pane 5 shows line
// counts, and pane 8 shows the clock, which stretches and reserves room for its widest text.
constexpr PaneLayout kStatusPanes[9] = {
    {70, Qt::AlignHCenter}, {130, Qt::AlignLeft},   {75, Qt::AlignLeft},
    {75, Qt::AlignLeft},    {100, Qt::AlignLeft},   {52, Qt::AlignLeft},
    {52, Qt::AlignLeft},    {52, Qt::AlignHCenter}, {10, Qt::AlignRight},
};

} // namespace

// folders_ and link_ are built from env_, so env_ must be declared before them. The link gets two
// callbacks: one posts a transmit-ready message to this window, the other reports the terminal's
// current operating mode.
TForm1::TForm1(Environment environment)
    : env_(std::move(environment)), folders_(ComputeFolders(env_.workingDirectory)),
      link_(ModemLink::Context{*env_.clock, *env_.pump, env_.engine,
                               [this] { PostWindowMessage(this, kTxReadyMessage); },
                               [this] { return terminal.OperatingMode; }},
            env_.makePort()) {
    setObjectName(QStringLiteral("Form1"));
    resize(1284, 758);
    // The menus, tool bars, panes and status bar must exist before ModeWindow below takes pointers
    // to them.
    CreateMenus();
    CreateToolBars();
    CreatePanes();
    CreateStatusBar();
    CreateTimers();
    CreatePanels();

    AmplitudeTuneFrm = new TAmplitudeTuneFrm(this);
    FrequencyTuneFrm = new TFrequencyTuneFrm(this);
    MirvolStatisticsFrm = new TMirvolStatisticsFrm(this);
    SoundTuneFrm = new TSoundTuneFrm(this);
    // The tuning view is placed inside the sound tune window's panel; clicks on it and on the
    // waterfall are sent to this window.
    TuneView = new TTuneView(SoundTuneFrm->TunePanel, SoundTuneFrm);
    TuneView->SetClickTarget(this);
    SoundTuneFrm->WaterfallView->SetClickTarget(this);
    ToneTestBox = new TToneTestBox(this);
    connect(ToneTestBox->ToneBox, &QComboBox::activated, this, &TForm1::ToneBoxChange);
    connect(ToneTestBox->butTestCancel, &QPushButton::clicked, this, &TForm1::butTestCancelClick);
    // ModeWindow holds references to shared state such as settings, terminal and ConfigChanged,
    // along with the widgets it switches between modes; the six tool bars and the six code items
    // are listed in the same mode order.
    modes_.reset(new ModeWindow{
        settings,
        terminal,
        identity,
        linkStatus,
        ConfigChanged,
        link_,
        *env_.clock,
        *env_.pump,
        env_.engine,
        [this](const Bytes& command) { SendCommand(command); },
        [this](int pane, const QString& text) { SetStatusPane(pane, text); },
        folders_.message,
        this,
        StatusBar1,
        bars,
        {MVLToolBar, AmtorToolBar, PModeToolBar, BaudotToolBar, AsciiToolBar, PSKToolBar},
        {mnuCodeMirvol, mnuCodeAmtor, mnuCodePMode, mnuCodeBaudot, mnuCodeAscii, mnuCodePSK31},
        mnuFilesSendtextfile,
        mnuFilesSendBinaryFile,
        mnuSpecialTest,
        ToneTestBox->ToneBox,
        reTXData,
        reRXData,
        AmplitudeTuneFrm,
        TuneView});

    CreateTerminal();
    CreateFileTransfer();
    CreateFileServices();
    CreatePortWatch();
    // The display thread is created after everything else, so the window is fully built before the
    // thread is handed to it.
    link_.CreateDisplayThread(*this);

    mnuCodeAmtor->setText(QStringLiteral("&AMTOR"));
    setWindowTitle(QStringLiteral("Vantor Tarvis ") + QLatin1String(kVersionText));

    // Each folder that could not be created is reported in its own message, and construction
    // carries on.
    for (const QString& failure : CreateMissingFolders(folders_)) {
        env_.dialogs->ShowMessage(failure);
    }
}

// The splash and help windows go first. The drain loop below ends as soon as the I/O threads have
// stopped, the queue is empty or kFinalDrainMs have passed; the elapsed time uses unsigned tick
// subtraction, so it survives wraparound. After that come the display thread, then the I/O
// threads, then the port, and the sound card last.
TForm1::~TForm1() {
    splash_.reset();
    help_.reset();
    // The last command queued at closing must reach the modem before the port goes.
    const std::uint32_t start = env_.clock->TickCount();
    while (link_.IoThreadsRunning() && link_.PendingTransmitCount() > 0 &&
           env_.clock->TickCount() - start < static_cast<std::uint32_t>(kFinalDrainMs)) {
        env_.clock->Sleep(1);
    }
    delete AmplitudeTuneFrm;
    delete FrequencyTuneFrm;
    delete MirvolStatisticsFrm;
    delete SoundTuneFrm;
    link_.StopDisplayThread();
    link_.StopIoThreads();
    link_.ClosePort();
    env_.engine->StopSoundCard();
}

// Timers are parented to the window, so Qt deletes them along with it.
QTimer* TForm1::MakeTimer(int intervalMs) {
    auto* timer = new QTimer(this);
    timer->setInterval(intervalMs);
    // Each helper timer stands for one wait (a payload, a reset, a panel, an answer window):
    // once it has run out it stays off until its starter starts it again.
    timer->setSingleShot(true);
    return timer;
}

void TForm1::CreateTimers() {
    // The clock and the line counters tick for as long as the window lives.
    TimeDisplayTimer = MakeTimer(250);
    // This is the one repeating timer; it is started only in FinishStartup.
    TimeDisplayTimer->setSingleShot(false);
    CommandTimer = MakeTimer(5000);
    ResetTimer = MakeTimer(6000);
    WaitTimer = MakeTimer(1000);
    MonitorTimer = MakeTimer(15000);
    CQTimer = MakeTimer(5000);
    ClearFAXPanelTimer = MakeTimer(1000);
    ResponseTimer = MakeTimer(1000);
    // Only four timers are connected here; MonitorTimer, CQTimer, ClearFAXPanelTimer and
    // ResponseTimer get no timeout handler in this function.
    connect(TimeDisplayTimer, &QTimer::timeout, this, &TForm1::TimeDisplayTimerTimer);
    connect(CommandTimer, &QTimer::timeout, this, &TForm1::CommandTimerTimer);
    connect(ResetTimer, &QTimer::timeout, this, &TForm1::ResetTimerTimer);
    connect(WaitTimer, &QTimer::timeout, this, &TForm1::WaitTimerTimer);
}

void TForm1::CreatePanels() {
    auto panel = [this](const char* name, const char* caption, QSize size) {
        return new FloatingPanel(this, QLatin1String(name), QLatin1String(caption), size);
    };
    DisconnectPanel = panel("DisconnectPanel", "Disconnect", {220, 60});
    PanicPanel = panel("PanicPanel", "    PANIC!    ", {220, 60});
    HardwareResetPanel = panel("HardwareResetPanel", "Hardware Reset Occured", {260, 60});
    OverBox = panel("OverBox", "OVER", {140, 60});
    CWIDBox = panel("CWIDBox", "CW ID", {140, 60});
    WideShiftPanel = panel("WideShiftPanel", "", {200, 60});
    pnlFWDownload = new TFirmwarePanel(this);
    FAXTransferPanel = new TFAXTransferPanel(this);

    // No action of their own: they take Alt+V, Alt+Q and Alt+U from the menus, so those keys
    // raise no menu and no beep; the hot keys act on them.
    auto accelerator = [this](const char* caption) {
        auto* button = new QPushButton(QLatin1String(caption), this);
        // A 1×0 button in the corner cannot be seen but still owns its mnemonic, and NoFocus keeps
        // it out of the tab order.
        button->setGeometry(0, 0, 1, 0);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    butV = accelerator("&v");
    butQ = accelerator("&Q");
    butU = accelerator("&U");
}

// Runs every 250 ms: it puts the clock in pane 8 and the receive and transmit line counts in pane
// 5, and pumps events on either side of a 1 ms sleep.
void TForm1::TimeDisplayTimerTimer() {
    SetStatusPane(8, ClockText(env_.clock->UtcNow()));
    env_.pump->ProcessPendingEvents();
    // The transfer panel follows the bytes received or sent.
    transfer_->Refresh();
    SetStatusPane(
        5, LineCountText(LineCount(*reRXData->document()), LineCount(*reTXData->document())));
    env_.clock->Sleep(1);
    env_.pump->ProcessPendingEvents();
    TextProgressUpdate();
}

// Fires when the 5 s command timer runs out before being stopped. It offers to save only if the
// configuration changed, drops RTS and DTR, pauses dispatch, withdraws the port dialog if it
// exists, and ends the process with code 1. This path bypasses closeEvent, so no reset command is
// queued and no automatic save is made.
void TForm1::CommandTimerTimer() {
    CommandTimer->stop();
    env_.dialogs->MessageBox(
        QStringLiteral("Modem has stopped responding!\n\nTarvis will now shut down ..."),
        QStringLiteral("ERROR!"), BoxButtons::Ok, BoxIcon::Stop);
    if (ConfigChanged &&
        env_.dialogs->MessageBox(QStringLiteral("Configuration has changed. Save it?"),
                                 QStringLiteral("Exit"), BoxButtons::OkCancel,
                                 BoxIcon::Question) == BoxAnswer::Ok) {
        SaveConfiguration();
    }
    link_.SetRts(false);
    link_.SetDtr(false);
    env_.clock->Sleep(1);
    link_.Flags().dispatchPaused = true;
    env_.clock->Sleep(1);
    if (ComFrm != nullptr) {
        ComFrm->reject();
    }
    hide();
    env_.clock->Sleep(1);
    env_.endProcess(1);
}

// After the 6 s reset wait it switches back to MIRVOL through the menu handler, then hides the
// reset notice.
void TForm1::ResetTimerTimer() {
    ResetTimer->stop();
    mnuCodeMirvolClick();
    HardwareResetPanel->hide();
}

// After the 1 s wait it raises DTR again, hides the transient panels and puts back the Disconnect
// caption, which other code may have changed.
void TForm1::WaitTimerTimer() {
    link_.SetDtr(true);
    PanicPanel->hide();
    DisconnectPanel->hide();
    DisconnectPanel->setText(QStringLiteral("Disconnect"));
    for (QWidget* panel : {static_cast<QWidget*>(pnlFWDownload), static_cast<QWidget*>(CWIDBox),
                           static_cast<QWidget*>(OverBox), static_cast<QWidget*>(WideShiftPanel)}) {
        panel->hide();
    }
    WaitTimer->stop();
}

// help_ and AboutBox exist only after CreateStartWindows, so these handlers do nothing before
// then.
void TForm1::mnuHelpContentsClick() {
    if (help_) {
        help_->Open(*this);
    }
}

void TForm1::About1Click() {
    if (AboutBox != nullptr) {
        AboutBox->About1Click(identity);
    }
}

// Once the window is visible, closing goes through closeEvent. Before that, the flag is what the
// splash's Step and the handshake check.
void TForm1::RequestShutdown() {
    if (isVisible()) {
        close();
        return;
    }
    // Still starting up: a question on screen is withdrawn and the start-up goes no further.
    shutdownRequested_ = true;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
    }
    QCoreApplication::exit(0);
}

// Each code item passes its own mode to the shared handler; PSK31 has its own handler.
void TForm1::mnuCodeMirvolClick() {
    CodeMenuClick(*modes_, kModeMirvol);
}
void TForm1::mnuCodeAmtorClick() {
    CodeMenuClick(*modes_, kModeAmtor);
}
void TForm1::mnuCodePModeClick() {
    CodeMenuClick(*modes_, kModePMode);
}
void TForm1::mnuCodeBaudotClick() {
    CodeMenuClick(*modes_, kModeBaudot);
}
void TForm1::mnuCodeAsciiClick() {
    CodeMenuClick(*modes_, kModeAscii);
}
void TForm1::mnuCodePSK31Click() {
    CodeMenuPsk31Click(*modes_);
}
void TForm1::mnuSpecialTestClick() {
    tarvis::mnuSpecialTestClick(*modes_, *ToneTestBox);
}
void TForm1::ToneBoxChange() {
    tarvis::ToneBoxChange(*modes_, *ToneTestBox);
}
void TForm1::butTestCancelClick() {
    tarvis::butTestCancelClick(*modes_, *ToneTestBox);
}

// The send-file items start disabled; PSK31 and Sound Card Tune start disabled and are enabled
// only by a successful OpenSoundCard.
void TForm1::CreateMenus() {
    QMenuBar* bar = menuBar();
    mnuFiles = bar->addMenu(QStringLiteral("&Files"));
    mnuFilesSendtextfile = mnuFiles->addAction(QStringLiteral("&Send text file..."));
    mnuFilesSendtextfile->setEnabled(false);
    mnuFilesSendBinaryFile = mnuFiles->addAction(QStringLiteral("Send &binary file..."));
    mnuFilesSendBinaryFile->setEnabled(false);
    mnuFiles->addSeparator();
    mnuFilesLoadFirmware = mnuFiles->addAction(QStringLiteral("Load &Firmware"));
    connect(mnuFilesLoadFirmware, &QAction::triggered, this, &TForm1::mnuFilesLoadFirmwareClick);
    mnuFiles->addSeparator();
    saveconfig = mnuFiles->addAction(QStringLiteral("&Save Configuration"));
    connect(saveconfig, &QAction::triggered, this, [this] { SaveConfiguration(); });
    mnuFiles->addSeparator();
    mnuFilesExit = mnuFiles->addAction(QStringLiteral("E&xit"));
    // Exit goes through close, so closeEvent's closing steps run.
    connect(mnuFilesExit, &QAction::triggered, this, &QWidget::close);

    mnuEdit = bar->addMenu(QStringLiteral("E&dit"));

    mnuView = bar->addMenu(QStringLiteral("View&s"));
    mnuViewEchoData = mnuView->addAction(QStringLiteral("&Echo Enabled"));
    mnuViewEchoData->setCheckable(true);
    mnuViewAmpTune = mnuView->addAction(QStringLiteral("&Amp Tune"));
    mnuViewAmpTune->setToolTip(QStringLiteral("Toggle Tuners ON/OFF"));
    mnuViewFreqTune = mnuView->addAction(QStringLiteral("&Freq Tune"));
    mnuViewMirvolStat = mnuView->addAction(QStringLiteral("&Mirvol Stats"));
    mnuSoundCardTune = mnuView->addAction(QStringLiteral("&Sound Card Tune"));
    for (QAction* a : {mnuViewAmpTune, mnuViewFreqTune, mnuViewMirvolStat, mnuSoundCardTune}) {
        a->setCheckable(true);
    }
    mnuSoundCardTune->setEnabled(false);

    mnuConfigure = bar->addMenu(QStringLiteral("C&onfigure"));

    mnuCode = bar->addMenu(QStringLiteral("&Code"));
    mnuCodeMirvol = mnuCode->addAction(QStringLiteral("&MIRVOL"));
    mnuCodeAmtor = mnuCode->addAction(QStringLiteral("AMTOR"));
    mnuCodePMode = mnuCode->addAction(QStringLiteral("&P-Mode"));
    mnuCodeBaudot = mnuCode->addAction(QStringLiteral("&Baudot"));
    mnuCodeAscii = mnuCode->addAction(QStringLiteral("A&SCII"));
    mnuCode->addSeparator();
    mnuCodePSK31 = mnuCode->addAction(QStringLiteral("&PSK31 (Sound Card)"));
    mnuCodePSK31->setEnabled(false);
    for (QAction* item :
         {mnuCodeMirvol, mnuCodeAmtor, mnuCodePMode, mnuCodeBaudot, mnuCodeAscii, mnuCodePSK31}) {
        item->setCheckable(true);
    }
    connect(mnuCodeMirvol, &QAction::triggered, this, &TForm1::mnuCodeMirvolClick);
    connect(mnuCodeAmtor, &QAction::triggered, this, &TForm1::mnuCodeAmtorClick);
    connect(mnuCodePMode, &QAction::triggered, this, &TForm1::mnuCodePModeClick);
    connect(mnuCodeBaudot, &QAction::triggered, this, &TForm1::mnuCodeBaudotClick);
    connect(mnuCodeAscii, &QAction::triggered, this, &TForm1::mnuCodeAsciiClick);
    connect(mnuCodePSK31, &QAction::triggered, this, &TForm1::mnuCodePSK31Click);

    mnuSpecial = bar->addMenu(QStringLiteral("Specia&l"));
    mnuSpecial->addSeparator();
    mnuSpecialTest = mnuSpecial->addAction(QStringLiteral("Te&st Tones"));
    mnuSpecialTest->setObjectName(QStringLiteral("mnuSpecialTest"));
    connect(mnuSpecialTest, &QAction::triggered, this, &TForm1::mnuSpecialTestClick);
    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelpContents = mnuHelp->addAction(QStringLiteral("Hot &Keys"));
    connect(mnuHelpContents, &QAction::triggered, this, &TForm1::mnuHelpContentsClick);
    About1 = mnuHelp->addAction(QStringLiteral("&About"));
    connect(About1, &QAction::triggered, this, &TForm1::About1Click);
}

void TForm1::CreateToolBars() {
    auto make = [this](const char* name) {
        auto* bar = new QToolBar(QLatin1String(name), this);
        bar->setObjectName(QLatin1String(name));
        bar->setFixedHeight(46);
        bar->setIconSize(QSize(24, 24));
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setMovable(false);
        addToolBar(Qt::TopToolBarArea, bar);
        bar->hide();
        return bar;
    };
    MVLToolBar = make("MVLToolBar");
    AmtorToolBar = make("AmtorToolBar");
    PModeToolBar = make("PModeToolBar");
    BaudotToolBar = make("BaudotToolBar");
    AsciiToolBar = make("AsciiToolBar");
    PSKToolBar = make("PSKToolBar");
    // The tool bars are filled in the same order as the list given to ModeWindow.
    BuildModeToolBars(
        bars, {MVLToolBar, AmtorToolBar, PModeToolBar, BaudotToolBar, AsciiToolBar, PSKToolBar});
}

void TForm1::CreatePanes() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, panel);
    reRXData = new QTextEdit(Splitter2);
    reRXData->setAccessibleName(QStringLiteral("Receive pane"));
    reTXData = new QTextEdit(Splitter2);
    reTXData->setAccessibleName(QStringLiteral("Transmit pane"));
    for (QTextEdit* pane : {reRXData, reTXData}) {
        pane->setAcceptRichText(false);
        pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        pane->setFont(QFont(QStringLiteral("Fixedsys")));
        pane->setTabChangesFocus(false);
    }
    reRXData->setReadOnly(true);
    reTXData->setMinimumHeight(30);
    // Only the receive pane stretches: when the window grows or shrinks, the change goes to the
    // receive pane and the transmit pane keeps its height.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    // Starting sizes only; ApplyScreenSettings later replaces them with the saved heights.
    Splitter2->setSizes({700, 52});
    layout->addWidget(Splitter2);
    setCentralWidget(panel);
}

void TForm1::CreateStatusBar() {
    StatusBar1 = statusBar();
    StatusBar1->setFixedHeight(23);
    StatusBar1->setSizeGripEnabled(false);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    font.setBold(true);
    for (int i = 0; i < 9; ++i) {
        auto* pane = new StatusPane(kStatusPanes[i].width, StatusBar1);
        pane->setFont(font);
        pane->setAlignment(kStatusPanes[i].alignment | Qt::AlignVCenter);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // Only the clock pane reserves its widest text and gets stretch factor 1, so it takes up
        // any spare width.
        if (i == 8) {
            pane->ReserveWidthFor(WidestClockText(pane->fontMetrics()));
        }
        StatusBar1->addWidget(pane, i == 8 ? 1 : 0);
        StatusPanes[static_cast<std::size_t>(i)] = pane;
    }
    StatusPanes[0]->setText(QStringLiteral("MIRVOL"));
    // The status bar starts hidden.
    StatusBar1->hide();
}

// pane must be 0 to 8; the index is not checked.
void TForm1::SetStatusPane(int pane, const QString& text) {
    StatusPanes[static_cast<std::size_t>(pane)]->setText(text);
}

QString TForm1::StatusPaneText(int pane) const {
    return StatusPanes[static_cast<std::size_t>(pane)]->text();
}

QString TForm1::ConfigurationPath() const {
    return folders_.config + QStringLiteral("tarvis.ini");
}

// The reader is given the primary screen's size and the tool windows' current widths, presumably
// to check saved values against them, and is then applied to the terminal, the menu checks, the
// port name and the windows.
void TForm1::LoadConfiguration() {
    ScreenContext screen;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screen.screenWidth = primary->geometry().width();
        screen.screenHeight = primary->geometry().height();
    }
    screen.ampTuneWidth = AmplitudeTuneFrm->width();
    screen.freqTuneWidth = FrequencyTuneFrm->width();
    screen.mirvolStatWidth = MirvolStatisticsFrm->width();
    screen.soundTuneWidth = SoundTuneFrm->width();
    screen.transmitFontName = QStringLiteral("Fixedsys");
    const LoadResult result = ReadConfiguration(ConfigurationPath(), settings, screen);
    terminal.ListenState = result.ListenState;
    terminal.EnterMode(settings.Code);
    EchoDataChecked = result.EchoDataChecked;
    mnuViewEchoData->setChecked(EchoDataChecked);
    mnuViewStatusBar->setChecked(settings.StatusBar);
    mnuViewToolBar->setChecked(settings.ToolBar);
    PortName = tarvis::PortName(settings);
    ApplyScreenSettings();
    if (Form3 != nullptr) {
        Form3->ShowSettings();
    }
}

void TForm1::ApplyScreenSettings() {
    const Settings& s = settings;
    // Saved positions may be of screens that are gone, and any number may have been edited
    // by hand: every window opens where the operator can take it.
    const QList<QRect> screens = AvailableScreenAreas();
    // The window is resized before it is placed, so PlaceOnScreens gets the size that was loaded.
    resize(s.MainWidth, s.MainHeight);
    move(PlaceOnScreens(s.MainLeft, s.MainTop, size(), screens));
    // The transmit height is at least 30, matching the pane's minimum height. The receive height
    // is the main height minus that, worked out in 64 bits so that extreme saved values cannot
    // overflow, and clamped to at least 1. For example, a main height of 758 with a transmit
    // height of 10 gives 30 and 728.
    const int transmitHeight = std::clamp(s.TransmitHeight, 30, QWIDGETSIZE_MAX);
    const auto receiveHeight = std::clamp<std::int64_t>(
        std::int64_t{s.MainHeight} - transmitHeight, 1, QWIDGETSIZE_MAX);
    Splitter2->setSizes({static_cast<int>(receiveHeight), transmitHeight});

    struct ToolPlace {
        QWidget* window;
        QAction* item;
        bool flag;
        bool* startFlag;
        int left;
        int top;
    };
    const ToolPlace places[] = {
        {AmplitudeTuneFrm, mnuViewAmpTune, s.AmpTune, &AmpTuneAtStart, s.AmpTuneLeft, s.AmpTuneTop},
        {FrequencyTuneFrm, mnuViewFreqTune, s.FreqTune, &FreqTuneAtStart, s.FreqTuneLeft,
         s.FreqTuneTop},
        {MirvolStatisticsFrm, mnuViewMirvolStat, s.MirvolStat, &MirvolStatAtStart, s.MirvolStatLeft,
         s.MirvolStatTop},
        {SoundTuneFrm, mnuSoundCardTune, s.SoundTune, &SoundTuneAtStart, s.SoundTuneLeft,
         s.SoundTuneTop},
    };
    // Each tool window records whether it should open, gets its menu check and is moved onto a
    // screen; it is not shown here, because FinishStartup shows it from the recorded flag.
    for (const ToolPlace& p : places) {
        *p.startFlag = p.flag;
        p.item->setChecked(p.flag);
        p.window->move(PlaceOnScreens(p.left, p.top, p.window->size(), screens));
    }

    // The panes' fonts and colours, as the screen settings dialog applies them.
    SetPaneFont(*reRXData, s.ReceiveFont, s.ReceiveTextSize);
    SetPaneBackground(*reRXData, ColorFromName(s.ReceiveColor));
    SetPaneFont(*reTXData, s.TransmitFont, s.TransmitTextSize);
    SetPaneBackground(*reTXData, ColorFromName(s.TransmitColor));
    SetPaneTextColour(*reTXData, ColorFromName(s.TransmitTextColor));
}

// Brings the settings up to date with the live window geometry, the tool windows' visibility and
// positions, and the pane fonts before they are written.
void TForm1::CopyWindowsIntoSettings() {
    Settings& s = settings;
    // The port in use, which the operator may have chosen at start-up, and the mode in force
    // (a broadcast's sub-state is written as MIRVOL).
    SetPortName(s, PortName);
    s.Code = terminal.OperatingMode;
    s.MainLeft = pos().x();
    s.MainTop = pos().y();
    s.MainWidth = width();
    s.MainHeight = height();
    // The transmit pane's actual height is saved; ApplyScreenSettings later uses it to split the
    // main height again.
    s.TransmitHeight = reTXData->height();
    s.AmpTune = AmplitudeTuneFrm->isVisible();
    s.AmpTuneLeft = AmplitudeTuneFrm->pos().x();
    s.AmpTuneTop = AmplitudeTuneFrm->pos().y();
    s.FreqTune = FrequencyTuneFrm->isVisible();
    s.FreqTuneLeft = FrequencyTuneFrm->pos().x();
    s.FreqTuneTop = FrequencyTuneFrm->pos().y();
    s.MirvolStat = MirvolStatisticsFrm->isVisible();
    s.MirvolStatLeft = MirvolStatisticsFrm->pos().x();
    s.MirvolStatTop = MirvolStatisticsFrm->pos().y();
    s.SoundTune = SoundTuneFrm->isVisible();
    s.SoundTuneLeft = SoundTuneFrm->pos().x();
    s.SoundTuneTop = SoundTuneFrm->pos().y();
    s.ReceiveFont = reRXData->font().family();
    s.ReceiveTextSize = reRXData->font().pointSize();
    s.TransmitFont = reTXData->font().family();
    s.TransmitTextSize = reTXData->font().pointSize();
}

// On failure it shows the error and returns false, and ConfigChanged is left as it was.
bool TForm1::SaveConfiguration() {
    CopyWindowsIntoSettings();
    QString error;
    if (!WriteConfigurationFile(ConfigurationPath(),
                                FormatConfiguration(settings, identity.hardwareVersion), &error)) {
        env_.dialogs->MessageBox(QStringLiteral("The configuration could not be saved.\n\n") +
                                     error,
                                 QStringLiteral("ERROR"), BoxButtons::Ok, BoxIcon::Stop);
        return false;
    }
    ConfigChanged = false;
    return true;
}

void TForm1::CreateStartWindows() {
    AboutBox = new TAboutBox(this, *env_.dialogs);
    CreateLinkOperations();
    CreateOnAirOperations();
    // The splash takes this window by reference, and the help file path is the home folder
    // followed by the bare file name.
    splash_ = std::make_unique<TSplashFrm>(*this);
    // The help file is looked for in the home folder under its bare name.
    help_ = std::make_unique<THelpForm>(*env_.dialogs,
                                        folders_.home + QStringLiteral("krn_hotkeys.dat"));
    const std::string home = folders_.home.toStdString();
    FontForm = new TFontForm(this, *env_.dialogs, settings, reRXData, reTXData,
                             [this] { ConfigChanged = true; });
    CreateConfigDialogs();
    CreateKeyboard();
    // The home folder is copied into the port check's lambda, so the lambda does not depend on the
    // local string.
    ComFrm = new TComFrm(
        *env_.dialogs, [home](int n) { return ComPortAvailable(home, n); }, this);
}

// The port chooser runs ComFrm as a modal dialog; on cancel it returns false and leaves number
// untouched. ComFrm must already exist, which CreateStartWindows ensures.
HandshakeContext TForm1::HandshakeContextFor() {
    return HandshakeContext{
        link_,
        linkStatus,
        *env_.clock,
        *env_.pump,
        *env_.dialogs,
        *env_.sound,
        folders_.home,
        [this](int& number) {
            if (env_.dialogs->ExecModal(*ComFrm) != QDialog::Accepted) {
                return false;
            }
            number = ComFrm->SelectedPort;
            return true;
        },
        [this] { hide(); },
        env_.endProcess,
        [this] { return LoadFirmware(); },
        [this] { return shutdownRequested_; },
    };
}

bool TForm1::OpenModem() {
    HandshakeContext context = HandshakeContextFor();
    // Only HandshakeResult::Success counts as opened.
    return OpenAndHandshake(context, PortName, ConfigChanged, identity) == HandshakeResult::Success;
}

// StartSoundCard returns 0 on success. SoundCardNotes is cleared on every call, and missing
// devices are noted only when the card opened.
bool TForm1::OpenSoundCard() {
    env_.engine->SetDevices(settings.PSK31_CaptureDevice, settings.PSK31_PlaybackDevice);
    const bool opened = env_.engine->StartSoundCard(this) == 0;
    SoundCardNotes.clear();
    const auto noteMissing = [this](bool missing, const QString& kind, const QString& name) {
        if (missing) {
            SoundCardNotes.append(QStringLiteral("%1 device \"%2\" not found: using the system "
                                                 "default")
                                      .arg(kind, name));
        }
    };
    noteMissing(opened && env_.engine->CaptureDeviceMissing(), QStringLiteral("Capture"),
                settings.PSK31_CaptureDevice);
    noteMissing(opened && env_.engine->PlaybackDeviceMissing(), QStringLiteral("Playback"),
                settings.PSK31_PlaybackDevice);
    mnuSoundCardTune->setEnabled(opened);
    mnuCodePSK31->setEnabled(opened);
    if (!opened) {
        env_.dialogs->ShowMessage(
            QStringLiteral("Error Opening Sound Card\nSound Card Tuning and PSK31 is disabled"));
        return false;
    }
    env_.engine->SetFFTMode(1, 255, 1);
    return true;
}

void TForm1::SendInitialSettings() {
    const InitialSettingsOutcome outcome = SendInitialModemSettings(
        settings, identity, terminal, [this](const Bytes& command) { SendCommand(command); });
    // The squelch markers are shown only when the outcome does not hide them and the amplitude
    // window's squelch label is not hidden.
    AmplitudeTuneFrm->SetSquelchMarkers(outcome.squelchMarkerLeft,
                                        !outcome.squelchMarkersHidden &&
                                            !AmplitudeTuneFrm->PrintSquelch->isHidden());
    link_.Framer().SetEscapeMode(outcome.escapeMode);
    // The configured mode is set up last; PSK31 needs the sound card, and without it MIRVOL
    // stands in.
    if (!RunModeSetUp(*modes_, terminal.OperatingMode)) {
        if (mnuCodePSK31->isEnabled()) {
            SetUpPsk31(*modes_);
        } else {
            SetUpMirvol(*modes_);
        }
    }
}

// Shows the tool windows whose at-start flags ApplyScreenSettings recorded, resumes a suspended
// display thread and starts the clock timer.
void TForm1::FinishStartup() {
    const std::pair<bool, QWidget*> windows[] = {{AmpTuneAtStart, AmplitudeTuneFrm},
                                                 {FreqTuneAtStart, FrequencyTuneFrm},
                                                 {MirvolStatAtStart, MirvolStatisticsFrm},
                                                 {SoundTuneAtStart, SoundTuneFrm}};
    for (const auto& [flag, window] : windows) {
        if (flag) {
            window->show();
        }
    }
    if (DisplayThread* display = link_.Display(); display != nullptr && display->IsSuspended()) {
        display->Resume();
    }
    TimeDisplayTimer->start();
    started_ = true;
    // A port that went during the start-up's last steps is taken care of now.
    PortGone();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // While firmware is loading, the close is refused, and the download panel is asked to stop.
    if (FirmwareLoading()) {
        // The download owns the port; closing asks it to stop, and it ends the program.
        event->ignore();
        pnlFWDownload->Button20Click();
        return;
    }
    event->accept();
    // closed_ makes the closing steps run only once, however many close events arrive.
    if (closed_) {
        return;
    }
    closed_ = true;
    link_.SetRts(false);
    link_.SetDtr(false);
    CommandTimer->stop();
    // Clearing running ends the polling loops in the transfer binding, and clearing the queue
    // before QueueLast makes the reset the only command left.
    link_.Flags().running = false;
    link_.Flags().dispatchPaused = true;
    TextSending = false;
    link_.ClearTransmitQueue();
    link_.QueueLast(Command(kCmdModemReset));
    for (QTimer* timer : {TimeDisplayTimer, WaitTimer, CommandTimer, ResponseTimer, CQTimer}) {
        timer->stop();
    }
    // The configuration is saved on every close, whether or not it changed.
    SaveConfiguration();
    // About 20 ms of pumping and sleeping gives queued events a chance to run before the window
    // goes.
    for (int i = 0; i < 20; ++i) {
        env_.clock->Sleep(1);
        env_.pump->ProcessPendingEvents();
    }
}

bool TForm1::event(QEvent* event) {
    // The custom message numbers are compared as plain ints against the event type.
    switch (static_cast<int>(event->type())) {
    case kTxReadyMessage:
        // Once the closing steps have begun the reset is the last thing the modem gets:
        // typed text still waiting stays where it is.
        if (!closed_) {
            pump_->OnTxReady();
        }
        return true;
    case kFftDataMessage:
    case kSoundCharMessage:
    case kSoundMessage2026:
    case kSoundMessage2028:
    case kTuneClickMessage:
        // The cast assumes every event of these types is a WindowMessageEvent.
        SoundCardMessage(static_cast<const WindowMessageEvent&>(*event));
        return true;
    default:
        return QMainWindow::event(event);
    }
}

void TForm1::SoundCardMessage(const WindowMessageEvent& message) {
    switch (message.message()) {
    case kFftDataMessage:
        // Fetches the whole buffer, indices 0 to size−1, then adds the same data to the waterfall
        // as two rows.
        env_.engine->GetFFTData(FFTBuffer.data(), 0, static_cast<int>(FFTBuffer.size()) - 1);
        for (int row = 0; row < 2; ++row) {
            SoundTuneFrm->WaterfallView->AddRow(FFTBuffer.data(),
                                                static_cast<int>(FFTBuffer.size()));
        }
        break;
    case kSoundCharMessage:
        // Only once PSK31 has been set up (its item checked): before that the engine's squelch
        // is not yet the operator's, and what it decodes is noise.
        if (terminal.OperatingMode == kModePsk31 && mnuCodePSK31->isChecked()) {
            // The character is the low byte of wParam; a negative lParam is passed along as the
            // second argument.
            display_->ShowSoundCardCharacter(static_cast<std::uint8_t>(message.wParam() & 0xFF),
                                             message.lParam() < 0);
        }
        break;
    case kTuneClickMessage:
        Psk31FrequencyClick(*modes_, static_cast<int>(message.wParam()));
        break;
    default:
        // The engine's other notices need nothing.
        break;
    }
}

void TForm1::DecodeStatus(std::uint8_t code) {
    decoder_->Decode(code);
}

void TForm1::ShowCharacter(std::uint8_t character) {
    display_->ShowCharacter(character);
}

// The control code itself is ignored; the transfer only learns that a control byte arrived.
void TForm1::BinaryControl(std::uint8_t) {
    transfer_->Control();
}

void TForm1::WriteReceivedByte(std::uint8_t byte) {
    transfer_->WriteReceivedByte(byte);
}

} // namespace tarvis
