/*
 * Builds and runs the modal call dialog: an editable call list sorted without regard to case, two
 * radio buttons whose captions and meaning depend on the operating mode, and a waveform panel that
 * appears only at the tallest dialog height. Prepare runs before each showing. It refills the list
 * from the mode's stored list text, sets the buttons and heights, and restores the entry used at
 * the last Call. Keys typed into the call box are upper-cased and mark the text as typed, so
 * butCallClick first stores the new call in the settings list, then sends the mode's call command
 * through the mode window and accepts the dialog. The MIRVOL radio buttons send their call-type
 * command as soon as they are clicked.
 */
#include "modes/CallPanel.h"
#include "config/ConfigFile.h"
#include "config/Utils.h"
#include "modes/ToolBars.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <algorithm>

namespace tarvis {

namespace {

// The modulation codes, in the same order as the entries added to WaveFormatList; WaveformCode
// indexes this table by the list's current index.
constexpr std::uint8_t kWaveformCodes[] = {0x99, 0x9D, 0xE1, 0xE5, 0xE9, 0xED};

// The dialog's heights: without radio buttons, with them, and with the waveform panel.
constexpr int kPlainHeight = 120;
// Each bevel height goes with the dialog height above it: 83 with 120, and 97 with both 135 and
// 340.
constexpr int kPlainBevel = 83;
constexpr int kPathHeight = 135;
constexpr int kPathBevel = 97;
constexpr int kManualHeight = 340;
// Panel1 starts this far down, and its height is kManualHeight - kPanelTop - 10 = 200, so only a
// dialog at least 330 high shows it.
constexpr int kPanelTop = 130;
constexpr int kDialogWidth = 290;

// The call box keeps its list in alphabetical order without regard to case.
void SortCalls(QStringList& calls) {
    // The stable sort keeps calls that differ only in case in their earlier order.
    std::stable_sort(calls.begin(), calls.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

Bytes CallText(const QString& call) {
    // The modem commands carry the call as Latin-1 bytes.
    return call.toLatin1().toStdString();
}

// The tool tip has the form "<his call> de <my call>"; a null button is skipped.
void SetHint(QAction* button, const QString& his, const QString& mine) {
    if (button != nullptr) {
        button->setToolTip(his + QStringLiteral(" de ") + mine);
    }
}

// Makes a caption label at x 12 and a value label at x 140 on the same row. Only the value label
// is returned so its text can be changed later; the caption label stays owned by parent.
QLabel* FixedLabel(QWidget* parent, const char* caption, const char* value, int top) {
    auto* name = new QLabel(QLatin1String(caption), parent);
    name->setGeometry(12, top, 120, 20);
    auto* label = new QLabel(QLatin1String(value), parent);
    label->setGeometry(140, top, 80, 20);
    return label;
}

} // namespace

// Any index outside the table, including -1 for an empty selection, yields the first code instead
// of reading past the array.
std::uint8_t WaveformCode(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kWaveformCodes))) {
        return kWaveformCodes[0];
    }
    return kWaveformCodes[index];
}

