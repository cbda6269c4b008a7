/*
 * Builds and drives a modal, tabbed configuration dialog with a General page, a page for each mode
 * and a Messages page. While the pages are built, each radio group, edit, label and fixed combo is
 * recorded in Bindings together with a pointer to the ConfigPageValues field it stands for, so
 * Values() can read every control into one ConfigPageValues and ShowValues() can write one back.
 * ShowConfigPages reads the controls, lets FillConfigPages merge in the settings, shows the
 * result, runs the dialog modally, then calls apply and sends the mode's select command. The
 * call-sign edits and the call lists skip that round trip: they write straight into the host's
 * settings and set its configChanged flag. Widgets listed in idleLocked are enabled or disabled
 * together, and an event filter keeps typed keys from choosing items in the port, gain and rate
 * boxes.
 */
#include "config/Config1.h"
#include "config/ConfigFile.h"
#include "config/Utils.h"
#include "modes/ModeWindow.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <tuple>

namespace tarvis {

namespace {

// Starting client size. The constructor grows it to the layout's size hint in each dimension on
// its own, so a hint of 700 by 350 gives 700 by 398.
constexpr QSize kClientSize(610, 398);

using Field = QString ConfigPageValues::*;

// One radio button of a group. name becomes its object name and caption its visible text. value is
// the text stored in the bound field while the button is checked, and it may differ from the
// caption (caption "NORMAL", value "NORM").
struct Option {
    const char* name;
    const char* caption;
    const char* value;
};

// Call signs are upper case: letters typed into these boxes are turned to capitals.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the whole input in place and never rejects anything. The boxes limit the length
    // through setMaxLength, not here.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Creates an empty frame owned by the tab widget and appends it as a new tab. The tab's index
// therefore follows the order in which the Build methods run. The caller installs the frame's
// layout.
QFrame* Page(QTabWidget* folder, const char* name, const char* caption) {
    auto* page = new QFrame(folder);
    page->setObjectName(QLatin1String(name));
    folder->addTab(page, QLatin1String(caption));
    return page;
}

// Without a name, the box keeps Qt's empty object name.
QGroupBox* Group(QWidget* parent, const char* caption, const char* name = nullptr) {
    auto* box = new QGroupBox(QLatin1String(caption), parent);
    if (name != nullptr) {
        box->setObjectName(QLatin1String(name));
    }
    return box;
}

// True only for key events that produce text whose first character is printable. Keys that produce
// no text, such as arrows, F4 or Tab, give false.
bool IsPrintable(const QKeyEvent* key) {
    return !key->text().isEmpty() && key->text().at(0).isPrint();
}

} // namespace

// Message numbers run from 0 to 10. Wrapping makes a step up from 10 land on 0, and a step down
// from 0 land on 10.
HereIsUpDown::HereIsUpDown(QWidget* parent) : QSpinBox(parent) {
    setRange(0, 10);
    setWrapping(true);
}

QString HereIsUpDown::textFromValue(int value) const {
    return HereIsNumberText(value);
}

// A negative result from HereIsMessageNumber means the text is no message number, so the current
// value is kept rather than changed.
int HereIsUpDown::valueFromText(const QString& text) const {
    const int number = HereIsMessageNumber(text);
    return number < 0 ? value() : number;
}

// A full message number is accepted. A leading part of "WRU", such as "W" or "WR", is Intermediate
// so typing can go on towards it. Any other text is refused.
QValidator::State HereIsUpDown::validate(QString& text, int&) const {
    if (HereIsMessageNumber(text) >= 0) {
        return QValidator::Acceptable;
    }
    return QStringLiteral("WRU").startsWith(text) ? QValidator::Intermediate : QValidator::Invalid;
}

// Each control bound to the value it stands for.
struct TForm2::Bindings {
    // One radio group: the field it fills and each of its buttons paired with the value that
    // button stands for.
    struct Radios {
        Field field;
        std::vector<std::pair<QRadioButton*, QString>> buttons;
    };
    // Kept in creation order. BuildMirvolPage relies on back() being the group it has just added.
    std::vector<Radios> radios;
    // Line edits whose text is copied to and from their fields unchanged.
    std::vector<std::pair<QLineEdit*, Field>> edits;
    // Read-only labels whose text is copied to and from their fields. These include the computed
    // tone centre and shift and the FEC figures.
    std::vector<std::pair<QLabel*, Field>> labels;
    // Combo boxes whose items never change; a value not among them is added.
    std::vector<std::pair<QComboBox*, Field>> fixedCombos;

    // The row caption that QFormLayout created for the TX gain combo. ShowValues hides and shows
    // it together with the combo.
    QLabel* txGainLabel = nullptr;

    // A group of radio buttons laid out in a row (or a column), each captioned and named
    // for a screen reader with its group's caption.
    QGroupBox* AddRadios(QWidget* parent, const char* caption, const char* name, Field field,
                         std::initializer_list<Option> options, bool column = false) {
        // Only groups given a name get an object name. The buttons are always named from their
        // options.
        QGroupBox* box = Group(parent, caption, name);
        // A column stacks the buttons tightly, with no spacing. A row puts 8 pixels between them
        // and ends in a stretch that keeps them packed to the left.
        QBoxLayout* layout = column ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                                    : static_cast<QBoxLayout*>(new QHBoxLayout(box));
        layout->setContentsMargins(6, 2, 6, 2);
        layout->setSpacing(column ? 0 : 8);
        Radios group{field, {}};
        for (const Option& o : options) {
            auto* button = new QRadioButton(QLatin1String(o.caption), box);
            button->setObjectName(QLatin1String(o.name));
            // For example "Scan Control" and "CONT" give the accessible name "Scan Control CONT",
            // so a screen reader can tell which group the button belongs to.
            button->setAccessibleName(QLatin1String(caption) + u' ' + QLatin1String(o.caption));
            layout->addWidget(button);
            // The stored value is copied from the option here, so the Option list passed in need
            // not outlive this call.
            group.buttons.emplace_back(button, QLatin1String(o.value));
        }
        if (!column) {
            layout->addStretch();
        }
        // The group is only registered here, so Values and ShowValues cover every group made
        // through this method.
        radios.push_back(std::move(group));
        return box;
    }

    // The new edit is owned by the form's parent widget. Each caller places the form inside a
    // widget (or in a layout already inside one) before adding rows.
    QLineEdit* AddEdit(QFormLayout* form, const char* caption, const char* name, Field field) {
        auto* edit = new QLineEdit(form->parentWidget());
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(QLatin1String(caption));
        edit->setMaximumWidth(90);
        form->addRow(QLatin1String(caption), edit);
        // Registered so that Values reads the edit's text into field and ShowValues writes it
        // back.
        edits.emplace_back(edit, field);
        return edit;
    }

    // Same pattern as AddEdit, but for a read-only label whose text is copied into its field.
    QLabel* AddLabel(QFormLayout* form, const char* caption, const char* name, Field field) {
        auto* label = new QLabel(form->parentWidget());
        label->setObjectName(QLatin1String(name));
        label->setAccessibleName(QLatin1String(caption));
        label->setMinimumWidth(50);
        form->addRow(QLatin1String(caption), label);
        labels.emplace_back(label, field);
        return label;
    }

    // Rate combo with a fixed list of rates. ShowValues appends a rate that is missing from the
    // list rather than leaving the box blank. Both rate combos share the accessible name "Baud
    // Rate".
    QComboBox* AddRateCombo(QWidget* parent, const char* name, Field field) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QLatin1String(name));
        combo->setAccessibleName(QStringLiteral("Baud Rate"));
        combo->addItems({"45", "50", "57", "75", "100", "110"});
        fixedCombos.emplace_back(combo, field);
        return combo;
    }
};

