// The main window's side of the configuration pages and the print squelch dialog.
#include "config/Config1.h"
#include "config/Unit3.h"
#include "link/PortNames.h"
#include "platform/Dialogs.h"
#include "shell/Unit1.h"
#include "terminal/MessageFiles.h"
#include "tuning/SoundCardEngine.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace tarvis {

// Form3 sends its commands through the mode window's sendCommand. mnuConfigure is dereferenced
// below, so the Configure menu must already exist when this runs.
void TForm1::CreateConfigDialogs() {
    Form3 = new TForm3(
        this, settings, [this](const Bytes& command) { modes_->sendCommand(command); },
        AmplitudeTuneFrm);
    // The pages reach the settings, the changed flag and the dialogs through this host; loading a
    // Here-Is file, saving the configuration and applying the pages are callbacks into this
    // window.
    Form2 = new TForm2(this, ConfigPagesHost{settings, ConfigChanged, *env_.dialogs,
                                             [this](int number) { return LoadHereIs(number); },
                                             [this] { SaveConfiguration(); },
                                             [this] { ApplyConfigPages(); }});
    ConfigurationPages1 = new QAction(QStringLiteral("&Configuration Pages..."), this);
    ConfigurationPages1->setObjectName(QStringLiteral("ConfigurationPages1"));
    // Inserting before the first existing action puts the item at the top of the Configure menu;
    // on an empty menu the null anchor makes insertAction append it.
    QAction* first = mnuConfigure->actions().isEmpty() ? nullptr : mnuConfigure->actions().first();
    mnuConfigure->insertAction(first, ConfigurationPages1);
    connect(ConfigurationPages1, &QAction::triggered, this, &TForm1::ShowConfigPages);
}

void TForm1::ShowConfigPages() {
    const std::string home = folders_.home.toStdString();
    // The port in use is held open by this program, so the probe would not find it free.
    const int inUse = ComPortNumber(PortName.toStdString());
    // The context carries the fill data, a port probe, a device-name query to the sound engine
    // (true asks for capture devices), the tool bar's tick hook and the apply hook.
    ShowConfigPagesContext context{
        *modes_, *env_.dialogs,
        ConfigFillContext{identity, terminal, linkStatus, PortName, QLatin1String(kVersionText),
                          [home, inUse](int n) { return n == inUse || ComPortAvailable(home, n); },
                          [this](bool capture) { return env_.engine->DeviceNames(capture); }},
        [this](bool ticked) { mnuViewToolBar->setChecked(ticked); },
        [this] { ApplyConfigPages(); }};
    tarvis::ShowConfigPages(*Form2, context);
}

void TForm1::ApplyConfigPages() {
    // The controls are read into values before anything is applied. The hooks let the shared apply
    // code reach Form3, the port name and the Here-Is files.
    ConfigPageValues values = Form2->Values();
    ConfigApplyHooks hooks;
    hooks.setPrintSquelch = [this](bool on, int level) { Form3->SetSquelch(on, level); };
    hooks.portChangedMessage = [this] {
        env_.dialogs->MessageBox(
            QStringLiteral("Changes in COM Port will not take effect until program is restarted."),
            QStringLiteral("Information"), BoxButtons::Ok, BoxIcon::Information);
    };
    hooks.portName = &PortName;
    hooks.saveHereIs = [this](int number, const QString& text) { return SaveHereIs(number, text); };
    tarvis::ApplyConfigPages(*modes_, values, hooks);
    // The memo's modified flag takes whatever the apply step left in values.hereIsModified.
    Form2->edHereIs->document()->setModified(values.hereIsModified);
    // The View menu's echo item follows the echo setting.
    EchoDataChecked = settings.EchoEnable == QLatin1String("ON");
    mnuViewEchoData->setChecked(EchoDataChecked);
}

// The Here-Is files hold the bytes that go on the air; the memo shows each byte as one
// character and writes each character back as its byte.
QString TForm1::LoadHereIs(int number) {
    // An error or a truncation is reported, but the bytes read are still returned and shown.
    const MessageFile file = ReadMessageFile(folders_.message, number);
    if (!file.error.isEmpty()) {
        env_.dialogs->MessageBox(file.error, QStringLiteral("Error"), BoxButtons::Ok,
                                 BoxIcon::Stop);
    } else if (file.truncated) {
        env_.dialogs->MessageBox(
            QStringLiteral("%1 is larger than %2 bytes; only its beginning is shown, and "
                           "applying a change keeps only what is shown.")
                .arg(MessageFileName(number))
                .arg(kMessageFileLimit),
            QStringLiteral("Error"), BoxButtons::Ok, BoxIcon::Warning);
    }
    // Latin-1 maps each byte 0..255 to the character with the same code, so byte 0xB0 shows as
    // '°', and toLatin1 turns that character back into 0xB0 on save.
    return QString::fromLatin1(file.bytes);
}

bool TForm1::SaveHereIs(int number, const QString& text) {
    // A character above U+00FF has no Latin-1 byte, so toLatin1 writes '?' in its place.
    const QString error = WriteMessageFile(folders_.message, number, text.toLatin1());
    if (!error.isEmpty()) {
        env_.dialogs->MessageBox(error, QStringLiteral("Error"), BoxButtons::Ok, BoxIcon::Stop);
        // False tells the apply step that the file was not written; the operator has already been
        // told why.
        return false;
    }
    return true;
}

// The callback keeps the configuration pages' squelch radio buttons in step with the on or off
// choice made in the dialog.
bool TForm1::ShowPrintSquelch() {
    return OpenPrintSquelch(*Form3, *modes_, *env_.dialogs, [this](bool on) {
        const char* name = on ? "cfgbutPSON" : "cfgbutPSOFF";
        // The button is found by object name; if no radio button has that name, none is ticked.
        if (auto* radio = Form2->findChild<QRadioButton*>(QLatin1String(name))) {
            radio->setChecked(true);
        }
    });
}

} // namespace tarvis
