/*
 * Runs the modem start-up exchange on one serial port in two ways: with the operator at start-up
 * (OpenAndHandshake), or quietly after a port comes back (RestartModem). Both build an Exchange
 * over the caller's context, port name, change flag and identity. The exchange opens a port and
 * starts the I/O threads. It sends set-up commands and polls until the modem reports its firmware
 * status, judges that status, then queries five identification values into ModemIdentity. Every
 * wait polls the receive ring while pumping interface events, and gives up after
 * kModemAnswerLimitSeconds or a stop request.
 */
#include "link/Handshake.h"
#include "link/Commands.h"
#include "link/ModemLink.h"
#include "link/PortNames.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/Sound.h"

#include <optional>

namespace tarvis {

namespace {

const QString kErrorCaption = QStringLiteral("ERROR");
// The maker's support, quoted in the firmware failure messages.
const QString kSupportLines = QStringLiteral("Contact Vantor Communications Corp.\n"
                                             "Telephone +1 555 0100\n"
                                             "www.vantor.example/support");

// Decimal text of v with no padding, used for each half of a version.
QString DigitsOf(int v) {
    return QString::number(v);
}

// One run of the exchange on one port; each step reports whether to go on.
class Exchange {
public:
    // Holds references to the caller's objects, so an Exchange must not outlive them; each public
    // entry point builds one for a single call.
    Exchange(HandshakeContext& c, QString& portName, bool& configChanged, ModemIdentity& identity)
        : c_(c), portName_(portName), configChanged_(configChanged), identity_(identity) {}

    // The quiet exchange with a modem whose port has come back: nothing is asked, every
    // failure closes the port again and says why.
    RestartResult Restart(QString& fault, const std::function<bool()>& stopWaiting) {
        // The quiet flag makes GiveUpOnThisPort, ActOnFirmwareStatus and ReadIdentification return
        // instead of asking the operator or ending the process.
        quiet_ = true;
        stopWaiting_ = stopWaiting;
        c_.status.linkEstablished = false;
        // The framer and ring are cleared before the threads start, so leftover escape state or
        // half-read items from before the power cycle are not taken as answers.
        c_.link.Framer().Restart();
        c_.link.Ring().Reset();
        c_.link.StartIoThreads();
        // Every failure ends here: the threads stop before the port closes, and a pending stop
        // turns any result into Abandoned, so a search cut short by stopWaiting reports Abandoned,
        // not NoAnswer.
        const auto failed = [&](RestartResult result) {
            c_.link.StopIoThreads();
            c_.link.ClosePort();
            return Stopped() ? RestartResult::Abandoned : result;
        };
        // A quiet give-up yields TryAnotherPort or Stopped, never Yes, so both land here.
        if (FindFirmwareStatus() != Found::Yes) {
            return failed(RestartResult::NoAnswer);
        }
        if (!ActOnFirmwareStatus()) {
            // fault_ is filled only on the quiet firmware-fault path, so `fault` is written only
            // for FirmwareFault.
            fault = fault_;
            return failed(RestartResult::FirmwareFault);
        }
        if (!ReadIdentification()) {
            return failed(RestartResult::NoAnswer);
        }
        c_.link.ApplyLineSettings();
        c_.link.Flags().dispatchPaused = false;
        c_.status.normalOperation = true;
        return RestartResult::Back;
    }

    // Only TryAnotherPort loops, and GiveUpOnThisPort has already stored the operator's new port
    // name by then.
    HandshakeResult Run() {
        for (;;) {
            if (!OpenPortOrChooseAnother()) {
                c_.hideMainWindow();
                return HandshakeResult::Cancelled;
            }
            c_.status.linkEstablished = false;
            c_.link.Flags().dispatchPaused = false;
            // The ring is emptied before the threads start, so the status search reads only bytes
            // from this opening.
            c_.link.Ring().Reset();
            c_.link.StartIoThreads();

            switch (FindFirmwareStatus()) {
            case Found::Yes:
                break;
            case Found::TryAnotherPort:
                continue;
            case Found::Ended:
                return HandshakeResult::Ended;
            case Found::Stopped:
                return Stop();
            }
            // A false return means either a stop request or that the process has already been
            // ended, by a dialog path or by the firmware loader, hence Ended unless stopped.
            if (!ActOnFirmwareStatus() || !ReadIdentification()) {
                return Stopped() ? Stop() : HandshakeResult::Ended;
            }
            c_.link.ApplyLineSettings();
            c_.link.Flags().dispatchPaused = false;
            c_.status.normalOperation = true;
            return HandshakeResult::Success;
        }
    }

private:
    enum class Found { Yes, TryAnotherPort, Ended, Stopped };