// Bindings is allocated before any Build method runs, because each of them registers controls in
// it.
TForm2::TForm2(QWidget* parent, ConfigPagesHost host)
    : QDialog(parent), host_(std::move(host)), bindings_(std::make_unique<Bindings>()) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Vantor Tarvis Configuration"));
    // With CustomizeWindowHint, only the hints listed here apply: a title bar and a close button,
    // without minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    ConfigFolder = new QTabWidget(this);
    ConfigFolder->setObjectName(QStringLiteral("ConfigFolder"));
    layout->addWidget(ConfigFolder, 1);
    // The calls must keep this order. It fixes each tab's index, which
    // ConfigPageValues::activePage refers to. BuildButtons has to follow BuildGeneralPage because
    // it connects PortBox, and it appends to the layout made just above.
    BuildGeneralPage();
    BuildMirvolPage();
    BuildAmtorPage();
    BuildBaudotPage();
    BuildAsciiPage();
    BuildPModePage();
    BuildPsk31Page();
    BuildMessagesPage();
    BuildButtons();
    // Sized after all pages exist, so sizeHint includes their contents.
    resize(kClientSize.expandedTo(sizeHint()));
}

// Defined here, where Bindings is a complete type, so the unique_ptr holding it can destroy it.
TForm2::~TForm2() = default;

