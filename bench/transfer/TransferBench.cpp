// How well a binary transfer keeps the air busy: two Tarvis stations, each in its own process,
// on the modem simulator at a stated air rate; station A sends a file of random bytes (which
// do not compress, so it goes as it is) and a text file (which does) to station B. Figures:
// the effective data rate as a share of the air rate, the compression gain, and the CPU time
// each station spends per byte of the file.
//   tarvis-transfer-bench [AIR-CPS] [FILE-BYTES]     (defaults 1000 and 102400)
#include "bench/ProcessFigures.h"
#include "modes/CallPanel.h"
#include "shell/Splash.h"
#include "shell/Unit1.h"
#include "tests/e2e/SimProcess.h"
#include "tests/e2e/StationHome.h"
#include "transfer/BinaryTransfer.h"
#include "transfer/FileXferPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>
#include <cstdio>
#include <random>

using namespace tarvis;

namespace {

// A station of the program in a home folder of its own, with the machine's clock, event loop
// and serial ports, and dialogs that answer from a script (Save: cancelled).
struct Station {
    explicit Station(const QString& homePath) {
        env = scripted.MakeEnvironment();
        env.workingDirectory = homePath;
    }
    bool Start() {
        form = std::make_unique<TForm1>(env);
        form->CreateStartWindows();
        return form->SplashFrm()->RunSequence();
    }
    test::ScriptedDialogs& Dialogs() { return scripted.dialogs; }
    test::StationHome scripted{""};
    Environment env;
    std::unique_ptr<TForm1> form;
};

// Runs the event loop until the condition holds, sleeping while nothing happens (a 5 ms tick
// looks at the condition), so that the waiting costs the stations' CPU figures nothing.
bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(5);
    while (!condition()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void WriteIni(const QString& home, const char* ini) {
    QDir(home).mkpath(QStringLiteral("Config"));
    QFile f(home + "/Config/tarvis.ini");
    if (f.open(QIODevice::WriteOnly)) {
        f.write(ini);
    }
}

// The panel shows how a transfer ended (it keeps its texts once closed).
bool Ended(TForm1& station) {
    return station.FileXferPanel->isVisible() &&
           station.FileXferPanel->butXferAbort->text() == QStringLiteral("O&K");
}

// Station B: answers whatever comes and says, a line each, the CPU seconds it has used when
// a transfer has ended.
int Receiver(const QString& home) {
    Station b(home);
    if (!b.Start()) {
        std::printf("error start\n");
        return 1;
    }
    std::printf("ready %.6f\n", bench::CpuSeconds());
    std::fflush(stdout);
    for (;;) {
        if (!WaitFor([&] { return Ended(*b.form); }, 600000)) {
            return 1;
        }
        std::printf("done %.6f\n", bench::CpuSeconds());
        std::fflush(stdout);
        b.form->butXferAbortClick();
    }
}

struct Figures {
    double seconds = 0;
    double cpuA = 0;
    double cpuB = 0;
    long transferSize = 0;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                   : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--receiver")) {
        return Receiver(QString::fromLocal8Bit(argv[2]));
    }
    const int cps = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int size = argc > 2 ? std::atoi(argv[2]) : 102400;
    if (cps < 1 || cps > 1000 || size < 1) {
        std::fprintf(stderr, "usage: %s [AIR-CPS 1..1000] [FILE-BYTES]\n", argv[0]);
        return 2;
    }

    QTemporaryDir homeA;
    QTemporaryDir homeB;
    WriteIni(homeA.path(), "[callsigns]\r\nMYCALL=AA1AA\r\nHISCALLLIST=BB2BB\r\n[system]\r\n"
                           "ComPort=1\r\n");
    WriteIni(homeB.path(), "[callsigns]\r\nMYCALL=BB2BB\r\nHISCALLLIST=AA1AA\r\n[system]\r\n"
                           "ComPort=1\r\n");
    test::SimProcess sim(homeA.path() + "/Config/COM1", homeA.path() + "/sim.log",
                         homeA.path() + "/sim.sock",
                         {"--station", homeB.path() + "/Config/COM1", "--call-delay", "200",
                          "--report-interval", "0", "--air-rate",
                          "MIRVOL=" + QString::number(cps)});
    if (!sim.Ready()) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }

