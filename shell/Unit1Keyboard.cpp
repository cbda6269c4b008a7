// The main window's keyboard: the operator panels over the panes, the receive pane's
// call-sign menu, and the hot keys every key passes before it reaches the focused control.
#include "config/Config1.h"
#include "link/ModemLink.h"
#include "modes/CallPanel.h"
#include "modes/OperatorPanels.h"
#include "shell/Panels.h"
#include "shell/Unit1.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace tarvis {

namespace {

// Right-clicks in the receive pane, for the call-sign menu.
class ReceivePaneMouse final : public QObject {
public:
    ReceivePaneMouse(TForm1& form, QTextEdit& pane) : QObject(&pane), form_(form), pane_(pane) {
        pane.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == pane_.viewport() && event->type() == QEvent::MouseButtonPress) {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            form_.reRXDataMouseDown(mouse.button(), mouse.position().toPoint());
        }
        return false;
    }

private:
    TForm1& form_;
    QTextEdit& pane_;
};

} // namespace

PanelWindow TForm1::PanelContext() {
    PanelWindow p{*modes_, panels};
    p.setDispatchPaused = [this](bool paused) { link_.Flags().dispatchPaused = paused; };
    p.showCentred = [this](QWidget& panel) {
        CentreOnWindow(panel, *this);
        panel.show();
        panel.raise();
    };
    p.checkConfigRadio = [this](const char* name) {
        if (Form2 == nullptr) {
            return;
        }
        if (auto* radio = Form2->findChild<QRadioButton*>(QLatin1String(name))) {
            radio->setChecked(true);
        }
    };
    p.configText = [this](const char* name) {
        if (Form2 == nullptr) {
            return QString();
        }
        if (auto* edit = Form2->findChild<QLineEdit*>(QLatin1String(name))) {
            return edit->text();
        }
        if (auto* label = Form2->findChild<QLabel*>(QLatin1String(name))) {
            return label->text();
        }
        return QString();
    };
    return p;
}

void TForm1::CreateKeyboard() {
    panels = MakeOperatorPanels(this);
    const std::pair<QPushButton*, void (TForm1::*)()> buttons[] = {
        {panels.MycallPanel->Button1, &TForm1::Button1Click},
        {panels.MycallPanel->Button3, &TForm1::Button3Click},
        {panels.HisCallPanel->Button9, &TForm1::Button9Click},
        {panels.HisCallPanel->Button10, &TForm1::Button10Click},
        {panels.AFChannelPanel->Button11, &TForm1::Button11Click},
        {panels.AFChannelPanel->Button12, &TForm1::Button12Click},
        {panels.FSKTonesPanel->okButton, &TForm1::Button13Click},
        {panels.FSKTonesPanel->cancelButton, &TForm1::Button14Click},
        {panels.PModeTonesPanel->okButton, &TForm1::Button15Click},
        {panels.PModeTonesPanel->cancelButton, &TForm1::Button16Click},
    };
    for (const auto& [button, handler] : buttons) {
        connect(button, &QPushButton::clicked, this, handler);
    }

    CallSignPopup = new QMenu(this);
    CallSignPopup->setObjectName(QStringLiteral("CallSignPopup"));
    AddtoHisCallList1 = CallSignPopup->addAction(QStringLiteral("Add to HisCall List"));
    AddtoHisCallList1->setObjectName(QStringLiteral("AddtoHisCallList1"));
    Makecalltothiscallsign1 = CallSignPopup->addAction(QStringLiteral("Make call to this callsign"));
    Makecalltothiscallsign1->setObjectName(QStringLiteral("Makecalltothiscallsign1"));
    for (QAction* item : {AddtoHisCallList1, Makecalltothiscallsign1}) {
        connect(item, &QAction::triggered, this, &TForm1::Makecalltothiscallsign1Click);
    }
    // The pane's own menu would stand in for the call-sign menu.
    reRXData->setContextMenuPolicy(Qt::NoContextMenu);
    new ReceivePaneMouse(*this, *reRXData);
}

namespace {

template <typename Handler> void RunPanel(TForm1& form, Handler handler) {
    PanelWindow p = form.PanelContext();
    handler(p);
}

} // namespace

void TForm1::Button1Click() {
    RunPanel(*this, tarvis::Button1Click);
}
void TForm1::Button3Click() {
    RunPanel(*this, tarvis::Button3Click);
}
void TForm1::Button9Click() {
    RunPanel(*this, tarvis::Button9Click);
}
void TForm1::Button10Click() {
    RunPanel(*this, tarvis::Button10Click);
}
void TForm1::Button11Click() {
    RunPanel(*this, tarvis::Button11Click);
}
void TForm1::Button12Click() {
    RunPanel(*this, tarvis::Button12Click);
}
void TForm1::Button13Click() {
    RunPanel(*this, tarvis::Button13Click);
}
void TForm1::Button14Click() {
    RunPanel(*this, tarvis::Button14Click);
}
void TForm1::Button15Click() {
    RunPanel(*this, tarvis::Button15Click);
}
void TForm1::Button16Click() {
    RunPanel(*this, tarvis::Button16Click);
}

void TForm1::reRXDataMouseDown(Qt::MouseButton button, const QPoint& at) {
    if (button != Qt::RightButton || !reRXData->textCursor().hasSelection()) {
        return;
    }
    CallSignPopup->popup(reRXData->viewport()->mapToGlobal(at + QPoint(0, 45)));
}

void TForm1::Makecalltothiscallsign1Click() {
    if (CallPanel != nullptr) {
        tarvis::Makecalltothiscallsign1Click(*modes_, *CallPanel, *env_.dialogs);
    }
}

} // namespace tarvis