void TForm2::BuildGeneralPage() {
    Bindings& b = *bindings_;
    QFrame* page = Page(ConfigFolder, "GeneralSheet", "General");
    // Column 0 holds the System group over three rows. Column 1 holds Versions, Print Squelch and
    // FSK Polarity. The stretch on row 3 pushes them all to the top.
    auto* grid = new QGridLayout(page);

    QGroupBox* system = Group(page, "System");
    auto* sys = new QGridLayout(system);
    sys->addWidget(b.AddRadios(system, "Scan Control", nullptr, &ConfigPageValues::ScanControl,
                               {{"sysScanControlCONT", "CONT", "CONT"},
                                {"sysScanControlPulse", "PULSE", "PULSE"}}),
                   0, 0);
    sys->addWidget(b.AddRadios(system, "CW ID", nullptr, &ConfigPageValues::CWID,
                               {{"sysCWIDON", "ON", "ON"}, {"sysCWIDOFF", "OFF", "OFF"}}),
                   0, 1);
    sys->addWidget(b.AddRadios(system, "Echo As Sent", nullptr, &ConfigPageValues::EchoEnable,
                               {{"sysEASON", "ON", "ON"}, {"sysEASOFF", "OFF", "OFF"}}),
                   1, 0);
    sys->addWidget(b.AddRadios(system, "Printer", nullptr, &ConfigPageValues::Printer,
                               {{"sysPrinterON", "ON", "ON"}, {"sysPrinterOFF", "OFF", "OFF"}}),
                   1, 1);
    QGroupBox* portGroup = Group(system, "COM Port");
    auto* portLayout = new QHBoxLayout(portGroup);
    portLayout->setContentsMargins(6, 2, 6, 2);
    PortBox = new QComboBox(portGroup);
    PortBox->setObjectName(QStringLiteral("PortBox"));
    PortBox->setAccessibleName(QStringLiteral("COM Port"));
    // Keys sent to the port box go through eventFilter first.
    PortBox->installEventFilter(this);
    portLayout->addWidget(PortBox);
    sys->addWidget(portGroup, 2, 0);
    // Controls in idleLocked are enabled or disabled together by ShowValues from
    // idleControlsEnabled.
    idleLocked.push_back(portGroup);
    ListenBox = b.AddRadios(system, "Listen", "ListenBox", &ConfigPageValues::Listen,
                            {{"butListenON", "ON", "ON"}, {"butListenOFF", "OFF", "OFF"}});
    sys->addWidget(ListenBox, 2, 1);
    // Listening as designed: a MIRVOL 2000 modem keeps the group hidden and never fills it.
    ListenBox->findChild<QRadioButton*>(QStringLiteral("butListenON"))->setChecked(true);
    AudioGainBox = Group(system, "Audio Gain", "AudioGainBox");
    auto* gains = new QFormLayout(AudioGainBox);
    gains->setContentsMargins(6, 2, 6, 2);
    RXGainCombo = new QComboBox(AudioGainBox);
    RXGainCombo->setObjectName(QStringLiteral("RXGainCombo"));
    RXGainCombo->setAccessibleName(QStringLiteral("RX gain"));
    TXGainCombo = new QComboBox(AudioGainBox);
    TXGainCombo->setObjectName(QStringLiteral("TXGainCombo"));
    TXGainCombo->setAccessibleName(QStringLiteral("TX gain"));
    gains->addRow(QStringLiteral("RX:"), RXGainCombo);
    gains->addRow(QStringLiteral("TX:"), TXGainCombo);
    // addRow with a text caption creates a QLabel for that row. It is fetched here so it can be
    // hidden along with the TX combo.
    b.txGainLabel = qobject_cast<QLabel*>(gains->labelForField(TXGainCombo));
    // Printable keys on the gain boxes are swallowed by eventFilter.
    for (QComboBox* combo : {RXGainCombo, TXGainCombo}) {
        combo->installEventFilter(this);
    }
    sys->addWidget(AudioGainBox, 3, 0, Qt::AlignTop);
    sys->addWidget(b.AddRadios(system, "StatusBar", nullptr, &ConfigPageValues::StatusBar,
                               {{"butStatusBarON", "ON", "ON"}, {"butStatusBarOFF", "OFF", "OFF"}}),
                   3, 1, Qt::AlignTop);
    grid->addWidget(system, 0, 0, 3, 1);

    QGroupBox* versions = Group(page, "Versions");
    auto* versionForm = new QFormLayout(versions);
    versionForm->setContentsMargins(6, 2, 6, 2);
    struct VersionRow {
        const char* caption;
        const char* captionName;
        const char* name;
        Field field;
    };
    // Caption, caption object name, label object name and bound field for each version row. A null
    // captionName leaves that row's caption unnamed.
    const VersionRow rows[] = {
        {"QD470.LOD", "LODLabel", "textLODVer", &ConfigPageValues::lodVersion},
        {"QD470.S28", "S28Label", "textS28Ver", &ConfigPageValues::s28Version},
        {"Tarvis", "SoftwareLabel", "StaticText1", &ConfigPageValues::programVersion},
        {"Boot ROM", nullptr, "textEPROM", &ConfigPageValues::bootVersion},
        {"Product ID", nullptr, "textProdID", &ConfigPageValues::productId},
    };
    for (const VersionRow& row : rows) {
        QLabel* text = b.AddLabel(versionForm, row.caption, row.name, row.field);
        if (row.captionName != nullptr) {
            versionForm->labelForField(text)->setObjectName(QLatin1String(row.captionName));
        }
        // The version text can be selected and copied but not edited.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    grid->addWidget(versions, 0, 1);

    QGroupBox* squelch = Group(page, "Print Squelch");
    auto* squelchLayout = new QVBoxLayout(squelch);
    squelchLayout->setContentsMargins(6, 2, 6, 2);
    squelchLayout->setSpacing(2);
    QGroupBox* squelchRadios =
        b.AddRadios(squelch, "Print Squelch", nullptr, &ConfigPageValues::PrintSquelchEnable,
                    {{"cfgbutPSON", "ON", "ON"}, {"cfgbutPSOFF", "OFF", "OFF"}});
    // The surrounding Print Squelch box already carries the caption, so this inner group is drawn
    // flat and untitled. Its buttons still get "Print Squelch ON/OFF" as accessible names.
    squelchRadios->setTitle(QString());
    squelchRadios->setFlat(true);
    squelchLayout->addWidget(squelchRadios);
    auto* levelRow = new QFormLayout();
    cfgPSLevelSpin = new QSpinBox(squelch);
    cfgPSLevelSpin->setObjectName(QStringLiteral("cfgPSLevelSpin"));
    // ShowValues sets this spin box only from a level that parses as a whole number. Values reads
    // the displayed text back.
    cfgPSLevelSpin->setRange(0, 99);
    cfgPSLevelSpin->setAccessibleName(QStringLiteral("Print Squelch Setting"));
    levelRow->addRow(QStringLiteral("Print Squelch Setting"), cfgPSLevelSpin);
    squelchLayout->addLayout(levelRow);
    grid->addWidget(squelch, 1, 1);

    QGroupBox* polarity = b.AddRadios(
        page, "FSK Polarity", "FSKPolarityBox", &ConfigPageValues::FSKPol,
        {{"cfgbutFSKPOLNORM", "NORMAL", "NORM"}, {"cfgbutFSKPOLREV", "REVERSE", "REV"}});
    grid->addWidget(polarity, 2, 1);
    idleLocked.push_back(polarity);
    grid->setRowStretch(3, 1);
}

void TForm2::BuildMirvolPage() {
    Bindings& b = *bindings_;
    QFrame* page = Page(ConfigFolder, "MirvolSheet", "Mirvol");
    auto* grid = new QGridLayout(page);
    // Every group on this page is a column except AF Channel, which lies in a row across two grid
    // columns.
    grid->addWidget(b.AddRadios(page, "Text Entry", nullptr, &ConfigPageValues::TextEntry,
                                {{"sysTextEntryWord", "Word", "WORD"},
                                 {"sysTextEntryChar", "Character", "CHAR"},
                                 {"sysTextEntryLine", "Line", "LINE"}},
                                true),
                    0, 0);
    grid->addWidget(b.AddRadios(page, "End Of Line", nullptr, &ConfigPageValues::EndOfLine,
                                {{"sysEOLCR", "CR", "CR"}, {"sysEOLCRLF", "CR LF", "CR LF"}}, true),
                    1, 0);
    // On this page the transmit values are "EN" and "OFF". The other pages' TransmitGroup stores
    // "ON" and "OFF".
    grid->addWidget(
        b.AddRadios(page, "Transmit Enable", nullptr, &ConfigPageValues::TXEnable,
                    {{"sysTXENEnable", "Enable", "EN"}, {"sysTXENDisable", "Disable", "OFF"}},
                    true),
        2, 0);
    QGroupBox* channel =
        b.AddRadios(page, "AF Channel", "AFChannelBox", &ConfigPageValues::AFChannel,
                    {{"mirvolAFChannel1", "1", "1"},
                     {"mirvolAFChannel2", "2", "2"},
                     {"mirvolAFChannel3", "3", "3"},
                     {"mirvolAFChannel4", "4", "4"}});
    grid->addWidget(channel, 3, 0, 1, 2);
    idleLocked.push_back(channel);

    QGroupBox* fec = Group(page, "FEC");
    auto* fecLayout = new QVBoxLayout(fec);
    fecLayout->setContentsMargins(6, 2, 6, 2);
    QGroupBox* modulation = b.AddRadios(fec, "Modulation", nullptr, &ConfigPageValues::FECMod,
                                        {{"butFECModBPSM", "BPSM", "BPSM"},
                                         {"butFECModQPSM", "QPSM", "QPSM"},
                                         {"butFECMod8PSM", "8PSM", "8PSM"},
                                         {"butFECMod8P2A", "8P2A", "8P2A"},
                                         {"butFECMod16P4A", "16P4A", "16P4A"},
                                         {"butFECMod2DPSM", "2DPSM", "2DPSM"}},
                                        true);
    fecLayout->addWidget(modulation);
    auto* fecForm = new QFormLayout();
    fecLayout->addLayout(fecForm);
    FECCodeEfficLabel = b.AddLabel(fecForm, "Code Efficiency", "FECCodeEfficLabel",
                                   &ConfigPageValues::codeEfficiency);
    FECBlockSizeLabel =
        b.AddLabel(fecForm, "Block Size", "FECBlockSizeLabel", &ConfigPageValues::blockSize);
    // Each modulation shows its own block size as soon as it is chosen.
    for (const auto& [button, value] : b.radios.back().buttons) {
        // The value is copied into the lambda so each button reports its own modulation. The
        // handler runs only for the button that became checked, including programmatic checks from
        // ShowValues. ShowValues then writes the labels from the values it was given, so those
        // values win over these.
        connect(button, &QRadioButton::toggled, this, [this, name = value](bool checked) {
            if (checked) {
                FECCodeEfficLabel->setText(QStringLiteral("60%"));
                FECBlockSizeLabel->setText(QString::number(FecBlockSize(name)));
            }
        });
    }
    // The FEC group spans rows 0 to 2 of column 1 and is disabled as a whole through idleLocked.
    grid->addWidget(fec, 0, 1, 3, 1);
    idleLocked.push_back(fec);

    QGroupBox* arq = Group(page, "Adaptive ARQ");
    auto* arqLayout = new QGridLayout(arq);
    arqLayout->setContentsMargins(6, 2, 6, 2);
    QGroupBox* bias = b.AddRadios(arq, "Auto Bias", nullptr, &ConfigPageValues::AutoBias,
                                  {{"butAutoBiasNormal", "NORMAL", "NORMAL"},
                                   {"butAutoBiasRobust", "ROBUST", "ROBUST"},
                                   {"butAutoBiasFast", "FAST", "FAST"},
                                   {"butAutoBiasFastest", "FASTEST", "FASTEST"}},
                                  true);
    arqLayout->addWidget(bias, 0, 0);
    QGroupBox* connectBias = b.AddRadios(
        arq, "Connect", nullptr, &ConfigPageValues::ConnectBias,
        {{"butConnectRobust", "ROBUST", "ROBUST"}, {"butConnectNormal", "NORMAL", "NORMAL"}}, true);
    // Disabled together with Auto Bias through idleLocked.
    arqLayout->addWidget(connectBias, 1, 0, Qt::AlignTop);
    idleLocked.push_back(bias);
    idleLocked.push_back(connectBias);
    auto* retries = new QFormLayout();
    // The retry form is put into the ARQ grid before any row is added, so AddEdit finds its parent
    // widget.
    arqLayout->addLayout(retries, 0, 1, 2, 1);
    // Elements of a braced list are evaluated left to right, so the rows appear in the listed
    // order, and each edit also goes into idleLocked.
    for (QLineEdit* edit :
         {b.AddEdit(retries, "Normal Retries", "edNormalRetries", &ConfigPageValues::normalRetries),
          b.AddEdit(retries, "Robust Retries", "edRobustRetries", &ConfigPageValues::robustRetries),
          b.AddEdit(retries, "Fail Retries", "edFailRetries", &ConfigPageValues::failRetries),
          b.AddEdit(retries, "Chat Count", "edChatCount", &ConfigPageValues::chatCount)}) {
        idleLocked.push_back(edit);
    }
    grid->addWidget(arq, 0, 2, 4, 1);
    // Row 4 takes the spare height, so the groups stay at the top.
    grid->setRowStretch(4, 1);
}

namespace {

// A page's tone group: its two edits and the centre and shift worked out from them as they
// are typed.
struct ToneFields {
    // Captions, object names and bound fields for one tone group: two editable tones, plus the
    // centre and shift labels computed from them.
    const char* caption;
    const char* markCaption;
    const char* markName;
    Field mark;
    const char* spaceCaption;
    const char* spaceName;
    Field space;
    const char* centerName;
    Field center;
    const char* shiftName;
    Field shift;
};

// Adds a group with two tone edits and two read-only labels, all bound in b. The labels are
// recomputed whenever either edit's text changes. The whole group joins the form's idleLocked
// list.
QGroupBox* AddTones(TForm2* form, TForm2::Bindings& b, QWidget* page, const ToneFields& t) {
    QGroupBox* box = Group(page, t.caption);
    auto* tones = new QFormLayout(box);
    tones->setContentsMargins(6, 2, 6, 2);
    QLineEdit* mark = b.AddEdit(tones, t.markCaption, t.markName, t.mark);
    QLineEdit* space = b.AddEdit(tones, t.spaceCaption, t.spaceName, t.space);
    QLabel* center = b.AddLabel(tones, "Center", t.centerName, t.center);
    QLabel* shift = b.AddLabel(tones, "Shift", t.shiftName, t.shift);
    // The lambda captures the four widget pointers by value. Passing the form as the connection
    // context ends the connections when the form is destroyed.
    auto recompute = [mark, space, center, shift] {
        // ToneLabelsFromEdits gives both strings at once, so centre and shift always come from the
        // same pair of texts.
        const ToneLabels labels = ToneLabelsFromEdits(mark->text(), space->text());
        center->setText(labels.center);
        shift->setText(labels.shift);
    };
    // ShowValues sets the edits before the labels, so labels from stored values replace what this
    // recomputation wrote.
    QObject::connect(mark, &QLineEdit::textChanged, form, recompute);
    QObject::connect(space, &QLineEdit::textChanged, form, recompute);
    form->idleLocked.push_back(box);
    return box;
}

QGroupBox* TransmitGroup(TForm2::Bindings& b, QWidget* page, Field field, const char* enable,
                         const char* disable) {
    // A transmit group whose buttons store "ON" and "OFF".
    return b.AddRadios(page, "Transmit", nullptr, field,
                       {{enable, "Enable", "ON"}, {disable, "Disable", "OFF"}}, true);
}

QGroupBox* TextEntryGroup(TForm2::Bindings& b, QWidget* page, Field field, const char* word,
                          const char* character, const char* line) {
    // The three text-entry buttons store "WORD", "CHAR" and "LINE".
    return b.AddRadios(
        page, "Text Entry", nullptr, field,
        {{word, "Word", "WORD"}, {character, "Character", "CHAR"}, {line, "Line", "LINE"}}, true);
}

QGroupBox* PolarityGroup(TForm2::Bindings& b, QWidget* page, Field field, const char* normal,
                         const char* reverse) {
    // A polarity group storing "NORM" and "REV". The captions are mixed case here, unlike the
    // General page.
    return b.AddRadios(page, "Polarity", nullptr, field,
                       {{normal, "Normal", "NORM"}, {reverse, "Reverse", "REV"}}, true);
}

// The four End Of Line options of the AMTOR and Baudot pages. Button names are built from prefix,
// so "Amtor" gives "AmtorEOLCRLFLTRS", "AmtorEOLCR" and so on.
QGroupBox* LongEndOfLineGroup(TForm2::Bindings& b, QWidget* page, Field field, const char* prefix) {
    const QByteArray p(prefix);
    // The byte arrays live until AddRadios returns, so the constData pointers passed into the
    // Option list stay valid while the names are copied.
    const QByteArray names[] = {p + "EOLCRLFLTRS", p + "EOLCR", p + "EOLCRCRLF", p + "EOLCRLF"};
    return b.AddRadios(page, "End Of Line", nullptr, field,
                       {{names[0].constData(), "CR LF LTRS", "CR LF LTRS"},
                        {names[1].constData(), "CR", "CR"},
                        {names[2].constData(), "CR CR LF", "CR CR LF"},
                        {names[3].constData(), "CR LF", "CR LF"}},
                       true);
}

QGroupBox* OnOffGroup(TForm2::Bindings& b, QWidget* page, const char* caption, Field field,
                      const char* on, const char* off) {
    // A column group with ON and OFF buttons, each storing its own caption as its value.
    return b.AddRadios(page, caption, nullptr, field, {{on, "ON", "ON"}, {off, "OFF", "OFF"}},
                       true);
}

} // namespace

void TForm2::BuildAmtorPage() {
    Bindings& b = *bindings_;
    QFrame* page = Page(ConfigFolder, "AmtorSheet", "AMTOR");
    auto* grid = new QGridLayout(page);
    grid->addWidget(TransmitGroup(b, page, &ConfigPageValues::A_TXEnable, "AmtorTXENEnable",
                                  "AmtorTXENDisable"),
                    0, 0);
    grid->addWidget(TextEntryGroup(b, page, &ConfigPageValues::A_TextEntry, "AmtorTextEntryWord",
                                   "AmtorTextEntryChar", "AmtorTextEntryLine"),
                    1, 0);
    grid->addWidget(PolarityGroup(b, page, &ConfigPageValues::A_Polarity, "AmtorPolarityNormal",
                                  "AmtorPolarityReverse"),
                    2, 0);
    // The grid has three columns: transmit, text entry and polarity; then line end, WRU and letter
    // case; then time-outs above tones.
    grid->addWidget(LongEndOfLineGroup(b, page, &ConfigPageValues::A_EndOfLine, "Amtor"), 0, 1);
    grid->addWidget(
        OnOffGroup(b, page, "WRU", &ConfigPageValues::A_WRU, "AmtorWRUON", "AmtorWRUOFF"), 1, 1);
    grid->addWidget(
        b.AddRadios(page, "Letter Case", nullptr, &ConfigPageValues::A_LetterCase,
                    {{"AmtorLetterCaseU", "Upper", "U"}, {"AmtorLetterCaseL", "Lower", "L"}}, true),
        2, 1);
    QGroupBox* timeouts = Group(page, "Time Outs");
    auto* form = new QFormLayout(timeouts);
    form->setContentsMargins(6, 2, 6, 2);
    b.AddEdit(form, "Time Out", "AmtorTimeOutLabel", &ConfigPageValues::amtorTimeOut);
    b.AddEdit(form, "TD", "AmtorTDLabel", &ConfigPageValues::amtorTD);
    b.AddEdit(form, "CD", "AmtorCDLabel", &ConfigPageValues::amtorCD);
    grid->addWidget(timeouts, 0, 2);
    QGroupBox* tones = AddTones(this, b, page,
                                {"AMTOR Tones", "MARK", "AmtorMARK", &ConfigPageValues::amtorMark,
                                 "SPACE", "AmtorSPACE", &ConfigPageValues::amtorSpace,
                                 "AmtorCenterLabel", &ConfigPageValues::amtorCenter,
                                 "AmtorShiftLabel", &ConfigPageValues::amtorShift});
    // AddTones leaves the group unnamed, so the object name is set here.
    tones->setObjectName(QStringLiteral("AmtorBox"));
    grid->addWidget(tones, 1, 2, 2, 1, Qt::AlignTop);
    grid->setRowStretch(3, 1);
}

void TForm2::BuildBaudotPage() {
    Bindings& b = *bindings_;
    QFrame* page = Page(ConfigFolder, "BaudotSheet", "Baudot");
    auto* grid = new QGridLayout(page);
    grid->addWidget(
        TransmitGroup(b, page, &ConfigPageValues::B_TXEnable, "butBaudotTXEN", "butBaudotTXDIS"), 0,
        0);
    grid->addWidget(TextEntryGroup(b, page, &ConfigPageValues::B_TextEntry, "BaudotTextEntryWord",
                                   "BaudotTextEntryChar", "BaudotTextEntryLine"),
                    1, 0);
    grid->addWidget(PolarityGroup(b, page, &ConfigPageValues::B_Polarity, "BaudotPolarityNormal",
                                  "BaudotPolarityReverse"),
                    2, 0);
    grid->addWidget(LongEndOfLineGroup(b, page, &ConfigPageValues::B_EndOfLine, "Baudot"), 0, 1);
    QGroupBox* sync = OnOffGroup(b, page, "Sync Idle", &ConfigPageValues::B_SyncIdle,
                                 "butBaudotSyncON", "butBaudotSyncOFF");
    grid->addWidget(sync, 1, 1);
    // On this page only Sync Idle, the rate combo and the tones group are disabled while not idle,
    // not the whole page.
    idleLocked.push_back(sync);
    grid->addWidget(OnOffGroup(b, page, "USOS", &ConfigPageValues::B_USOS, "butBaudotUSOSON",
                               "butBaudotUSOSOFF"),
                    2, 1);
    grid->addWidget(
        b.AddRadios(page, "Code Type", nullptr, &ConfigPageValues::B_CodeType,
                    {{"butBaudotCodeUS", "US", "US"}, {"butBaudotCodeNo2", "No2", "No2"}}, true),
        3, 1);
    QGroupBox* rate = Group(page, "Baud Rate");
    auto* rateLayout = new QHBoxLayout(rate);
    rateLayout->setContentsMargins(6, 2, 6, 2);
    BaudotRateCombo = b.AddRateCombo(rate, "BaudotRateCombo", &ConfigPageValues::baudotRate);
    // The rate is chosen from the list. Typed printable keys are dropped by eventFilter.
    BaudotRateCombo->installEventFilter(this);
    rateLayout->addWidget(BaudotRateCombo);
    // The combo itself, not its Baud Rate box, is disabled through idleLocked.
    idleLocked.push_back(BaudotRateCombo);
    grid->addWidget(rate, 0, 2);
    QGroupBox* ptt = Group(page, "PTT Delay");
    auto* pttForm = new QFormLayout(ptt);
    pttForm->setContentsMargins(6, 2, 6, 2);
    b.AddEdit(pttForm, "ON:", "edBaudotPTTON", &ConfigPageValues::baudotPttOn);
    b.AddEdit(pttForm, "OFF:", "edBaudotPTTOFF", &ConfigPageValues::baudotPttOff);
    grid->addWidget(ptt, 1, 2);
    grid->addWidget(AddTones(this, b, page,
                             {"Baudot Tones", "MARK", "BaudotMARK", &ConfigPageValues::baudotMark,
                              "SPACE", "BaudotSPACE", &ConfigPageValues::baudotSpace,
                              "BaudotCenterLabel", &ConfigPageValues::baudotCenter,
                              "BaudotShiftLabel", &ConfigPageValues::baudotShift}),
                    0, 3, 3, 1, Qt::AlignTop);
    grid->setRowStretch(4, 1);
}

void TForm2::BuildAsciiPage() {
    Bindings& b = *bindings_;
    QFrame* page = Page(ConfigFolder, "AsciiSheet", "ASCII");
    auto* grid = new QGridLayout(page);
    grid->addWidget(
        TransmitGroup(b, page, &ConfigPageValues::S_TXEnable, "butAsciiTXEN", "butAsciiTXDIS"), 0,
        0);
    grid->addWidget(TextEntryGroup(b, page, &ConfigPageValues::S_TextEntry, "AsciiTextEntryWord",
                                   "AsciiTextEntryChar", "AsciiTextEntryLine"),
                    1, 0);
    grid->addWidget(PolarityGroup(b, page, &ConfigPageValues::S_Polarity, "AsciiPolarityNormal",
                                  "AsciiPolarityReverse"),
                    2, 0);
    // ASCII has only the two-way End Of Line group, not LongEndOfLineGroup.
    grid->addWidget(b.AddRadios(page, "End Of Line", nullptr, &ConfigPageValues::S_EndOfLine,
                                {{"AsciiEOLCR", "CR", "CR"}, {"AsciiEOLCRLF", "CR LF", "CR LF"}},
                                true),
                    0, 1);
    QGroupBox* sync = OnOffGroup(b, page, "Sync Idle", &ConfigPageValues::S_SyncIdle,
                                 "butAsciiSyncON", "butAsciiSyncOFF");
    grid->addWidget(sync, 1, 1);
    idleLocked.push_back(sync);
    QGroupBox* rate = Group(page, "Baud Rate");
    auto* rateLayout = new QHBoxLayout(rate);
    rateLayout->setContentsMargins(6, 2, 6, 2);
    AsciiRateCombo = b.AddRateCombo(rate, "AsciiRateCombo", &ConfigPageValues::asciiRate);
    AsciiRateCombo->installEventFilter(this);
    rateLayout->addWidget(AsciiRateCombo);
    idleLocked.push_back(AsciiRateCombo);
    grid->addWidget(rate, 0, 2);
    QGroupBox* ptt = Group(page, "PTT Delay");
    auto* pttForm = new QFormLayout(ptt);
    pttForm->setContentsMargins(6, 2, 6, 2);
    b.AddEdit(pttForm, "ON:", "edAsciiPTTON", &ConfigPageValues::asciiPttOn);
    b.AddEdit(pttForm, "OFF:", "edAsciiPTTOFF", &ConfigPageValues::asciiPttOff);
    grid->addWidget(ptt, 1, 2);
    // Same tone group as Baudot, bound to the ASCII fields, in column 3 across rows 0 to 2.
    grid->addWidget(AddTones(this, b, page,
                             {"ASCII Tones", "MARK", "AsciiMARK", &ConfigPageValues::asciiMark,
                              "SPACE", "AsciiSPACE", &ConfigPageValues::asciiSpace,
                              "AsciiCenterLabel", &ConfigPageValues::asciiCenter, "AsciiShiftLabel",
                              &ConfigPageValues::asciiShift}),
                    0, 3, 3, 1, Qt::AlignTop);
    grid->setRowStretch(3, 1);
}

void TForm2::BuildPModePage() {
    Bindings& b = *bindings_;
    QFrame* page = Page(ConfigFolder, "PModeSheet", "P-Mode");
    auto* grid = new QGridLayout(page);
    grid->addWidget(
        TransmitGroup(b, page, &ConfigPageValues::P_TXEnable, "butPModeTXEN", "butPModeTXDIS"), 0,
        0);
    grid->addWidget(TextEntryGroup(b, page, &ConfigPageValues::P_TextEntry, "PModeTextEntryWord",
                                   "PmodeTextEntryChar", "PModeTextEntryLine"),
                    1, 0);
    // P-Mode has no polarity group. Its End Of Line has only CR and CR LF.
    grid->addWidget(b.AddRadios(page, "End Of Line", nullptr, &ConfigPageValues::P_EndOfLine,
                                {{"PModeEOLCR", "CR", "CR"}, {"PModeEOLCRLF", "CR LF", "CR LF"}},
                                true),
                    0, 1);
    grid->addWidget(OnOffGroup(b, page, "Huffman", &ConfigPageValues::P_Huffman, "PModeHuffmanON",
                               "PModeHuffmanOFF"),
                    1, 1);
    QGroupBox* delays = Group(page, "Delays");
    auto* form = new QFormLayout(delays);
    form->setContentsMargins(6, 2, 6, 2);
    b.AddEdit(form, "CS Delay", "edPModeCS", &ConfigPageValues::pmodeCsDelay);
    b.AddEdit(form, "Max Down", "edPModeMaxDown", &ConfigPageValues::pmodeMaxDown);
    b.AddEdit(form, "Max Up", "edPModeMaxUp", &ConfigPageValues::pmodeMaxUp);
    b.AddEdit(form, "Max Try", "edPModeMaxTry", &ConfigPageValues::pmodeMaxTry);
    b.AddEdit(form, "Max Error", "edPModeMaxError", &ConfigPageValues::pmodeMaxError);
    b.AddEdit(form, "Max ARQ Sum", "edPModeMaxARQSum", &ConfigPageValues::pmodeMaxArqSum);
    b.AddEdit(form, "FEC Repeats", "edPModeFECRepeats", &ConfigPageValues::pmodeFecRepeats);
    // All seven delay and limit edits are disabled together with their group.
    idleLocked.push_back(delays);
    grid->addWidget(delays, 0, 2, 3, 1, Qt::AlignTop);
    // P-Mode's two tones are captioned Freq 1 and Freq 2 but use the same centre and shift
    // computation as mark and space.
    grid->addWidget(
        AddTones(this, b, page,
                 {"P-Mode Tones", "Freq 1", "edPModeFreq1", &ConfigPageValues::pmodeFreq1, "Freq 2",
                  "edPModeFreq2", &ConfigPageValues::pmodeFreq2, "PModeCenterLabel",
                  &ConfigPageValues::pmodeCenter, "PModeShiftLabel",
                  &ConfigPageValues::pmodeShift}),
        0, 3, 3, 1, Qt::AlignTop);
    grid->setRowStretch(3, 1);
}

void TForm2::BuildPsk31Page() {
    Bindings& b = *bindings_;
    QFrame* page = Page(ConfigFolder, "PSK31Sheet", "PSK31");
    auto* grid = new QGridLayout(page);
    grid->addWidget(
        TransmitGroup(b, page, &ConfigPageValues::PSK31_TXEnable, "butPSK31TXEn", "butPSK31TXDis"),
        0, 0);
    grid->addWidget(TextEntryGroup(b, page, &ConfigPageValues::PSK31_TextEntry,
                                   "PSK31TextEntryWord", "PSK31TextEntryChar",
                                   "PSK31TextEntryLine"),
                    1, 0);
    QGroupBox* ptt = Group(page, "PTT Delay");
    auto* pttGrid = new QGridLayout(ptt);
    pttGrid->setContentsMargins(6, 2, 6, 2);
    auto* pttForm = new QFormLayout();
    // The PTT form spans both rows of column 0. The unit labels fill column 1 beside each edit.
    pttGrid->addLayout(pttForm, 0, 0, 2, 1);
    QLineEdit* on = b.AddEdit(pttForm, "ON:", "edPSK31PTTON", &ConfigPageValues::psk31PttOn);
    QLineEdit* off = b.AddEdit(pttForm, "OFF:", "edPSK31PTTOFF", &ConfigPageValues::psk31PttOff);
    // These replace the accessible names AddEdit gave from the captions, so a screen reader also
    // announces the unit.
    on->setAccessibleName(QStringLiteral("PTT delay ON, x10 ms"));
    off->setAccessibleName(QStringLiteral("PTT delay OFF, x10 ms"));
    pttGrid->addWidget(new QLabel(QStringLiteral("(x10 ms)"), ptt), 0, 1);
    pttGrid->addWidget(new QLabel(QStringLiteral("(x10 ms)"), ptt), 1, 1);
    grid->addWidget(ptt, 0, 1);
    QGroupBox* receive = Group(page, "Receive Settings");
    receive->setObjectName(QStringLiteral("PSK31ReceiveBox"));
    auto* receiveForm = new QFormLayout(receive);
    receiveForm->setContentsMargins(6, 2, 6, 2);
    // The checkbox and the squelch spin box are not in Bindings. Values and ShowValues handle them
    // one by one.
    PSK31AFCCheckBox = new QCheckBox(QStringLiteral("AFC Enabled"), receive);
    PSK31AFCCheckBox->setObjectName(QStringLiteral("PSK31AFCCheckBox"));
    receiveForm->addRow(PSK31AFCCheckBox);
    PSK31Squelch = new QSpinBox(receive);
    PSK31Squelch->setObjectName(QStringLiteral("PSK31Squelch"));
    // The PSK31 squelch starts at 1, unlike print squelch, which starts at 0. Unparsable text
    // leaves the box unchanged when shown.
    PSK31Squelch->setRange(1, 99);
    PSK31Squelch->setAccessibleName(QStringLiteral("Squelch Setting"));
    receiveForm->addRow(QStringLiteral("Squelch Setting"), PSK31Squelch);
    grid->addWidget(receive, 1, 1);
    QGroupBox* devices = Group(page, "Sound Card");
    devices->setObjectName(QStringLiteral("PSK31DeviceBox"));
    auto* deviceForm = new QFormLayout(devices);
    deviceForm->setContentsMargins(6, 2, 6, 2);
    // Makes one sound-card combo for the Sound Card box and adds it as a captioned row. The combos
    // keep each device name in the item data, which ShowDevices and PresentDevices depend on.
    auto deviceCombo = [&](const char* caption, const char* name) {
        auto* combo = new QComboBox(devices);
        combo->setObjectName(QLatin1String(name));
        combo->setAccessibleName(QLatin1String(caption));
        // The width is based on 24 characters, not on the longest device name, so long names do
        // not widen the dialog.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(24);
        deviceForm->addRow(QLatin1String(caption), combo);
        return combo;
    };
    PSK31CaptureDevice = deviceCombo("Capture device", "PSK31CaptureDevice");
    PSK31PlaybackDevice = deviceCombo("Playback device", "PSK31PlaybackDevice");
    deviceForm->addRow(new QLabel(QStringLiteral("A new device is used from the next start."),
                                  devices));
    grid->addWidget(devices, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
}

namespace {

// The system default first, then the devices present, then a chosen one that is not present
// (kept, so that it comes back into use when it is plugged in again).
void ShowDevices(QComboBox& combo, const QStringList& present, const QString& chosen) {
    combo.clear();
    // The default entry holds an empty string as data. Values therefore reads an empty device name
    // when it is selected.
    combo.addItem(QStringLiteral("System default"), QString());
    for (const QString& name : present) {
        combo.addItem(name, name);
    }
    if (!chosen.isEmpty() && !present.contains(chosen)) {
        combo.addItem(chosen + QStringLiteral(" (not present)"), chosen);
    }
    combo.setCurrentIndex(std::max(0, combo.findData(chosen)));
}

// Recovers the list of present devices from the combo. It skips index 0 and any item whose text
// differs from its data. With the items from the example above, this gives {"A", "B"}, without C.
QStringList PresentDevices(const QComboBox& combo) {
    QStringList present;
    for (int i = 1; i < combo.count(); ++i) {
        if (combo.itemText(i) == combo.itemData(i).toString()) {
            present << combo.itemText(i);
        }
    }
    return present;
}

} // namespace

void TForm2::BuildMessagesPage() {
    QFrame* page = Page(ConfigFolder, "MessagesSheet", "Messages");
    auto* grid = new QGridLayout(page);
    // Makes one captioned, upper-case call-sign edit in column 0 of the grid. capacity limits its
    // length, and each change is stored into the given Settings member.
    auto callEdit = [&](const char* caption, const char* groupName, const char* name,
                        qsizetype capacity, QString Settings::*setting, int row) {
        QGroupBox* box = Group(page, caption, groupName);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(6, 2, 6, 2);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(QLatin1String(caption));
        edit->setMaxLength(static_cast<int>(capacity));
        // The validator belongs to the edit and is deleted with it.
        edit->setValidator(new UpperCaseValidator(edit));
        layout->addWidget(edit);
        grid->addWidget(box, row, 0);
        // The call signs go into the settings as they are typed.
        connect(edit, &QLineEdit::textChanged, this, [this, setting](const QString& text) {
            if (host_.settings.*setting != text) {
                host_.settings.*setting = text;
                host_.configChanged = true;
            }
        });
        return edit;
    };
    edMyCall = callEdit("MyCall", nullptr, "edMyCall", kCallSignCapacity, &Settings::MYCALL, 0);
    edMyCall476 =
        callEdit("MyCall 476", nullptr, "edMyCall476", kSelCallCapacity, &Settings::MYCALL476, 1);
    edMyCall625 = callEdit("MyCall 625", "edMyCall625gb", "edMyCall625", kSelCallCapacity,
                           &Settings::MYCALL625, 2);
    edGroupCall = callEdit("Group Call", "edGroupCallgb", "edGroupCall", kCallSignCapacity,
                           &Settings::GROUPCALL, 3);

    // Makes an editable call-sign list in column 1 with Add and Delete buttons. The buttons are
    // returned through the reference parameters so the caller can connect them.
    auto callList = [&](const char* caption, const char* name, qsizetype capacity,
                        const char* addName, const char* deleteName, QPushButton*& add,
                        QPushButton*& remove, int row) {
        QGroupBox* box = Group(page, caption);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(6, 2, 6, 2);
        auto* combo = new QComboBox(box);
        combo->setObjectName(QLatin1String(name));
        combo->setAccessibleName(QLatin1String(caption));
        combo->setEditable(true);
        // NoInsert stops Enter from adding the typed text as an item. Items are added only through
        // AddCall, which checks the list's size.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->lineEdit()->setMaxLength(static_cast<int>(capacity));
        // The combo's validator applies to its line edit, so typed calls turn upper case.
        combo->setValidator(new UpperCaseValidator(combo));
        combo->setMinimumContentsLength(10);
        layout->addWidget(combo, 1);
        add = new QPushButton(QStringLiteral("&Add"), box);
        add->setObjectName(QLatin1String(addName));
        remove = new QPushButton(QStringLiteral("&Delete"), box);
        remove->setObjectName(QLatin1String(deleteName));
        layout->addWidget(add);
        layout->addWidget(remove);
        grid->addWidget(box, row, 1);
        return combo;
    };
    edHisCallBox = callList("HisCall List", "edHisCallBox", kCallSignCapacity, "Button4", "Button5",
                            Button4, Button5, 0);
    edHisCall476Box = callList("HisCall 476 List", "edHisCall476Box", kSelCallCapacity, "Button6",
                               "Button7", Button6, Button7, 1);
    // The two lists' Add and Delete share their mnemonics, as captioned; each pair acts on the
    // list whose box has the focus.
    connect(Button4, &QPushButton::clicked, this,
            [this] { AddCall(edHisCallBox, &Settings::HISCALLLIST); });
    // The 476 list is stored in HISCALL476LIST, with the same length check as the main list.
    connect(Button6, &QPushButton::clicked, this,
            [this] { AddCall(edHisCall476Box, &Settings::HISCALL476LIST); });
    // Deleting from the main list keeps the typed text. The 476 list below clears it.
    connect(Button5, &QPushButton::clicked, this, [this] {
        DeleteCall(edHisCallBox, &Settings::HISCALLLIST, &Settings::HISCALL, false);
    });
    connect(Button7, &QPushButton::clicked, this, [this] {
        DeleteCall(edHisCall476Box, &Settings::HISCALL476LIST, &Settings::HISCALL476, true);
    });

    QGroupBox* hereIs = Group(page, "Here Is Messages");
    auto* hereLayout = new QVBoxLayout(hereIs);
    hereLayout->setContentsMargins(6, 2, 6, 2);
    edHereIs = new QPlainTextEdit(hereIs);
    edHereIs->setObjectName(QStringLiteral("edHereIs"));
    edHereIs->setAccessibleName(QStringLiteral("Here Is message"));
    // Tab leaves the message editor instead of inserting a tab character.
    edHereIs->setTabChangesFocus(true);
    hereLayout->addWidget(edHereIs, 1);
    auto* select = new QHBoxLayout();
    auto* selectLabel = new QLabel(QStringLiteral("Select Here Is message #"), hereIs);
    UpDown1 = new HereIsUpDown(hereIs);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // The spin box's inner line edit gets its own object name.
    UpDown1->lineEdit()->setObjectName(QStringLiteral("edHereIsNumber"));
    UpDown1->setAccessibleName(QStringLiteral("Select Here Is message #"));
    selectLabel->setBuddy(UpDown1);
    select->addWidget(selectLabel);
    select->addWidget(UpDown1);
    select->addStretch();
    hereLayout->addLayout(select);
    grid->addWidget(hereIs, 2, 1, 3, 1);
    // Each new number loads that message into the editor through SelectHereIs.
    connect(UpDown1, &QSpinBox::valueChanged, this, &TForm2::SelectHereIs);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
}

void TForm2::BuildButtons() {
    auto* row = new QHBoxLayout();
    row->addStretch();
    // Creates one push button in the bottom row. It never becomes the default button just by
    // taking focus.
    auto button = [&](const char* name, const char* caption, const char* hint) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QLatin1String(hint));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    // Order in the row: OK, Cancel, Apply, Defaults, all pushed to the right by the stretch.
    Button3 = button("Button3", "OK", "Apply and save changes");
    Button1 = button("Button1", "Cancel", "Cancel any changes");
    Button2 = button("Button2", "Apply", "Apply changes without saving");
    butDefaults = button("butDefaults", "Defaults", "Restore factory default settings");
    // Values reads this button's enabled state as idleControlsEnabled for the whole idleLocked
    // list.
    idleLocked.push_back(butDefaults);
    // layout() is the QVBoxLayout made in the constructor, so the cast holds. The row goes below
    // the tab widget.
    qobject_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(Button3, &QPushButton::clicked, this, &TForm2::OkClick);
    connect(Button1, &QPushButton::clicked, this, &TForm2::CancelClick);
    // Apply leaves the dialog open and does nothing when no apply handler is set.
    connect(Button2, &QPushButton::clicked, this, [this] {
        if (host_.apply) {
            host_.apply();
        }
    });
    connect(butDefaults, &QPushButton::clicked, this, &TForm2::DefaultsClick);
    // activated fires only on a user's choice, not on the programmatic changes made in ShowValues.
    // A port is marked changed only when the user picks one.
    connect(PortBox, &QComboBox::activated, this, [this] {
        portChanged = true;
        host_.configChanged = true;
    });
}

void TForm2::OkClick() {
    // Events still queued, such as edits' pending signals, are handled before the settings are
    // saved.
    QCoreApplication::processEvents();
    // The file gets the settings as they stand; this opening's changes are applied after.
    if (host_.saveConfiguration) {
        host_.saveConfiguration();
    }
    // Cleared after saving, because the saved file now matches the settings.
    host_.configChanged = false;
    done(QDialog::Accepted);
}

void TForm2::CancelClick() {
    // Closes with Rejected and clears configChanged. Settings already written by the call-sign
    // edits and lists are left as they are.
    host_.configChanged = false;
    done(QDialog::Rejected);
}

void TForm2::DefaultsClick() {
    // The current controls are read first, so fields that RestoreConfigDefaults leaves alone keep
    // their shown values.
    ConfigPageValues v = Values();
    RestoreConfigDefaults(host_.settings, v);
    ShowValues(v);
    host_.configChanged = true;
    // Closes with Rejected, but configChanged stays set. ShowConfigPages calls apply after every
    // close.
    done(QDialog::Rejected);
}

void TForm2::AddCall(QComboBox* box, QString Settings::*list) {
    // An empty box adds nothing.
    const QString call = box->currentText();
    if (call.isEmpty()) {
        return;
    }
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
    }
    // The new call is appended even if the list already holds it. The size check is made on the
    // joined text that would be stored, not on the number of items.
    items << call;
    const QString text = ListToText(items);
    // Over kListCapacity, an error box is shown and neither the combo nor the settings change.
    if (text.size() > kListCapacity) {
        host_.dialogs.MessageBox(QStringLiteral("The list is full: remove a call sign first."),
                                 QStringLiteral("Error"), BoxButtons::Ok, BoxIcon::Stop);
        return;
    }
    box->addItem(call);
    // The combo and the stored list text change together, so they always agree.
    host_.settings.*list = text;
    host_.configChanged = true;
}

