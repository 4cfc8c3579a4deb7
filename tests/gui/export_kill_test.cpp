// The export replaces its file through a temporary one beside it, so a
// program killed in the middle of writing a large keyword list leaves the
// earlier file whole or the new one whole, never a part of either.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "tests/gui/gui_test.h"
#include "tests/gui/test_files.h"

namespace {

// The box the probe fills: 100,000 lines of "关键词N" in GBK.
QByteArray LargeBox() {
  QByteArray box;
  for (int i = 1; i <= 100000; ++i)
    box += "\xB9\xD8\xBC\xFC\xB4\xCA" + QByteArray::number(i) + "\r\n";
  return box;
}

}  // namespace

// The probe writing the box to path for ever; lines of its output on demand.
class ExportingProbe {
 public:
  explicit ExportingProbe(const QString& path) {
    process_.start(RUZIDUZ_EXIT_PROBE_PATH, {"export-for-ever", path});
  }
  ~ExportingProbe() {
    process_.kill();
    process_.waitForFinished(10000);
  }

  // Waits for the output line `wanted`; false when the probe ends first.
  bool WaitForLine(const QByteArray& wanted) {
    for (;;) {
      while (process_.canReadLine()) {
        if (process_.readLine().trimmed() == wanted) return true;
      }
      if (!process_.waitForReadyRead(60000)) return false;
    }
  }

  QProcess process_;
};

class ExportKillTest : public QObject {
  Q_OBJECT

 private slots:
  void killedDuringTheWriteLeavesAWholeFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath("keywords.txt");
    const QByteArray earlier = "earlier export\r\n";
    const QByteArray complete = LargeBox();

    // How long one write takes here, so that the kills can be spread over
    // the first write and into the second.
    qint64 writeMs = 0;
    {
      ExportingProbe probe(path);
      QVERIFY(probe.WaitForLine("wrote"));
      QElapsedTimer cycle;
      cycle.start();
      QVERIFY(probe.WaitForLine("wrote"));
      writeMs = cycle.elapsed();
    }

    constexpr int kAttempts = 24;
    int sawEarlier = 0, sawComplete = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      QFile::remove(path);
      QVERIFY(WriteTestFile(path, earlier));
      ExportingProbe probe(path);
      QVERIFY(probe.WaitForLine("ready"));
      QTest::qWait(static_cast<int>(writeMs * 3 / 2 * attempt / kAttempts));
      probe.process_.kill();
      QVERIFY(probe.process_.waitForFinished(10000));

      const QByteArray found = ReadTestFile(path);
      QVERIFY2(found == earlier || found == complete,
               qPrintable(QString("attempt %1: %2 bytes").arg(attempt).arg(found.size())));
      (found == earlier ? sawEarlier : sawComplete)++;
      // What else is there can only be a temporary file named after the target.
      for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden)) {
        QVERIFY2(name == "keywords.txt" || name.startsWith(".keywords.txt.ruziduz-"),
                 qPrintable(name));
      }
    }
    qInfo(
        "one write takes %lld ms; the earlier file was kept %d times, the new one complete %d "
        "times",
        writeMs, sawEarlier, sawComplete);
  }
};

REGISTER_GUI_TEST(ExportKillTest);

#include "export_kill_test.moc"
