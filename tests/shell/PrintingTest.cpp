// Printing the receive pane: through the printer dialog into a PDF file with the buffer's
// title, and the message on a machine without printers.
#include "shell/Unit1.h"
#include "tests/shell/StationFixture.h"

#include <QAction>
#include <QFile>
#include <QPrinter>
#include <QTextEdit>

using namespace tarvis;
using namespace tarvis::test;

namespace {

class Printing : public Station {};

// A PDF's text string: UTF-16 with its byte-order mark, as the document information holds it.
QByteArray PdfText(const QString& text) {
    QByteArray utf16("\xFE\xFF");
    for (const QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return utf16;
}

TEST_F(Printing, TheReceivePaneGoesToAPdfFileWithItsTitle) {
    TForm1 form(MakeEnvironment());
    form.reRXData->setPlainText(QStringLiteral("CQ CQ DE AA1AA"));
    dialogs.printersInstalled = true;
    const QString pdf = home.path() + "/rx.pdf";
    int asked = 0;
    dialogs.onPrintSetup = [&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    form.mnuFilesPrintCont->trigger();
    EXPECT_EQ(asked, 1);
    const QByteArray written = ReadAll(pdf);
    ASSERT_TRUE(written.startsWith("%PDF")) << written.left(20).toStdString();
    const QString title = QStringLiteral("Tarvis RX Buffer  ") +
                          QLocale::system().toString(clock.UtcNow().toLocalTime().time(),
                                                     QLocale::LongFormat);
    EXPECT_TRUE(written.contains(PdfText(title)));
    EXPECT_TRUE(dialogs.boxes.empty());

    // Print Setup keeps the operator's choice for the next print; cancelled, nothing prints.
    dialogs.onPrintSetup = [&](QPrinter& printer) {
        EXPECT_EQ(printer.outputFileName(), pdf);
        return false;
    };
    QFile::remove(pdf);
    form.PrintSetup1->trigger();
    form.mnuFilesPrintCont->trigger();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Printing, WithoutPrintersBothItemsSayTheyAreMissing) {
    TForm1 form(MakeEnvironment());
    dialogs.printersInstalled = false;
    int asked = 0;
    dialogs.onPrintSetup = [&](QPrinter&) {
        ++asked;
        return true;
    };
    for (QAction* item : {form.mnuFilesPrintCont, form.PrintSetup1}) {
        dialogs.boxes.clear();
        item->trigger();
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].text, "There are no printers installed.");
        EXPECT_EQ(dialogs.boxes[0].caption, "Error");
        EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Stop);
    }
    EXPECT_EQ(asked, 0);
}

} // namespace