void TForm2::DeleteCall(QComboBox* box, QString Settings::*list, QString Settings::*call,
                        bool clearText) {
    // With no current item, nothing is removed, but the stored list is still rewritten from the
    // items that remain.
    const int index = box->currentIndex();
    if (index >= 0) {
        box->removeItem(index);
    }
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
    }
    host_.settings.*list = ListToText(items);
    // Only the 476 list clears its edit text after a delete.
    if (clearText) {
        box->setEditText(QString());
    }
    // When the edit is left empty and items remain, the first item is shown and becomes the
    // settings' current call. When the list is now empty, the call field is left unchanged.
    if (box->currentText().isEmpty() && box->count() > 0) {
        box->setCurrentIndex(0);
        box->setEditText(box->itemText(0));
        host_.settings.*call = box->itemText(0);
    }
    host_.configChanged = true;
}

void TForm2::SelectHereIs(int position) {
    // Cleared first, so the editor stays empty when no loadHereIs handler is set.
    edHereIs->clear();
    // The spin box's signals are blocked while it is set, so its valueChanged cannot call this
    // method again.
    const QSignalBlocker block(UpDown1);
    UpDown1->setValue(position);
    if (host_.loadHereIs) {
        edHereIs->setPlainText(host_.loadHereIs(position));
    }
    // A freshly loaded message counts as unmodified until the user edits it, and Values reports
    // hereIsModified from this flag.
    edHereIs->document()->setModified(false);
}

