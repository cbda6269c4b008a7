// The main window's terminal: the transmit pump and the editing guard of the transmit pane,
// the receive display, the status decoder and the tuning and statistics windows they feed,
// and the menu items that act on them.
#include "config/Fontunit.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "shell/Panels.h"
#include "shell/Unit1.h"
#include "terminal/PumpOnTyping.h"
#include "platform/WindowMessage.h"
#include "transfer/BinaryTransfer.h"
#include "transfer/FaxTransferPanel.h"
#include "tuning/Amptune.h"
#include "tuning/Freqtune.h"
#include "tuning/ToolWindows.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

namespace tarvis {

// A ClearContext is built anew for each clear from the two panes, the pump, its modem and the
// shared state. Its callback puts the display's insertionPoint back to 0, so received text after a
// clear starts at the top of the emptied pane.
ClearContext TForm1::Clearing() {
    return ClearContext{*reRXData, *reTXData,  *pump_,   *pumpModem_,
                        settings,  linkStatus, terminal, [this] { display_->insertionPoint = 0; }};
}

void TForm1::CreateTerminal() {
    // Gives the pump, the receive display, the decoder and the statistics box one way to write a
    // status pane, without each needing the whole form.
    auto setPane = [this](int pane, const QString& text) { SetStatusPane(pane, text); };

    txPane_ = std::make_unique<TextEditTransmitPane>(*reTXData);
    pumpModem_ = std::make_unique<ModemLinkPumpModem>(link_);
    pump_ = std::make_unique<TransmitPump>(TransmitPump::Context{*txPane_, *pumpModem_, env_.engine,
                                                                 terminal, linkStatus, settings,
                                                                 *env_.clock, *env_.pump, setPane});
    // The pointer stays owned by pump_; modes_ only borrows it.
    modes_->transmitPump = pump_.get();
    new TransmitKeyGuard({*reTXData, *pump_, settings, *env_.sound, [] { return false; }});
    // Typed text goes as soon as it may, not at the transmit thread's next TxReady.
    new PumpOnTyping(*reTXData, *pump_, [this] { PostWindowMessage(this, kTxReadyMessage); });

    // The same setPane, sound and settings objects are shared with the pump and the decoder, so
    // every one of them sees and changes the same state.
    ReceiveDisplayContext receive{*reRXData,   *reTXData, link_.Flags(), settings,
                                  *env_.sound, capture,   setPane};
    // Each echoed byte is handed back to the pump's in-flight count, which resetBytesInFlight
    // below clears again.
    receive.echoed = [this](std::uint8_t c) { pump_->InFlight().Echo(c); };
    // The echoes of a binary file being sent, its header included, are counted, not shown.
    receive.sendingBinary = &BinarySending;
    // Stays false until CreateFileTransfer has made transfer_. After that it is true only when the
    // transfer's TakeOwnEcho claims the echo.
    receive.ownTransferEcho = [this] { return transfer_ && transfer_->TakeOwnEcho(); };
    receive.faxPanel = FAXTransferPanel;
    // The text is captured by value, so the copy still exists when the zero-delay timer fires
    // after this call has returned.
    receive.tellOperator = [this](const QString& text) {
        // Told once the character has been shown, outside the display's own work.
        QTimer::singleShot(0, this, [this, text] {
            env_.dialogs->MessageBox(text, QStringLiteral("ERROR"), BoxButtons::Ok,
                                     BoxIcon::Stop);
        });
    };
    display_ = std::make_unique<ReceiveDisplay>(receive);

    // The decoder gets the menus, panels and timers it enables or drives, together with callbacks
    // for the parts it does not own.
    DecoderContext context{*env_.clock, *env_.pump, *env_.sound, link_,   linkStatus,
                           terminal,    settings,   bars,        records, setPane};
    context.mnuFilesSendBinaryFile = mnuFilesSendBinaryFile;
    context.mnuFilesSendtextfile = mnuFilesSendtextfile;
    context.mnuCode = mnuCode->menuAction();
    context.mnuConfigure = mnuConfigure->menuAction();
    context.mnuSpecialTest = mnuSpecialTest;
    context.mainWindow = this;
    context.HardwareResetPanel = HardwareResetPanel;
    context.FAXTransferPanel = FAXTransferPanel;
    context.DisconnectPanel = DisconnectPanel;
    context.CommandTimer = CommandTimer;
    context.ResetTimer = ResetTimer;
    context.WaitTimer = WaitTimer;
    context.MonitorTimer = MonitorTimer;
    context.CQTimer = CQTimer;
    context.resetBytesInFlight = [this] { pump_->InFlight().Reset(); };
    // Reuses the menu handler, so a text file being sent is stopped exactly as the Stop menu item
    // would stop it. When TextSending is off, nothing happens.
    context.stopTextFileSending = [this] {
        if (TextSending) {
            mnuFilesStopSaveSendClick();
        }
    };
    // closeOpenFiles and linkEnded both tell the transfer that the link is gone. They differ only
    // in passing Failed or Ended, and each does nothing while no transfer exists.
    context.closeOpenFiles = [this] {
        if (transfer_) {
            transfer_->LinkGone(LinkEnd::Failed);
        }
    };
    context.linkEnded = [this] {
        if (transfer_) {
            transfer_->LinkGone(LinkEnd::Ended);
        }
    };
    context.amplitudeUpdate = [this] {
        // previousLevels is a member, so the levels from one update are kept and passed on to the
        // next.
        AmplitudeUpdate(*AmplitudeTuneFrm, records.amplitude, previousLevels);
    };
    context.tuningOffsetUpdate = [this] {
        TuningOffsetUpdate(*FrequencyTuneFrm, records.tuningOffset, nullptr);
    };
    context.statisticsUpdate = [this] {
        StatisticsUpdate(*MirvolStatisticsFrm, *FrequencyTuneFrm, records.statistics);
    };
    // ModulationUpdate returns an optional text. The bias pane is written only when a text comes
    // back.
    context.modulationUpdate = [this] {
        if (auto text = ModulationUpdate(*MirvolStatisticsFrm, statistics, records.modulation,
                                         linkStatus.linkEstablished)) {
            SetStatusPane(kBiasPane, *text);
        }
    };
    context.statisticsSaving = [this] { return statistics.saving; };
    // The time stamp is the local time of day taken from the UTC clock at the moment the lines are
    // written.
    context.statisticsLineWriter = [this] {
        WriteStatisticsLines(statistics, records.statistics, records.modulation, folders_.home,
                             terminal.OperatingMode, linkStatus.linkEstablished, settings.MYCALL,
                             settings.HISCALL, env_.clock->UtcNow().toLocalTime().time(),
                             *env_.dialogs);
    };
    decoder_ = std::make_unique<StatusDecoder>(context);

    // Files: statistics to disk.
    mnuFilesSaveStatistics = new QAction(QStringLiteral("Save statistics to &disk..."), this);
    // Stop starts disabled. StatsBox receives both actions, together with the transmit pane and
    // setPane, and manages their state from then on.
    mnuFilesStopSaveSend = new QAction(QStringLiteral("S&top disk save/send"), this);
    mnuFilesStopSaveSend->setEnabled(false);
    // Both items go in just before the saveconfig item.
    mnuFiles->insertActions(saveconfig, {mnuFilesSaveStatistics, mnuFilesStopSaveSend});
    StatsBox = new TStatsBox(this, statistics, *env_.dialogs, folders_.home,
                             {mnuFilesSaveStatistics, mnuFilesStopSaveSend, reTXData, setPane});
    connect(mnuFilesSaveStatistics, &QAction::triggered, this,
            [this] { StatsBox->mnuFilesSaveStatisticsClick(env_.clock->UtcNow().toLocalTime()); });

    // Views: the echo switch and the tool windows.
    connect(mnuViewEchoData, &QAction::triggered, this,
            [this] { mnuViewEchoData->setChecked(ToggleEchoEnable(settings)); });
    // The three tool windows share one toggle, and each toggle marks the configuration as changed.
    const std::pair<QAction*, QWidget*> toggles[] = {{mnuViewAmpTune, AmplitudeTuneFrm},
                                                     {mnuViewFreqTune, FrequencyTuneFrm},
                                                     {mnuViewMirvolStat, MirvolStatisticsFrm}};
    for (const auto& [item, window] : toggles) {
        connect(item, &QAction::triggered, this,
                [this, item, window] { ToggleToolWindow(*window, *item, ConfigChanged); });
    }
    // The sound card tuning window joins only the untick-on-close list. No toggle handler is
    // connected for it here.
    const std::pair<QAction*, ToolWindow*> closable[] = {{mnuViewAmpTune, AmplitudeTuneFrm},
                                                         {mnuViewFreqTune, FrequencyTuneFrm},
                                                         {mnuViewMirvolStat, MirvolStatisticsFrm},
                                                         {mnuSoundCardTune, SoundTuneFrm}};
    for (const auto& [item, window] : closable) {
        UntickOnClose(*window, *item, ConfigChanged);
    }

    // Configure: screen settings.
    mnuConfigureScreenSettings = mnuConfigure->addAction(QStringLiteral("&Screen Settings..."));
    // The Screen Settings item does nothing while FontForm is null.
    connect(mnuConfigureScreenSettings, &QAction::triggered, this, [this] {
        if (FontForm != nullptr) {
            FontForm->ShowModal();
        }
    });

    // Special: clearing the panes.
    QAction* first = mnuSpecial->actions().isEmpty() ? nullptr : mnuSpecial->actions().first();
    mnuSpecialClearAll = new QAction(QStringLiteral("Clear &All"), this);
    mnuSpecialClearRX = new QAction(QStringLiteral("Clear &RX"), this);
    mnuSpecialClearTX = new QAction(QStringLiteral("Clear &TX"), this);
    // The items go before the menu's first existing action. When the menu is empty, first is null
    // and Qt appends them instead.
    mnuSpecial->insertActions(first, {mnuSpecialClearAll, mnuSpecialClearRX, mnuSpecialClearTX});
    connect(mnuSpecialClearAll, &QAction::triggered, this, [this] {
        // The display is flushed before the panes are emptied, so its pending work is done before
        // the clear and not after it.
        display_->Flush();
        ClearAll(Clearing());
    });
    connect(mnuSpecialClearRX, &QAction::triggered, this, [this] {
        display_->Flush();
        ClearRX(Clearing());
    });
    // Clearing only the transmit pane does not flush the receive display first.
    connect(mnuSpecialClearTX, &QAction::triggered, this, [this] { ClearTX(Clearing()); });
    // Each time the Special menu opens, the focus moves to the transmit pane.
    connect(mnuSpecial, &QMenu::aboutToShow, this, [this] { reTXData->setFocus(); });

    // Runs last, because the edit handlers use pump_ and display_, which are made above.
    CreateEditAndViewItems();
}

QTextEdit* TForm1::EditTarget() const {
    // Only the two panes are edit targets. With any other widget focused, every Edit item does
    // nothing.
    QWidget* focused = QApplication::focusWidget();
    if (focused == reRXData || focused == reTXData) {
        return static_cast<QTextEdit*>(focused);
    }
    return nullptr;
}

QToolBar* TForm1::CurrentToolBar() const {
    // The broadcast and unproto variants share the tool bar of their linked mode. Any other mode
    // gets null, so the Tool Bar item then only changes the stored setting.
    switch (terminal.OperatingMode) {
    case kModeMirvol:
    case kModeMirvolBroadcast:
        return MVLToolBar;
    case kModeAmtor:
    case kModeAmtorBroadcast:
        return AmtorToolBar;
    case kModePMode:
    case kModePModeUnproto:
        return PModeToolBar;
    case kModeBaudot:
        return BaudotToolBar;
    case kModeAscii:
        return AsciiToolBar;
    case kModePsk31:
        return PSKToolBar;
    default:
        return nullptr;
    }
}

void TForm1::CreateEditAndViewItems() {
    // Edit: the focused pane's own clipboard and undo. In the transmit pane nothing may change
    // text that has already gone to the modem.
    auto item = [this](const char* caption, QKeySequence::StandardKey key) {
        auto* action = mnuEdit->addAction(QLatin1String(caption));
        action->setShortcut(key);
        // The panes take these keys themselves while they have the focus.
        action->setShortcutContext(Qt::WidgetShortcut);
        return action;
    };
    Undo1 = item("&Undo", QKeySequence::Undo);
    mnuEdit->addSeparator();
    Cut1 = item("Cu&t", QKeySequence::Cut);
    Copy1 = item("&Copy", QKeySequence::Copy);
    Paste1 = item("&Paste", QKeySequence::Paste);
    mnuEdit->addSeparator();
    selectAll1 = item("Se&lect All", QKeySequence::SelectAll);
    // Counts only for the transmit pane. It asks GuardKey about the key at the caret against the
    // pump's sent position, and any verdict other than Allow means the edit would touch text
    // already released to the modem.
    auto changesReleasedText = [this](QTextEdit* pane, int key) {
        return pane == reTXData && GuardKey(key, true, CaretPlaceOf(*reTXData),
                                            pump_->SentPosition()) != KeyVerdict::Allow;
    };
    // Undo can reach any earlier edit. In the transmit pane it is therefore offered only while
    // nothing has been sent, that is while SentPosition is 0.
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] {
        QTextEdit* pane = EditTarget();
        Undo1->setEnabled(pane != nullptr && pane->document()->isUndoAvailable() &&
                          (pane != reTXData || pump_->SentPosition() == 0));
    });
    // The same test used for enabling is applied again before the undo runs.
    connect(Undo1, &QAction::triggered, this, [this] {
        if (QTextEdit* pane = EditTarget();
            pane != nullptr && (pane != reTXData || pump_->SentPosition() == 0)) {
            pane->undo();
        }
    });
    connect(Cut1, &QAction::triggered, this, [this, changesReleasedText] {
        QTextEdit* pane = EditTarget();
        if (pane == nullptr) {
            return;
        }
        // A cut that would change text already released is refused with a beep, and the pane is
        // left as it was.
        if (changesReleasedText(pane, Qt::Key_X)) {
            env_.sound->Beep();
            return;
        }
        // The focus goes back to the pane before cutting, since the menu may have held it.
        pane->setFocus();
        pane->cut();
    });
    connect(Copy1, &QAction::triggered, this, [this] {
        if (QTextEdit* pane = EditTarget()) {
            // Flushing first means the copy is taken only after the display's pending work is
            // done.
            display_->Flush();
            pane->copy();
        }
    });
    connect(Paste1, &QAction::triggered, this, [this, changesReleasedText] {
        QTextEdit* pane = EditTarget();
        if (pane == nullptr) {
            return;
        }
        // Paste follows the same rule as Cut. It is refused with a beep when it would change text
        // already released.
        if (changesReleasedText(pane, Qt::Key_V)) {
            env_.sound->Beep();
            return;
        }
        pane->paste();
    });
    connect(selectAll1, &QAction::triggered, this, [this] {
        if (QTextEdit* pane = EditTarget()) {
            display_->Flush();
            pane->selectAll();
        }
    });

    // Views: the tool bar and the status bar.
    mnuViewToolBar = new QAction(QStringLiteral("T&ool Bar"), this);
    mnuViewStatusBar = new QAction(QStringLiteral("&Status Bar"), this);
    // Both items start ticked, so the bars start out shown.
    for (QAction* a : {mnuViewToolBar, mnuViewStatusBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    mnuView->insertActions(mnuViewEchoData, {mnuViewToolBar, mnuViewStatusBar});
    // Besides showing or hiding the status bar, it stores the choice in settings and marks the
    // configuration as changed so it can be saved.
    connect(mnuViewStatusBar, &QAction::triggered, this, [this](bool checked) {
        settings.StatusBar = checked;
        StatusBar1->setVisible(checked);
        ConfigChanged = true;
    });
    connect(mnuViewToolBar, &QAction::triggered, this, [this](bool checked) {
        settings.ToolBar = checked;
        // Only the tool bar of the current mode is shown or hidden. The setting is stored whatever
        // the mode.
        if (QToolBar* bar = CurrentToolBar()) {
            bar->setVisible(checked);
        }
        ConfigChanged = true;
    });
}

} // namespace tarvis
