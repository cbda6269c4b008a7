/*
 * Turns the two kinds of MIRVOL status record into text. Statistics reports fill the window's
 * local and remote figure boxes and steer the frequency tuner. Modulation reports fill the
 * modulation boxes, raise the fastest bias in StatisticsState and, while saving is on, append one
 * line per end to the .TST file. TStatsBox drives the saving side: the menu command names the file
 * and turns saving on, OK writes the header and sets headerWritten, and only then does
 * WriteStatisticsLines write anything. Cancel and failures turn saving off through
 * StopStatisticsSaving.
 */
#include "tuning/Mirvolstat.h"

#include "platform/Centring.h"
#include "platform/Dialogs.h"
#include "tuning/Freqtune.h"
#include "tuning/ToolWindows.h"

#include <QAction>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <utility>

namespace tarvis {

namespace {

// Offsets of each figure within one end's seven bytes; offsets 0 and 2 are read by neither
// ShowFigures nor StatisticsLine.
constexpr int kSnr = 1, kFreq = 3, kTput = 4, kPhase = 5, kEcc = 6;
// The remote end's figures stand seven bytes after the local end's.
constexpr int kRemote = 7;

// Bits 2 to 5 of the byte: 0x2C >> 2 is 11, and 11 & 0x0F is 11, which ModulationName gives as
// 16P4A.
int ModulationCode(std::uint8_t byte) {
    return (byte >> 2) & 0x0F;
}

QString EccText(std::uint8_t byte) {
    return byte <= 100 ? QString::number(byte) : QStringLiteral("XX");
}

void ShowFigures(const StatisticsRecord& r, int base, QLineEdit* snr, QLineEdit* freq,
                 QLineEdit* tput, QLineEdit* phase, QLineEdit* ecc) {
    const auto at = [&](int index) { return r[static_cast<std::size_t>(base + index)]; };
    // The window shows half the SNR byte, rounded down: 37 shows as 18. The file line keeps the
    // unhalved byte.
    snr->setText(QString::number(at(kSnr) / 2));
    freq->setText(QString::number(SignedByte(at(kFreq))));
    tput->setText(QString::number(at(kTput)));
    phase->setText(QString::number(at(kPhase)));
    ecc->setText(EccText(at(kEcc)));
}

void ShowModulation(QLineEdit* box, std::uint8_t byte) {
    const int code = ModulationCode(byte);
    // Codes 12 to 15 leave the box as it was instead of clearing it.
    if (code <= 11) {
        box->setText(ModulationName(code));
    }
}

bool AppendToFile(const QString& path, const QByteArray& line) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    // The file is closed when it goes out of scope; success needs every byte of the line written.
    return file.write(line) == line.size();
}

} // namespace

QString ModulationName(int code) {
    static const char* const kNames[] = {"",     "CWID", "2DFSM", "4DPSM", "FSM",   "2DPSM",
                                         "BPSM", "QPSM", "8PSM",  "8P2A",  "16PSM", "16P4A"};
    if (code < 0 || code > 11) {
        return {};
    }
    return QLatin1String(kNames[code]);
}

QString BiasName(int code) {
    switch (code) {
    case 0:
        return QStringLiteral("ROBUST");
    case 1:
        return QStringLiteral("NORMAL");
    case 2:
        return QStringLiteral("FAST");
    default:
        return {};
    }
}

QString StatisticsFileName(const QDateTime& localTime) {
    return localTime.toString(QStringLiteral("MMddHHmm")) + QStringLiteral(".TST");
}

void StatisticsUpdate(TMirvolStatisticsFrm& form, TFrequencyTuneFrm& tune,
                      const StatisticsRecord& record) {
    ShowFigures(record, 0, form.MySNRBox, form.MyFreqBox, form.MyTPUTBox, form.MyPHSBox,
                form.MyECCBox);
    ShowFigures(record, kRemote, form.HisSNRBox, form.HisFreqBox, form.HisTPUTBox, form.HisPHSBox,
                form.HisECCBox);
    // The tuner is moved by the remote end's frequency byte, not the local one.
    MirvolFrequencyUpdate(tune, SignedByte(record[kRemote + kFreq]));
}