ConfigPageValues TForm2::Values() const {
    const Bindings& b = *bindings_;
    ConfigPageValues v;
    for (const Bindings::Radios& group : b.radios) {
        // If no button in a group is checked, the field keeps the value a default-built
        // ConfigPageValues gives it.
        QString& value = v.*group.field;
        for (const auto& [button, text] : group.buttons) {
            if (button->isChecked()) {
                value = text;
            }
        }
    }
    for (const auto& [edit, field] : b.edits) {
        v.*field = edit->text();
    }
    for (const auto& [label, field] : b.labels) {
        v.*field = label->text();
    }
    for (const auto& [combo, field] : b.fixedCombos) {
        v.*field = combo->currentText();
    }
    // The whole port list is read as well as the selection, so ShowValues can rebuild the box
    // exactly.
    for (int i = 0; i < PortBox->count(); ++i) {
        v.ports << PortBox->itemText(i);
    }
    v.port = PortBox->currentText();
    v.portChanged = portChanged;
    // isHidden, not isVisible, so the result does not depend on whether the dialog itself is
    // shown.
    v.listenShown = !ListenBox->isHidden();
    for (int i = 0; i < RXGainCombo->count(); ++i) {
        v.rxGains << RXGainCombo->itemText(i);
    }
    v.rxGain = RXGainCombo->currentText();
    for (int i = 0; i < TXGainCombo->count(); ++i) {
        v.txGains << TXGainCombo->itemText(i);
    }
    v.txGain = TXGainCombo->currentText();
    v.txGainShown = !TXGainCombo->isHidden();
    v.psLevel = cfgPSLevelSpin->text();
    v.psk31Afc = PSK31AFCCheckBox->isChecked();
    v.psk31Squelch = PSK31Squelch->text();
    // The devices are read from item data, so a device marked "(not present)" comes back as its
    // bare name, and System default comes back empty.
    v.psk31CaptureDevice = PSK31CaptureDevice->currentData().toString();
    v.psk31PlaybackDevice = PSK31PlaybackDevice->currentData().toString();
    v.captureDevices = PresentDevices(*PSK31CaptureDevice);
    v.playbackDevices = PresentDevices(*PSK31PlaybackDevice);
    v.myCall = edMyCall->text();
    v.myCall476 = edMyCall476->text();
    v.myCall625 = edMyCall625->text();
    v.groupCall = edGroupCall->text();
    // All four call edits are enabled together in ShowValues, so edMyCall stands for them all.
    v.callSignsEnabled = edMyCall->isEnabled();
    for (int i = 0; i < edHisCallBox->count(); ++i) {
        v.hisCalls << edHisCallBox->itemText(i);
    }
    // currentText of an editable combo is the typed text, which may not be in the list.
    v.hisCall = edHisCallBox->currentText();
    for (int i = 0; i < edHisCall476Box->count(); ++i) {
        v.hisCalls476 << edHisCall476Box->itemText(i);
    }
    v.hisCall476 = edHisCall476Box->currentText();
    v.hereIs = edHereIs->toPlainText();
    v.hereIsModified = edHereIs->document()->isModified();
    v.hereIsNumber = UpDown1->text();
    v.activePage = ConfigFolder->currentIndex();
    // butDefaults is in idleLocked, so its state stands for the whole list.
    v.idleControlsEnabled = butDefaults->isEnabled();
    return v;
}