// The dialog starts at the plain height with Panel1 hidden; Prepare sets the real layout for the
// mode.
TCallPanel::TCallPanel(QWidget* parent, ModeWindow& w, Dialogs& dialogs)
    : QDialog(parent), w_(w), dialogs_(dialogs) {
    setObjectName(QStringLiteral("CallPanel"));
    setWindowTitle(QStringLiteral("Select call"));
    setModal(true);
    setFixedSize(kDialogWidth, kPlainHeight);

    CallBevel = new QFrame(this);
    CallBevel->setFrameShape(QFrame::Box);
    CallBevel->setFrameShadow(QFrame::Sunken);
    CallBevel->setGeometry(8, 8, 190, kPlainBevel);

    CallBox = new QComboBox(this);
    CallBox->setObjectName(QStringLiteral("CallBox"));
    CallBox->setEditable(true);
    // The box itself never adds typed text to its list; AddTypedCall does that, keeping the list
    // sorted.
    CallBox->setInsertPolicy(QComboBox::NoInsert);
    CallBox->setGeometry(20, 22, 166, 24);
    // The filter lets eventFilter upper-case each printable key before the line edit sees it.
    CallBox->lineEdit()->installEventFilter(this);

    butLongPath = new QRadioButton(QStringLiteral("Long path"), this);
    butLongPath->setGeometry(20, 62, 85, 22);
    butShortPath = new QRadioButton(QStringLiteral("Short path"), this);
    butShortPath->setGeometry(108, 62, 85, 22);
    butShortPath->setChecked(true);
    connect(butLongPath, &QRadioButton::clicked, this, &TCallPanel::butLongPathClick);
    connect(butShortPath, &QRadioButton::clicked, this, &TCallPanel::butShortPathClick);

    butCall = new QPushButton(QStringLiteral("Call"), this);
    butCall->setGeometry(206, 10, 75, 25);
    // As the default button, Call is what Enter triggers in the dialog.
    butCall->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(206, 42, 75, 25);
    connect(butCall, &QPushButton::clicked, this, &TCallPanel::butCallClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TCallPanel::CancelBtnClick);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    static_cast<QFrame*>(Panel1)->setFrameShape(QFrame::StyledPanel);
    // The panel is 290 - 16 = 274 wide and 200 high from y 130, so its bottom sits 10 pixels above
    // the manual height.
    Panel1->setGeometry(8, kPanelTop, kDialogWidth - 16, kManualHeight - kPanelTop - 10);
    auto* waveform = new QLabel(QStringLiteral("Waveform"), Panel1);
    waveform->setGeometry(12, 12, 120, 20);
    WaveFormatList = new QComboBox(Panel1);
    WaveFormatList->setObjectName(QStringLiteral("WaveFormatList"));
    WaveFormatList->setEditable(true);
    WaveFormatList->setInsertPolicy(QComboBox::NoInsert);
    WaveFormatList->addItems({QStringLiteral("BPSM"), QStringLiteral("QPSM"),
                              QStringLiteral("8PSM"), QStringLiteral("8P2A"),
                              QStringLiteral("16PSM"), QStringLiteral("16P4A")});
    // At first no entry is selected and only the text is shown; Prepare later selects entry 0
    // while the index is still -1.
    WaveFormatList->setCurrentIndex(-1);
    WaveFormatList->setEditText(QStringLiteral("BPSM"));
    WaveFormatList->setGeometry(140, 10, 110, 24);
    CodeEfficiencyLabel = FixedLabel(Panel1, "Code efficiency", "60%", 50);
    BlockSizeLabel = FixedLabel(Panel1, "Block size", "85", 80);
    BaseRateLabel = FixedLabel(Panel1, "Base rate", "125", 110);
    ActualRateLabel = FixedLabel(Panel1, "Actual", "75", 140);
    // Hidden until SetHeights gives the dialog room for it.
    Panel1->hide();
}

// Sets the dialog height and the bevel around the call box together; the panel's visibility
// follows from the height.
void TCallPanel::SetHeights(int dialog, int bevel) {
    setFixedHeight(dialog);
    CallBevel->resize(CallBevel->width(), bevel);
    // The waveform panel lies below the smaller heights and shows only where it fits whole.
    Panel1->setVisible(dialog >= kPanelTop + Panel1->height());
}

// TextToList splits the stored list text, and the list is sorted before display so the positions
// match the order AddTypedCall keeps.
void TCallPanel::FillCallList(const QString& listText) {
    QStringList calls = TextToList(listText);
    SortCalls(calls);
    CallBox->clear();
    CallBox->addItems(calls);
    // An empty list leaves no entry selected and clears the edit text, so no text from an earlier
    // list remains in the box.
    CallBox->setCurrentIndex(calls.isEmpty() ? -1 : 0);
    if (calls.isEmpty()) {
        CallBox->setEditText(QString());
    }
}

void TCallPanel::Prepare() {
    // AMTOR reads its own stored list; every other mode uses HISCALLLIST.
    const int mode = w_.terminal.OperatingMode;
    FillCallList(mode == kModeAmtor ? w_.settings.HISCALL476LIST : w_.settings.HISCALLLIST);
    if (mode == kModeMirvol) {
        butLongPath->setText(QStringLiteral("Adaptive"));
        butShortPath->setText(QStringLiteral("Manual"));
        butLongPath->show();
        butShortPath->show();
        // MIRVOL reuses the two path buttons as Adaptive (long) and Manual (short). CallType picks
        // which one is checked and whether the dialog opens tall enough for the waveform panel.
        if (CallType == kCallManual) {
            butShortPath->setChecked(true);
            SetHeights(kManualHeight, kPathBevel);
        } else {
            butLongPath->setChecked(true);
            SetHeights(kPathHeight, kPathBevel);
        }
    } else if (mode == kModePMode) {
        butLongPath->setText(QStringLiteral("Long path"));
        butShortPath->setText(QStringLiteral("Short path"));
        butLongPath->show();
        butShortPath->show();
        // P-Mode opens on Short path each time, whatever was chosen at the last call.
        butShortPath->setChecked(true);
        SetHeights(kPathHeight, kPathBevel);
    } else {
        butLongPath->hide();
        butShortPath->hide();
        SetHeights(kPlainHeight, kPlainBevel);
    }
    // The last Call's entry is restored only while the terminal marks it valid and it lies inside
    // the freshly filled list; otherwise the entry chosen by FillCallList stays. The flag is set
    // again afterwards.
    if (w_.terminal.CallIndexValid && CallListIndex >= 0 && CallListIndex < CallBox->count()) {
        CallBox->setCurrentIndex(CallListIndex);
    }
    w_.terminal.CallIndexValid = true;
    // A manual call with no waveform chosen would carry no modulation the modem knows, so the
    // list shows and holds its first entry until the operator picks another.
    if (WaveFormatList->currentIndex() < 0) {
        WaveFormatList->setCurrentIndex(0);
    }
}