std::optional<QString> ModulationUpdate(TMirvolStatisticsFrm& form, StatisticsState& state,
                                        const ModulationRecord& record, bool linkEstablished) {
    ShowModulation(form.MyModBox, record[0]);
    ShowModulation(form.HisModBox, record[2]);
    // Bias code 3 names no bias; counting it would blank the bias pane for good.
    const int bias = record[2] & 0x03;
    // The bias only rises: a report of 0 after one of 2 leaves fastestBias at 2, and nothing here
    // lowers it.
    if (bias <= 2 && bias > state.fastestBias) {
        state.fastestBias = bias;
    }
    // Without a link no text is returned and the caller's bias pane is not rewritten, though the
    // bias is still counted.
    if (!linkEstablished) {
        return std::nullopt;
    }
    return BiasName(state.fastestBias);
}

QByteArray StatisticsHeader(const QString& fileName, const QString& frequency, const QString& name,
                            const QString& other) {
    QByteArray header = fileName.toUtf8() + "\r\n";
    header += "Frequency: " + frequency.toUtf8() + "\tName: " + name.toUtf8() +
              "\tOther: " + other.toUtf8() + "\r\n";
    // The columns follow StatisticsLine's order: time, call, modulation name, then the five
    // figures.
    header += "Time(hhmmss),Call,MOD,SNR,Freq,TPUT,Phase,ECC\r\n\r\n";
    return header;
}

QByteArray StatisticsLine(const StatisticsRecord& statistics, const ModulationRecord& modulation,
                          bool local, const QString& call, const QTime& localTime) {
    const int base = local ? 0 : kRemote;
    const auto figure = [&](int index) {
        // Each figure is masked to seven bits, so 0xC8 becomes 72; the frequency is written
        // without SignedByte and the SNR unhalved, unlike in the window.
        return QByteArray::number(statistics[static_cast<std::size_t>(base + index)] & 0x7F);
    };
    // The local end's modulation is byte 0 and the remote end's byte 2, as in ModulationUpdate.
    const std::uint8_t code = modulation[local ? 0 : 2];
    QByteArray line = localTime.toString(QStringLiteral("HHmmss")).toUtf8();
    line += ',' + call.toUtf8();
    line += ',' + ModulationName(ModulationCode(code)).toUtf8();
    for (int index : {kSnr, kFreq, kTput, kPhase, kEcc}) {
        line += ',' + figure(index);
    }
    line += "\r\n";
    return line;
}

void WriteStatisticsLines(StatisticsState& state, const StatisticsRecord& statistics,
                          const ModulationRecord& modulation, const QString& homeFolder,
                          int operatingMode, bool linkEstablished, const QString& myCall,
                          const QString& hisCall, const QTime& localTime, Dialogs& dialogs) {
    // All four conditions must hold; outside mode 1 or with no link the report still updates the
    // window but writes nothing.
    if (!state.saving || !state.headerWritten || operatingMode != 1 || !linkEstablished) {
        return;
    }
    const QString path = homeFolder + state.fileName;
    // Because of the &&, the remote line is only appended after its local line was written whole.
    const bool written =
        AppendToFile(path, StatisticsLine(statistics, modulation, true, myCall, localTime)) &&
        AppendToFile(path, StatisticsLine(statistics, modulation, false, hisCall, localTime));
    // writeFailureTold is cleared only when a new file is named, so the operator is told once per
    // file however many reports fail.
    if (written || state.writeFailureTold) {
        return;
    }
    // Saving goes on, as the window does: the disk may have room again for the next report.
    state.writeFailureTold = true;
    dialogs.MessageBox(
        QStringLiteral("Could not write to the statistics file %1.\n\nThe statistics are still "
                       "shown; what cannot be written is lost.")
            .arg(path),
        QStringLiteral("ERROR"), BoxButtons::Ok, BoxIcon::Stop);
}

void StopStatisticsSaving(StatisticsState& state) {
    // fileName and fastestBias are left as they are.
    state.saving = false;
    state.headerWritten = false;
}