    // A termination signal came: nothing more is asked, the window goes.
    HandshakeResult Stop() {
        c_.hideMainWindow();
        return HandshakeResult::Cancelled;
    }

    // The configured name is tried first. An empty device path or a failed open asks the operator
    // for a number (preset to 1), and the loop retries it as COMn. Returns false only on cancel,
    // and does not set configChanged_.
    bool OpenPortOrChooseAnother() {
        for (;;) {
            const std::string device =
                ComPortDevice(c_.homeFolder.toStdString(), portName_.toStdString());
            if (!device.empty() && c_.link.OpenPort(device)) {
                return true;
            }
            int number = 1;
            if (!c_.choosePort(number)) {
                return false;
            }
            portName_ = QStringLiteral("COM") + QString::number(number);
        }
    }

    // Whole seconds of UTC time, so the answer limit is counted in calendar seconds.
    std::int64_t Now() { return c_.clock.UtcNow().toSecsSinceEpoch(); }
    // A termination signal came, or the quiet exchange is no longer wanted: every wait ends.
    bool Stopped() const {
        // Either callback may be empty, and an empty one never stops a wait.
        return (c_.stopRequested && c_.stopRequested()) || (stopWaiting_ && stopWaiting_());
    }
    // A wait begun at second 100 expires at 125, or at once on a stop request.
    bool Expired(std::int64_t since) {
        return Now() - since >= kModemAnswerLimitSeconds || Stopped();
    }
    void Breathe() {
        c_.pump.ProcessPendingEvents();
        c_.clock.Sleep(1);
    }

    // Waits for the condition, keeping the interface alive, within the answer limit; a
    // termination signal ends the wait at once.
    bool WaitUntil(const std::function<bool()>& condition, std::int64_t since) {
        // The condition is checked before the deadline, so a condition already met returns true
        // even after the limit.
        while (!condition()) {
            if (Expired(since)) {
                return false;
            }
            Breathe();
        }
        return true;
    }
    // Each drain wait gets its own limit from the moment it starts.
    bool WaitForOutputToDrain() {
        return WaitUntil([this] { return c_.link.PendingTransmitCount() == 0; }, Now());
    }
    // Takes one item without waiting and keeps only its low byte, so a status item 0x8000 + b
    // reads as b.
    std::optional<std::uint8_t> TakeOne() {
        std::uint32_t item = 0;
        if (c_.link.Ring().Take(item)) {
            return static_cast<std::uint8_t>(item & 0xFF);
        }
        return std::nullopt;
    }
    // The deadline is the caller's `since`, so successive calls share one limit rather than
    // getting one each; empty when it expired.
    std::optional<std::uint8_t> TakeWithin(std::int64_t since) {
        std::optional<std::uint8_t> byte;
        WaitUntil([&] { return (byte = TakeOne()).has_value(); }, since);
        return byte;
    }

    Found FindFirmwareStatus() {
        // A modem that keeps talking is not waited for forever.
        WaitUntil([this] { return c_.link.Port().InputQueueCount() == 0; }, Now());
        // The item taken after the second set-up command seeds `last`, so if it is already 0x02
        // the polling loop is skipped.
        c_.link.SendCommand(Command(kCmdSetup41));
        WaitForOutputToDrain();
        c_.link.SendCommand(Command(kCmdSetup46));
        WaitForOutputToDrain();
        std::optional<std::uint8_t> last = TakeOne();
        c_.link.SendCommand(Command(kCmdSetup84));
        WaitForOutputToDrain();

        const std::int64_t since = Now();
        // Each pass resends the status command and takes at most one item; the item after the
        // first 0x02 is the firmware status.
        while (last != 0x02) {
            // A stop request expires the wait too; giving up then says it was stopped.
            if (Expired(since)) {
                return GiveUpOnThisPort();
            }
            c_.link.SendCommand(Command(kCmdFirmwareStatus));
            if (auto b = TakeOne()) {
                last = b;
            }
            Breathe();
        }
        status_ = TakeWithin(since);
        // ActOnFirmwareStatus dereferences status_, so it must only follow a Yes.
        return status_ ? Found::Yes : GiveUpOnThisPort();
    }