// Outside MIRVOL the button only changes the radio state, which butCallClick reads for P-Mode.
void TCallPanel::butLongPathClick() {
    if (w_.terminal.OperatingMode != kModeMirvol) {
        return;
    }
    // Choosing adaptive tells the modem at once and shrinks the dialog to 135, which hides the
    // waveform panel.
    CallType = kCallAdaptive;
    w_.sendCommand(Command(kCmdMirvolCallAdaptive));
    SetHeights(kPathHeight, kPathBevel);
}

void TCallPanel::butShortPathClick() {
    if (w_.terminal.OperatingMode != kModeMirvol) {
        return;
    }
    // Manual grows the dialog to 340, the only height at which the waveform panel shows.
    CallType = kCallManual;
    w_.sendCommand(Command(kCmdMirvolCallManual));
    SetHeights(kManualHeight, kPathBevel);
}

void TCallPanel::CancelBtnClick() {
    // Cancel sends the adaptive call-type command before the dialog closes as rejected.
    w_.sendCommand(Command(kCmdMirvolCallAdaptive));
    reject();
}

void TCallPanel::FormShow() {
    // The call box gets focus on each showing so the operator can type the call at once.
    CallBox->setFocus();
}

void TCallPanel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TCallPanel::keyPressEvent(QKeyEvent* event) {
    // Esc is the Cancel button's key.
    if (event->key() == Qt::Key_Escape) {
        // Sending Esc through the button makes it send the same command as Cancel; the base
        // handler would only reject.
        CancelBtn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only key presses in the call box's line edit are handled here; everything else goes to the base
// filter.
bool TCallPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CallBox->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Printable text is inserted upper-cased and the event is consumed, so the original key
        // never reaches the line edit; keys with no printable text, such as the arrows, pass
        // through. Example: typing "a" inserts "A" and sets CallTyped.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            CallTyped = true;
            CallBox->lineEdit()->insert(text.toUpper());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Adds the call box text to the mode's stored list when it isn't listed yet. In AMTOR the call
// must also be at most five characters long; longer AMTOR calls are used without being stored.
void TCallPanel::AddTypedCall() {
    const QString text = CallBox->currentText();
    // MatchFixedString compares without regard to case, so a call already listed in any case
    // returns here with nothing stored.
    if (CallBox->findText(text, Qt::MatchFixedString) >= 0) {
        return;
    }
    const bool amtor = w_.terminal.OperatingMode == kModeAmtor;
    // Example: in AMTOR a five-character call is stored, while a seven-character one skips to the
    // end, where only the flag is cleared and the configuration marked changed.
    if (!amtor || text.size() <= 5) {
        QStringList calls;
        for (int i = 0; i < CallBox->count(); ++i) {
            calls << CallBox->itemText(i);
        }
        // While the other station's call is still the factory one the list holds only that
        // placeholder, which the first real call replaces. Only the placeholder goes, so a
        // call the operator stored is never lost.
        const QString placeholder = amtor ? QStringLiteral("SCALL") : QStringLiteral("HISCALL");
        const QString& current = amtor ? w_.settings.HISCALL476 : w_.settings.HISCALL;
        if (current == placeholder) {
            calls.removeOne(placeholder);
        }
        calls << text;
        SortCalls(calls);
        // ListToText gives the text that would be stored, and its length, not the number of calls,
        // is checked against kListCapacity.
        const QString listText = ListToText(calls);
        if (listText.size() > kListCapacity) {
            // The configuration file keeps a list only this long: a longer one would lose its
            // last calls at the next start. The call is made all the same.
            dialogs_.MessageBox(
                QStringLiteral("The call list is full: %1 is called but not stored.\n\n"
                               "Delete calls from the list on the configuration pages to make "
                               "room.")
                    .arg(text),
                QStringLiteral("Call list"), BoxButtons::Ok, BoxIcon::Information);
            // Clearing the flag keeps the next Call from trying to store the same call again.
            CallTyped = false;
            return;
        }
        (amtor ? w_.settings.HISCALL476LIST : w_.settings.HISCALLLIST) = listText;
        CallBox->clear();
        CallBox->addItems(calls);
        CallBox->setCurrentIndex(static_cast<int>(calls.indexOf(text)));
    }
    CallTyped = false;
    // Set also when nothing was stored, such as for a long AMTOR call.
    w_.configChanged = true;
}

void TCallPanel::butCallClick() {
    if (CallTyped) {
        // A typed call is stored first, so the index taken below refers to the refilled list.
        AddTypedCall();
    }
    const int mode = w_.terminal.OperatingMode;
    ModeToolBars& b = w_.bars;
    Settings& s = w_.settings;
    // Every mode except Baudot and ASCII enables the three panic buttons.
    if (mode != kModeBaudot && mode != kModeAscii) {
        SetEnabled(b.butMVLPanic, true);
        SetEnabled(b.butPModePanic, true);
        SetEnabled(b.butAmtorPanic, true);
    }
    const QString text = CallBox->currentText();
    const int index = CallBox->currentIndex();
    // A typed call that isn't selected is looked up by its text. The result is -1 when it isn't in
    // the list, and Prepare then leaves the first entry selected.
    CallListIndex = index >= 0 ? index : CallBox->findText(text, Qt::MatchFixedString);

    switch (mode) {
    case kModeMirvol:
        // A manual MIRVOL call sends the chosen waveform's modulation code before the call itself.
        if (CallType == kCallManual) {
            w_.sendCommand(
                ByteCommand(kCmdModulation, WaveformCode(WaveFormatList->currentIndex())));
        }
        s.HISCALL = text;
        // The connect bias "ROBUST", in any case, picks the robust call command; any other value
        // picks the normal one.
        w_.sendCommand(
            TextCommand(s.ConnectBias.compare(QLatin1String("ROBUST"), Qt::CaseInsensitive) == 0
                            ? kCmdMirvolCallRobust
                            : kCmdMirvolCall,
                        CallText(s.HISCALL)));
        SetHint(b.butMVLHisDeMY, s.HISCALL, s.MYCALL);
        w_.setStatusPane(1, QStringLiteral("Calling ") + s.HISCALL);
        break;
    case kModeAmtor:
        // AMTOR tells the call's kind by its length: more than five characters goes as the 625
        // call, anything shorter as the 476 call. Example: a four-letter call takes the 476
        // branch.
        if (text.size() > 5) {
            s.HISCALL625 = text;
            w_.sendCommand(TextCommand(kCmdAmtorCall625, CallText(text)));
            SetHint(b.butAmtorHISdeMY, s.HISCALL625, s.MYCALL625);
        } else {
            s.HISCALL476 = text;
            w_.sendCommand(TextCommand(kCmdAmtorCall476, CallText(text)));
            SetHint(b.butAmtorHISdeMY, s.HISCALL476, s.MYCALL476);
        }
        w_.setStatusPane(1, QStringLiteral("Calling ") + text);
        break;
    case kModePMode:
        s.HISCALL = text;
        w_.sendCommand(
            TextCommand(butShortPath->isChecked() ? kCmdPModeCallShort : kCmdPModeCallLong,
                        CallText(s.HISCALL)));
        SetHint(b.butPModeHISdeMY, s.HISCALL, s.MYCALL);
        w_.setStatusPane(1, QStringLiteral("Calling ") + s.HISCALL);
        break;
    case kModeBaudot:
    case kModeAscii:
        s.HISCALL = text;
        // In RTTY the call goes on the air as text, typed into the transmit pane.
        if (w_.reTXData != nullptr) {
            // The text goes in at the pane's cursor, followed by a space for the message.
            w_.reTXData->insertPlainText(s.HISCALL + QStringLiteral(" DE ") + s.MYCALL +
                                         QStringLiteral(" "));
        }
        SetHint(mode == kModeBaudot ? b.butBaudotHISdeMY : b.butAsciiHISdeMY, s.HISCALL, s.MYCALL);
        break;
    default:
        break;
    }
    // BaseMode records the mode the call was made in.
    w_.terminal.BaseMode = w_.terminal.OperatingMode;
    accept();
    // After the dialog closes, focus moves to the transmit pane, ready for typing.
    if (w_.reTXData != nullptr) {
        w_.reTXData->setFocus();
    }
}

} // namespace tarvis