void TForm2::ShowValues(const ConfigPageValues& v) {
    const Bindings& b = *bindings_;
    for (const Bindings::Radios& group : b.radios) {
        const QString& value = v.*group.field;
        bool found = false;
        // First pass: does any button in the group stand for the stored value?
        for (const auto& [button, text] : group.buttons) {
            found = found || text == value;
        }
        for (const auto& [button, text] : group.buttons) {
            // With no button for the value, every button of the group is cleared.
            button->setAutoExclusive(found);
            button->setChecked(text == value);
            button->setAutoExclusive(true);
        }
    }
    for (const auto& [edit, field] : b.edits) {
        edit->setText(v.*field);
    }
    for (const auto& [label, field] : b.labels) {
        label->setText(v.*field);
    }
    for (const auto& [combo, field] : b.fixedCombos) {
        // A value outside the fixed list, such as "150" for a rate, is appended and selected. It
        // stays in the list from then on.
        if (combo->findText(v.*field) < 0) {
            combo->addItem(v.*field);
        }
        combo->setCurrentText(v.*field);
    }
    PortBox->clear();
    PortBox->addItems(v.ports);
    // A port not in the list gives index -1, which leaves no port selected.
    PortBox->setCurrentIndex(PortBox->findText(v.port));
    // Restored after the refill. Clearing and filling the box does not emit activated, so this is
    // the only place the flag is set here.
    portChanged = v.portChanged;
    ListenBox->setVisible(v.listenShown);
    // A gain of the table that the hardware's list leaves out is shown as it is, so that it
    // is kept.
    for (const auto& [combo, items, text] : {std::tuple(RXGainCombo, v.rxGains, v.rxGain),
                                             std::tuple(TXGainCombo, v.txGains, v.txGain)}) {
        combo->clear();
        combo->addItems(items);
        if (!text.isEmpty() && combo->findText(text) < 0) {
            combo->addItem(text);
        }
        // An empty gain adds nothing, and usually leaves no item selected.
        combo->setCurrentIndex(combo->findText(text));
    }
    TXGainCombo->setVisible(v.txGainShown);
    b.txGainLabel->setVisible(v.txGainShown);
    // A level that does not parse leaves the spin box as it was. QSpinBox clamps a parsed level
    // that is out of range.
    bool read = false;
    if (const int level = v.psLevel.toInt(&read); read) {
        cfgPSLevelSpin->setValue(level);
    }
    PSK31AFCCheckBox->setChecked(v.psk31Afc);
    ShowDevices(*PSK31CaptureDevice, v.captureDevices, v.psk31CaptureDevice);
    ShowDevices(*PSK31PlaybackDevice, v.playbackDevices, v.psk31PlaybackDevice);
    if (const int squelch = v.psk31Squelch.toInt(&read); read) {
        PSK31Squelch->setValue(squelch);
    }
    edMyCall->setText(v.myCall);
    edMyCall476->setText(v.myCall476);
    edMyCall625->setText(v.myCall625);
    edGroupCall->setText(v.groupCall);
    for (QLineEdit* edit : {edMyCall, edMyCall476, edMyCall625, edGroupCall}) {
        edit->setEnabled(v.callSignsEnabled);
    }
    // The list is rebuilt, then the edit text is set on its own, so the shown call need not be one
    // of the items.
    edHisCallBox->clear();
    edHisCallBox->addItems(v.hisCalls);
    edHisCallBox->setEditText(v.hisCall);
    edHisCall476Box->clear();
    edHisCall476Box->addItems(v.hisCalls476);
    edHisCall476Box->setEditText(v.hisCall476);
    edHereIs->setPlainText(v.hereIs);
    // setPlainText resets the modified flag, so the stored flag is restored after it.
    edHereIs->document()->setModified(v.hereIsModified);
    {
        // Signals are blocked so the number change does not trigger SelectHereIs, which would load
        // a message over the text just shown. An unparsable number shows 0.
        const QSignalBlocker block(UpDown1);
        const int number = HereIsMessageNumber(v.hereIsNumber);
        UpDown1->setValue(number < 0 ? 0 : number);
    }
    ConfigFolder->setCurrentIndex(v.activePage);
    // Every control in idleLocked follows the same flag, including the Defaults button that Values
    // reads it from.
    for (QWidget* widget : idleLocked) {
        widget->setEnabled(v.idleControlsEnabled);
    }
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // Esc is the Cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Pressing Escape goes through CancelClick, so configChanged is cleared. QDialog's own
        // Escape handling would only call reject().
        Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::mousePressEvent(QMouseEvent* event) {
    // Only presses that reach the dialog itself land here, not presses taken by its child
    // controls.
    portChanged = false;
    QDialog::mousePressEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are filtered. Everything else goes to QDialog.
    if (event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        // Tab and Backtab pass through, so focus can always leave a filtered box.
        return false;
    }
    if (watched == PortBox) {
        // A port is chosen from the opened list, never by a key that slips onto the box;
        // the keys that open the list stay so the port can be chosen without a mouse.
        const bool opensList = key->key() == Qt::Key_F4 ||
                               (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
        // Returning true swallows the key. Only F4 and Alt+Down reach the port box, so arrows,
        // letters and Enter cannot change the port.
        return !opensList;
    }
    // The gains and rates are picked from their lists, not typed.
    return IsPrintable(key);
}

// Shows the dialog once for window w. It fills the controls from the settings, runs the dialog
// modally, and afterwards always calls apply and, in Baudot or ASCII mode, sends the matching
// select command.
void ShowConfigPages(TForm2& form, const ShowConfigPagesContext& c) {
    ModeWindow& w = c.w;
    // The current control state is read first, so fields that FillConfigPages does not fill keep
    // their shown values.
    ConfigPageValues v = form.Values();
    FillConfigPages(w.settings, c.fill, v);
    form.ShowValues(v);
    if (c.tickToolBar) {
        c.tickToolBar(w.settings.ToolBar);
    }
    // Runs after ShowValues, so message 0 is loaded over the shown message and marked unmodified.
    form.SelectHereIs(0);
    const int mode = w.terminal.OperatingMode;
    if (mode == kModeBaudot || mode == kModeAscii) {
        // This command is sent before the dialog opens and only in Baudot or ASCII mode.
        w.sendCommand(Command(kCmdSetup84));
    }
    // Reset after ShowValues, because ShowValues copied the flag from the values that were read.
    form.portChanged = false;
    if (const QScreen* screen = form.screen()) {
        const QRect desk = screen->availableGeometry();
        // Centres the dialog in the available area of its screen. Without a screen, it keeps its
        // position.
        form.move(desk.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    c.dialogs.ExecModal(form);
    // The dialog is hidden if it is still showing after the modal run.
    if (form.isVisible()) {
        form.hide();
    }
    // apply is called however the dialog closed: OK, Cancel or Defaults.
    if (c.apply) {
        c.apply();
    }
    // The mode is read again here, after apply, rather than reusing the value read before the
    // dialog.
    if (w.terminal.OperatingMode == kModeBaudot) {
        w.sendCommand(Command(kCmdSelectBaudot));
    } else if (w.terminal.OperatingMode == kModeAscii) {
        w.sendCommand(Command(kCmdSelectAscii));
    }
}

} // namespace tarvis