    // A stop request is checked first, and a quiet run shows no dialog. Otherwise the port is
    // closed before the boxes. A No or a cancelled choice ends the process with code 1, and a new
    // choice sets configChanged_ so Run reopens under the new name.
    Found GiveUpOnThisPort() {
        if (Stopped()) {
            return Found::Stopped;
        }
        if (quiet_) {
            return Found::TryAnotherPort;
        }
        c_.link.StopIoThreads();
        c_.link.ClosePort();
        c_.dialogs.MessageBox(
            QStringLiteral("Error communicating with modem.\nPlease, check the cable "
                           "and power connections\nor reset the modem and try again."),
            kErrorCaption, BoxButtons::Ok, BoxIcon::Stop);
        if (c_.dialogs.MessageBox(QStringLiteral("Would you like to try another COM port?"),
                                  QStringLiteral("Confirm"), BoxButtons::YesNo,
                                  BoxIcon::Question) != BoxAnswer::Yes) {
            c_.endProcess(1);
            return Found::Ended;
        }
        configChanged_ = true;
        int number = 1;
        if (!c_.choosePort(number)) {
            c_.endProcess(1);
            return Found::Ended;
        }
        portName_ = QStringLiteral("COM") + QString::number(number);
        return Found::TryAnotherPort;
    }

    // Lowers RTS, then DTR, before hiding the window and ending with code 1.
    void DropLinesAndEnd() {
        if (quiet_) {
            return; // the caller closes the port and tells the operator
        }
        c_.link.SetRts(false);
        c_.link.SetDtr(false);
        c_.hideMainWindow();
        c_.endProcess(1);
    }

    // Statuses 01, 08 and 0C only offer OK; 02, 04 and 06 offer a reload. A quiet run keeps the
    // first line, so 06 gives "LOD and S28 memory errors!", and returns false.
    bool ActOnFirmwareStatus() {
        const char* fatal = nullptr;
        const char* reload = nullptr;
        switch (*status_) {
        case 0x01:
            fatal = "BOOT BLOCK failure!";
            break;
        case 0x08:
            fatal = "DSP failure!";
            break;
        case 0x0C:
            fatal = "Incorrect S28 for the BOOT BLOCK!";
            break;
        case 0x02:
            reload = "LOD memory error!\n\nReload LOD?";
            break;
        case 0x04:
            reload = "S28 memory error!\n\nReload S28?";
            break;
        case 0x06:
            reload = "LOD and S28 memory errors!\n\nReload firmware?";
            break;
        default:
            return true; // 0A, and any status the table does not name, is good firmware
        }
        if (quiet_) {
            // The first line of the start-up's message names the fault.
            fault_ = QString::fromLatin1(fatal != nullptr ? fatal : reload)
                         .section(QLatin1Char('\n'), 0, 0);
            return false;
        }
        if (fatal != nullptr) {
            c_.sound.Beep();
            c_.dialogs.MessageBox(QLatin1String(fatal) + QStringLiteral("\n\n") + kSupportLines,
                                  kErrorCaption, BoxButtons::Ok, BoxIcon::Stop);
            DropLinesAndEnd();
            return false;
        }
        // Cancel drops the lines and ends the process. With no loader set, OK lets the exchange go
        // on.
        if (c_.dialogs.MessageBox(QLatin1String(reload), kErrorCaption, BoxButtons::OkCancel,
                                  BoxIcon::Stop) != BoxAnswer::Ok) {
            DropLinesAndEnd();
            return false;
        }
        // The exchange goes on only when the loader sent nothing; after a download it has
        // ended the program itself.
        return !(c_.reloadFirmware && c_.reloadFirmware());
    }