    QProcess receiver;
    receiver.start(QCoreApplication::applicationFilePath(), {"--receiver", homeB.path()});
    QByteArray fromB;
    auto lineFromB = [&](const char* prefix) -> QByteArray {
        QByteArray line;
        WaitFor(
            [&] {
                fromB += receiver.readAllStandardOutput();
                const qsizetype end = fromB.indexOf('\n');
                if (end < 0) {
                    return receiver.state() == QProcess::NotRunning;
                }
                line = fromB.left(end);
                fromB.remove(0, end + 1);
                return true;
            },
            600000);
        return line.startsWith(prefix) ? line.mid(static_cast<qsizetype>(std::strlen(prefix)))
                                       : QByteArray();
    };
    const QByteArray ready = lineFromB("ready ");
    if (ready.isNull()) {
        std::fprintf(stderr, "station B did not start\n");
        return 1;
    }

    Station a(homeA.path());
    if (!a.Start()) {
        std::fprintf(stderr, "station A did not start\n");
        return 1;
    }
    a.Dialogs().onModal = [](QDialog& d) {
        static_cast<TCallPanel&>(d).butCall->click();
        return d.result();
    };
    a.form->bars.butMVLConnect->trigger();
    if (!WaitFor([&] { return a.form->mnuFilesSendBinaryFile->isEnabled(); }, 30000)) {
        std::fprintf(stderr, "the stations did not link\n");
        return 1;
    }

    std::mt19937 random(1);
    QByteArray noise(size, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random() & 0xFF);
    }
    QByteArray text;
    for (int line = 0; text.size() < size; ++line) {
        text += "Line " + QByteArray::number(line) + " of the log: QTH " +
                QByteArray::number(line % 97) + ", RST 5" + QByteArray::number(line % 9 + 1) +
                "9, WX CLOUDY, THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG'S BACK\r\n";
    }
    text.truncate(size);

    // B's CPU time after its start-up is the baseline of its figures.
    double cpuB = ready.toDouble();
    auto send = [&](const QString& name, const QByteArray& data, Figures& f) {
        const QString path = homeA.path() + "/Out/" + name;
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(data);
        out.close();
        a.Dialogs().fileSelections.push_back({path});
        const double cpu0 = bench::CpuSeconds();
        QElapsedTimer timer;
        timer.start();
        a.form->mnuFilesSendBinaryFile->trigger();
        if (!WaitFor([&] { return Ended(*a.form); }, 3600000)) {
            return false;
        }
        f.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        f.cpuA = bench::CpuSeconds() - cpu0;
        f.transferSize = a.form->FileXferPanel->XferCompSize->text().toLong();
        const QByteArray done = lineFromB("done ");
        const double b = done.toDouble();
        f.cpuB = b - cpuB;
        cpuB = b;
        a.form->butXferAbortClick();
        return a.form->FileXferPanel->XferCompMethod->text().size() > 0 && !done.isNull();
    };
    Figures incompressible;
    Figures compressible;
    bool ok = send(QStringLiteral("noise.bin"), noise, incompressible);
    ok = ok && send(QStringLiteral("log.txt"), text, compressible);
    receiver.kill();
    receiver.waitForFinished(5000);
    a.form->close();
    if (!ok) {
        std::fprintf(stderr, "a transfer did not complete\n");
        return 1;
    }
    const QByteArray gotNoise = [&] {
        QFile f(homeB.path() + "/noise.bin");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QByteArray gotText = [&] {
        QFile f(homeB.path() + "/In/log.txt");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    std::printf("air rate %d characters/s (MIRVOL on the simulator), files of %d bytes\n", cps,
                size);
    auto report = [&](const char* what, const Figures& f, bool same) {
        const double rate = size / f.seconds;
        std::printf("%s: %s, sent %ld bytes in %.2f s; effective %.1f bytes/s = %.1f%% of the "
                    "air rate; compression gain %.1f%%; CPU per byte: sender %.2f us, "
                    "receiver %.2f us%s\n",
                    what, f.transferSize < size ? "PKLIB" : "NONE", f.transferSize, f.seconds,
                    rate, 100.0 * rate / cps, 100.0 * (1.0 - double(f.transferSize) / size),
                    1e6 * f.cpuA / size, 1e6 * f.cpuB / size,
                    same ? "" : " (ARRIVED DIFFERENT)");
    };
    report("incompressible", incompressible, gotNoise == noise);
    report("text          ", compressible, gotText == text);
    return gotNoise == noise && gotText == text ? 0 : 1;
}