TStatsBox::TStatsBox(QWidget* mainWindow, StatisticsState& state, Dialogs& dialogs,
                     QString homeFolder, Links links)
    : QGroupBox(QStringLiteral("Statistics File Header"), mainWindow), state_(state),
      dialogs_(dialogs), homeFolder_(std::move(homeFolder)), links_(std::move(links)) {
    setObjectName(QStringLiteral("StatsBox"));
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    const auto edit = [&](const QString& caption, int row) {
        auto* label = new QLabel(caption, this);
        auto* box = new QLineEdit(this);
        label->setBuddy(box);
        box->setAccessibleName(caption);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        // Enter in any of the fields is the default button.
        connect(box, &QLineEdit::returnPressed, this, [this] { StatsOKClick(); });
        return box;
    };
    edStatsFreq = edit(QStringLiteral("Frequency"), 0);
    edStatsName = edit(QStringLiteral("Name"), 1);
    edStatsOther = edit(QStringLiteral("Other"), 2);
    auto* buttons = new QHBoxLayout;
    StatsOK = new QPushButton(QStringLiteral("&OK"), this);
    StatsOK->setDefault(true);
    Button6 = new QPushButton(QStringLiteral("C&ancel"), this);
    buttons->addStretch();
    buttons->addWidget(StatsOK);
    buttons->addWidget(Button6);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(StatsOK, &QPushButton::clicked, this, [this] { StatsOKClick(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    // The shortcut acts only while the focus is inside the box, so Escape elsewhere in the main
    // window does not cancel it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { Button6Click(); });
    setFixedSize(300, 150);
    hide();
}

void TStatsBox::mnuFilesSaveStatisticsClick(const QDateTime& localNow) {
    // Two requests within the same minute give the same name, and StatsOKClick truncates, so the
    // later header replaces the earlier file.
    state_.fileName = StatisticsFileName(localNow);
    state_.headerWritten = false;
    state_.writeFailureTold = false;
    links_.setStatusPane(kStatisticsFilePane, QStringLiteral("Saving: ") + state_.fileName);
    if (QWidget* owner = parentWidget()) {
        CentreOnWindow(*this, *owner);
    }
    show();
    raise();
    edStatsFreq->setFocus();
    links_.mnuFilesStopSaveSend->setEnabled(true);
    links_.mnuFilesSaveStatistics->setEnabled(false);
    // Saving is set here with headerWritten cleared, so WriteStatisticsLines stays silent until OK
    // writes the header.
    state_.saving = true;
}

void TStatsBox::StatsOKClick() {
    const QString path = homeFolder_ + state_.fileName;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Fail(QStringLiteral("Could not create the statistics file %1: %2")
                 .arg(path, file.errorString()));
        return;
    }
    const QByteArray header = StatisticsHeader(state_.fileName, edStatsFreq->text(),
                                               edStatsName->text(), edStatsOther->text());
    // The header counts as written only when the whole buffer was accepted and flushed; a short
    // write goes to Fail.
    const bool written = file.write(header) == header.size() && file.flush();
    file.close();
    if (!written) {
        Fail(QStringLiteral("Could not write the statistics file %1.").arg(path));
        return;
    }
    links_.setStatusPane(kStatisticsFilePane, state_.fileName);
    state_.saving = true;
    state_.headerWritten = true;
    links_.mnuFilesStopSaveSend->setEnabled(true);
    Close();
}

void TStatsBox::Button6Click() {
    // Nothing is saved: the pane no longer names the file.
    StopStatisticsSaving(state_);
    links_.setStatusPane(kStatisticsFilePane, QString());
    Close();
}

void TStatsBox::Fail(const QString& message) {
    // Saving is off again, and the pane no longer claims a file is being written.
    hide();
    StopStatisticsSaving(state_);
    links_.setStatusPane(kStatisticsFilePane, QString());
    dialogs_.MessageBox(message, QStringLiteral("ERROR"), BoxButtons::Ok, BoxIcon::Stop);
}

void TStatsBox::Close() {
    hide();
    // transmitPane is optional in Links; when it is null the focus is left where it is.
    if (links_.transmitPane != nullptr) {
        links_.transmitPane->setFocus();
    }
}

} // namespace tarvis