    // For each query the ring is emptied and the command sent. Once at least itemsBeforeTaking
    // items are queued, one is taken per check until one equals the command code, and the next two
    // items are the answer.
    bool ReadIdentification() {
        struct Query {
            std::uint8_t code;
            int itemsBeforeTaking;
            QString* text;
            bool version;
        };
        const Query queries[] = {
            {kCmdQueryDspVersion, 2, &identity_.dspVersion, true},
            {kCmdQueryCpuVersion, 2, &identity_.cpuVersion, true},
            {kCmdQueryBootVersion, 2, &identity_.bootVersion, true},
            {kCmdQueryProductId, 3, &identity_.productId, false},
            {kCmdQueryHardwareVersion, 1, &identity_.hardwareVersion, false},
        };
        WaitForOutputToDrain();
        // Failure boxes number the queries from 3, so a silent DSP query shows (3) and the
        // hardware query (7).
        int number = 3;
        for (const Query& q : queries) {
            c_.link.Ring().Reset();
            std::optional<std::uint8_t> last;
            c_.link.SendCommand(Command(q.code));
            const std::int64_t since = Now();
            const bool answered = WaitUntil(
                [&] {
                    if (c_.link.Ring().Count() >= q.itemsBeforeTaking) {
                        last = TakeOne();
                    }
                    return last == q.code;
                },
                since);
            std::optional<std::uint8_t> first;
            std::optional<std::uint8_t> second;
            // The echo and both answer bytes must all arrive within the one limit started at
            // `since`.
            if (answered && (first = TakeWithin(since)) && (second = TakeWithin(since))) {
                if (q.version) {
                    *q.text = VersionText(*first, *second);
                } else {
                    *q.text = HexWordText(*first, *second);
                }
                if (q.code == kCmdQueryDspVersion) {
                    // Bit 7 of the first DSP byte sets mirvol2000; VersionText leaves that bit out
                    // of the text.
                    identity_.mirvol2000 = (*first & 0x80) != 0;
                }
                ++number;
                continue;
            }
            if (Stopped() || quiet_) {
                return false;
            }
            c_.dialogs.MessageBox(
                QStringLiteral("(%1)QD470 not responding!\n\nReset modem, and check "
                               "power and cables.")
                    .arg(number),
                kErrorCaption, BoxButtons::Ok, BoxIcon::Stop);
            c_.hideMainWindow();
            c_.endProcess(1);
            return false;
        }
        return true;
    }

    HandshakeContext& c_;
    QString& portName_;
    bool& configChanged_;
    ModemIdentity& identity_;
    // Set by FindFirmwareStatus and read by ActOnFirmwareStatus.
    std::optional<std::uint8_t> status_;
    bool quiet_ = false;
    // Empty in an interactive run, so there only stopRequested stops a wait.
    std::function<bool()> stopWaiting_;
    QString fault_;
};

} // namespace

// Each byte keeps its low seven bits: 0x83 and 0x05 give "3.5".
QString VersionText(std::uint8_t major, std::uint8_t minor) {
    return DigitsOf(major & 0x7F) + QLatin1Char('.') + DigitsOf(minor & 0x7F);
}

// Each byte becomes two zero-padded digits, upper-cased: 0x0A and 0x3F give "0A3F".
QString HexWordText(std::uint8_t high, std::uint8_t low) {
    return QStringLiteral("%1%2")
        .arg(high, 2, 16, QLatin1Char('0'))
        .arg(low, 2, 16, QLatin1Char('0'))
        .toUpper();
}

HandshakeResult OpenAndHandshake(HandshakeContext& context, QString& portName, bool& configChanged,
                                 ModemIdentity& identity) {
    return Exchange(context, portName, configChanged, identity).Run();
}

// The port name and change flag are local, since a quiet run never chooses another port.
RestartResult RestartModem(HandshakeContext& context, ModemIdentity& identity, QString& fault,
                           const std::function<bool()>& stopWaiting) {
    QString portName;
    bool configChanged = false;
    return Exchange(context, portName, configChanged, identity).Restart(fault, stopWaiting);
}

} // namespace tarvis
